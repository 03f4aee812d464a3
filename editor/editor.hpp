#pragma once
// The course editor vendrall: start-up, the screen and the command loop.
//
// run_editor starts the editor on the course file named by argv[1] (or on
// a new one-hole course without one), then runs the command loop until the
// user confirms Esc, and returns the exit status: 0 after Esc, 1 when the
// picture file is missing or short. A test gives it a fresh Machine; the
// second form lets the test look at the editor's state afterwards, also
// when the host ended the run (keys used up) by a MachineHalt.

#include "editor_state.hpp"
#include "machine.hpp"

namespace tarvell {

int run_editor(Machine& machine, int argc, const char* const* argv);
int run_editor(Machine& machine, EditorState& state, int argc, const char* const* argv);

// Exit status when the pictures cannot be loaded.
inline constexpr int PICTURE_FILE_ERROR_STATUS = 1;

} // namespace tarvell

#pragma once
// The editor's command loop: each pass marks the cursor cell, waits for a
// key, unmarks the cell, moves or paints, applies the Shift copy, and runs
// the key's command, in that order.

#include "editor/editor.hpp"
#include "platform/machine/machine.hpp"

#include <cstdint>

namespace tarvell {

// Nonzero while either Shift key is held.
std::int16_t shift_held(Machine& machine);

// Runs passes until the user confirms Esc; returns then (leave_editor is
// its caller's).
void run_command_loop(Machine& machine, Editor& state);

} // namespace tarvell

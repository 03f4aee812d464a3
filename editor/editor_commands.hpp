#pragma once
// The editor's commands: leave, new course, choose a hole, set the par,
// change the view and save. Questions and messages go on the prompt row;
// the blanks that erase a question are as long as the question.

#include "editor/editor.hpp"
#include "platform/machine/machine.hpp"

#include <cstdint>

namespace tarvell {

// What the command loop does after a command.
enum class CommandResult : std::int16_t { GO_ON, LEAVE };

// Runs the command of this character, if it is one.
CommandResult run_command(Machine& machine, Editor& state, std::uint8_t character);

// Esc: " Exit OK? (Y/N)"; LEAVE on "y" or "Y", otherwise the question is
// erased.
CommandResult confirm_exit(Machine& machine, Editor& state);
// N: " New file OK? (Y/N)"; on "y" or "Y" a new one-hole course without a
// file name.
void confirm_new_course(Machine& machine, Editor& state);

// A new course of one rough, level hole of par 4 in the terrain view; the
// file on disk is not touched.
void new_course(Machine& machine, Editor& state);
// "Hole:" until a hole of the course is named, then loads and shows it.
void choose_hole(Machine& machine, Editor& state);
// "Par:" until 3, 4 or 5 is given.
void ask_par(Machine& machine, Editor& state);
// Saves the hole through save_hole when it has its tee, green and cup.
void save_when_complete(Machine& machine, Editor& state);

} // namespace tarvell

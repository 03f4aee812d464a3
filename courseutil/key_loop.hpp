#pragma once
// The key loop of the list screen: cursor movement, the chosen list's
// commands, and Connect and Divide, after either of which the program ends.

#include "courseutil/courseutil.hpp"
#include "platform/machine/machine.hpp"

namespace tarvell {

// Runs until a key ends the program; returns 0 after Esc, Q or q, and 1
// after Connect (C) or Divide (E).
int run_key_loop(Machine& machine, Courseutil& state);

} // namespace tarvell

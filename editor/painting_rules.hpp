#pragma once
// The editing rules that keep a hole valid: one tee, one 3 x 3 green and
// one cup, each tracked by its flag; and the Shift copy, which drags the
// code of the cell left behind onto the cursor cell. Refused actions do
// nothing and say nothing.

#include "editor/editor.hpp"
#include "holes/hole_rules.hpp"
#include "platform/machine.hpp"

#include <cstdint>

namespace tarvell {

// Stores code in the cursor cell of the current view's plane and draws it.
void paint_cell(Machine& machine, Editor& state, std::int16_t code);

// The paint key of this character in the current view, by the rules of
// that view; characters that paint nothing do nothing.
void paint_by_key(Machine& machine, Editor& state, std::uint8_t character);

// While Shift is held, after every key: the cursor cell takes
// previous_code, unless the cell or the code is one the rules protect.
void shift_copy(Machine& machine, Editor& state, std::int16_t previous_code);

} // namespace tarvell

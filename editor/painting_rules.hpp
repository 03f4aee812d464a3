#pragma once
// The editing rules that keep a hole valid: one tee, one 3 x 3 green and
// one cup, each tracked by its flag; and the Shift copy, which drags the
// code of the cell left behind onto the cursor cell. Refused actions do
// nothing and say nothing.

#include "editor/editor.hpp"
#include "platform/machine.hpp"

#include <cstdint>

namespace tarvell {

// The green's centre keeps one cell between its ring and every edge.
inline constexpr std::int16_t GREEN_CENTRE_MIN_X = 2;
inline constexpr std::int16_t GREEN_CENTRE_MAX_X = GRID_COLUMNS - 3;
inline constexpr std::int16_t GREEN_CENTRE_MIN_Y = 2;
inline constexpr std::int16_t GREEN_CENTRE_MAX_Y = GRID_ROWS - 3;

// Stores code in the cursor cell of the current view's plane and draws it.
void paint_cell(Machine& machine, Editor& state, std::int16_t code);

// The paint key of this character in the current view, by the rules of
// that view; characters that paint nothing do nothing.
void paint_by_key(Machine& machine, Editor& state, std::uint8_t character);

// While Shift is held, after every key: the cursor cell takes
// previous_code, unless the cell or the code is one the rules protect.
void shift_copy(Machine& machine, Editor& state, std::int16_t previous_code);

} // namespace tarvell

#pragma once
// The editor's command loop: each pass marks the cursor cell, waits for a
// key, unmarks the cell, moves or paints, applies the Shift copy, and runs
// the key's command, in that order.

#include "editor_state.hpp"
#include "machine.hpp"

#include <cstdint>

namespace tarvell {

// Scan codes of the arrow keys, which move the cursor whatever their
// character (the keypad's 8, 4, 6 and 2 with Num Lock on included).
inline constexpr std::uint8_t SCAN_UP = 0x48;
inline constexpr std::uint8_t SCAN_LEFT = 0x4B;
inline constexpr std::uint8_t SCAN_RIGHT = 0x4D;
inline constexpr std::uint8_t SCAN_DOWN = 0x50;

// Nonzero while either Shift key is held.
std::int16_t shift_held(Machine& machine);

// Runs passes until the user confirms Esc; returns then (leave_editor is
// its caller's).
void run_command_loop(Machine& machine, EditorState& state);

} // namespace tarvell

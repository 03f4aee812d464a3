#pragma once
// The key codes of the PC keyboard service for a US keyboard: what a key
// gives with Shift, Ctrl, Alt and Num Lock. Hosts use it to turn their own
// key events into KeyCodes.

#include "platform/keys/key_code.hpp"

#include <cstdint>
#include <string_view>

namespace tarvell {

// clang-format off
enum class NamedKey : std::uint8_t {
    ESC, ENTER, SPACE, TAB, BACKSPACE,
    UP, DOWN, LEFT, RIGHT, HOME, END, PAGE_UP, PAGE_DOWN, INSERT, DELETE,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10,
    KP0, KP1, KP2, KP3, KP4, KP5, KP6, KP7, KP8, KP9,
    KP_DOT, KP_STAR, KP_SLASH, KP_MINUS, KP_PLUS, KP_ENTER,
    CTRL_BREAK,
};
// clang-format on

// The code of a named key under the given shift-state byte (its Shift,
// Ctrl, Alt and Num Lock bits).
KeyCode pc_named_key_code(NamedKey key, std::uint8_t shift_state);

// The US scan code of the key that types a character (either case), or 0
// when no key of a US keyboard types it.
std::uint8_t pc_scan_code_for_character(std::uint8_t character);

// The code a character key gives: the character as typed, in the low byte,
// and the key's scan code; with Ctrl or Alt held, what those make of it
// (Ctrl+A is 1E01h, Alt+A is 1E00h). A character no US key types gets scan
// code 0, as a character typed on the numeric keypad with Alt does.
KeyCode pc_character_key_code(std::uint8_t character, std::uint8_t shift_state = SHIFT_NUM_LOCK);

// The two characters of a US character key: whether a character is typed
// with Shift (the capitals and the shifted symbols), and what the same key
// types without Shift and with it. Other characters come back unchanged.
bool pc_typed_with_shift(std::uint8_t character);
std::uint8_t pc_unshifted_character(std::uint8_t character);
std::uint8_t pc_shifted_character(std::uint8_t character);

// Looks up a key by its script name ("Up", "F10", "KP*", "CtrlBreak").
bool pc_named_key_from_name(std::string_view name, NamedKey& key);

} // namespace tarvell

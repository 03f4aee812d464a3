#pragma once
// A key as the PC keyboard service reports it: scan code in the high byte,
// character code in the low byte (0 for keys without a character).

#include <cstdint>

namespace tarvell {

using KeyCode = std::uint16_t;

constexpr std::uint8_t key_scan_code(KeyCode key)
{
    return static_cast<std::uint8_t>(key >> 8);
}
constexpr std::uint8_t key_character(KeyCode key)
{
    return static_cast<std::uint8_t>(key & 0xFF);
}
constexpr KeyCode make_key(std::uint8_t scan_code, std::uint8_t character)
{
    return static_cast<KeyCode>((scan_code << 8) | character);
}

// Scan codes of the arrow keys (the grey ones, and the keypad's 8, 4, 6 and
// 2 whatever Num Lock makes them type).
inline constexpr std::uint8_t SCAN_UP = 0x48;
inline constexpr std::uint8_t SCAN_LEFT = 0x4B;
inline constexpr std::uint8_t SCAN_RIGHT = 0x4D;
inline constexpr std::uint8_t SCAN_DOWN = 0x50;

// Bits of the shift-state byte.
inline constexpr std::uint8_t SHIFT_RIGHT = 0x01;
inline constexpr std::uint8_t SHIFT_LEFT = 0x02;
inline constexpr std::uint8_t SHIFT_CTRL = 0x04;
inline constexpr std::uint8_t SHIFT_ALT = 0x08;
inline constexpr std::uint8_t SHIFT_SCROLL_LOCK = 0x10;
inline constexpr std::uint8_t SHIFT_NUM_LOCK = 0x20;
inline constexpr std::uint8_t SHIFT_CAPS_LOCK = 0x40;
inline constexpr std::uint8_t SHIFT_INSERT = 0x80;

} // namespace tarvell

#pragma once
// A browser's key events as the key translator (platform/keys/key_translation.hpp)
// takes them. The page's script passes on what a KeyboardEvent says: the
// physical key by its code name ("KeyA", "Numpad7", "ArrowUp"), the key
// value the user's layout gave ("a", "É", "Enter", "Dead"), and which
// modifiers and locks were on.

#include "platform/keys/key_translation.hpp"

#include <cstdint>
#include <string_view>

namespace tarvell {

// The modifier and lock bits of a browser key event, as the page's script
// packs them.
inline constexpr std::uint16_t BROWSER_SHIFT_LEFT = 0x001;
inline constexpr std::uint16_t BROWSER_SHIFT_RIGHT = 0x002;
inline constexpr std::uint16_t BROWSER_CTRL = 0x004;
inline constexpr std::uint16_t BROWSER_ALT = 0x008;
inline constexpr std::uint16_t BROWSER_ALT_GRAPH = 0x010;
inline constexpr std::uint16_t BROWSER_NUM_LOCK = 0x020;
inline constexpr std::uint16_t BROWSER_CAPS_LOCK = 0x040;
inline constexpr std::uint16_t BROWSER_SCROLL_LOCK = 0x080;
inline constexpr std::uint16_t BROWSER_REPEAT = 0x100;

struct BrowserKeyEvent {
    std::string_view code;       // KeyboardEvent.code
    std::string_view key;        // KeyboardEvent.key
    std::uint16_t modifiers = 0; // the BROWSER_ bits
};

// The physical key a code name stands for; UNKNOWN for the keys a PC
// keyboard lacks (media keys, "Fn") and for names that are not codes.
PhysicalKey physical_key_from_code(std::string_view code);

// The shift-state byte of the event's modifiers and locks. AltGr is the
// right Alt key, and so sets the Alt bit as it does on a PC.
std::uint8_t browser_shift_state(std::uint16_t modifiers);

// The key press as the translator takes it. What the layout typed is the
// key value when it is one character and neither Ctrl nor Alt (without
// AltGr) is held; the unshifted character of the key is the key value in
// lower case.
HostKeyPress browser_key_press(const BrowserKeyEvent& event);

} // namespace tarvell

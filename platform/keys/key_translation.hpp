#pragma once
// Turns the key events of a window system or a browser into the key codes
// of the PC keyboard service. It knows nothing of either: a key event is
// described by the physical key (USB HID usage numbers, which are also the
// window library's scan code numbers and what a browser's key codes name),
// the character the user's own layout typed with it, and the shift-state
// byte at the moment of the press.
//
// The scan code byte is always that of the physical key on a US keyboard,
// so the arrow keys and the function keys mean the same on every layout;
// the character byte is the one printed on the user's keyboard, so letters,
// "/" and "*" work where they are on a French or German keyboard too.

#include "platform/machine/keyboard_buffer.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarvell {

// Physical keys by their USB HID usage number (keyboard page).
// clang-format off
enum class PhysicalKey : std::uint16_t {
    UNKNOWN = 0,
    A = 4, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    DIGIT_1 = 30, DIGIT_2, DIGIT_3, DIGIT_4, DIGIT_5, DIGIT_6, DIGIT_7, DIGIT_8, DIGIT_9, DIGIT_0,
    ENTER = 40, ESCAPE, BACKSPACE, TAB, SPACE,
    MINUS = 45, EQUALS, LEFT_BRACKET, RIGHT_BRACKET, BACKSLASH, NON_US_HASH,
    SEMICOLON = 51, APOSTROPHE, GRAVE, COMMA, PERIOD, SLASH,
    CAPS_LOCK = 57,
    F1 = 58, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    PRINT_SCREEN = 70, SCROLL_LOCK, PAUSE, INSERT, HOME, PAGE_UP, DELETE, END, PAGE_DOWN,
    RIGHT = 79, LEFT, DOWN, UP,
    NUM_LOCK = 83, KP_SLASH, KP_STAR, KP_MINUS, KP_PLUS, KP_ENTER,
    KP_1 = 89, KP_2, KP_3, KP_4, KP_5, KP_6, KP_7, KP_8, KP_9, KP_0, KP_DOT,
    NON_US_BACKSLASH = 100,
    LEFT_CTRL = 224, LEFT_SHIFT, LEFT_ALT, LEFT_GUI, RIGHT_CTRL, RIGHT_SHIFT, RIGHT_ALT, RIGHT_GUI,
};
// clang-format on

enum class TypedText : std::uint8_t { NOTHING, CHARACTER, OUTSIDE_LATIN1 };

// One key press (or typematic repeat) as the window system reported it.
struct HostKeyPress {
    PhysicalKey key = PhysicalKey::UNKNOWN;
    // The shift-state byte while the key went down (Shift, Ctrl, Alt and
    // the lock bits; the Insert bit is the translator's own).
    std::uint8_t shift_state = 0;
    // Right Alt is held: AltGr on most non-US layouts.
    bool right_alt = false;
    // A typematic repeat of a key that is held down.
    bool repeat = false;
    // What the layout typed with this press: one character that fits in a
    // byte (ASCII or Latin-1), a character that does not (its scan code is
    // still a key), or nothing (a dead key waiting for the next one).
    TypedText typed = TypedText::NOTHING;
    std::uint8_t character = 0; // when typed is CHARACTER
    // The character on the key's unshifted level in the user's layout, 0
    // when it has none in Latin-1; Ctrl takes its letter from here.
    std::uint8_t layout_character = 0;
};

class KeyTranslator {
public:
    // The key the press gives, or nothing: modifier and lock keys, a dead
    // key, the keypad digits typed with Alt held (they build a character
    // code that release delivers), and keys the PC keyboard lacks unless
    // they type a character.
    std::optional<KeyEntry> press(const HostKeyPress& press);

    // A key release; releasing Alt after typing digits on the keypad gives
    // the character of that decimal code (modulo 256; a code of 0 gives
    // nothing), as the BIOS does.
    // shift_state is the byte after the release.
    std::optional<KeyEntry> release(PhysicalKey key, std::uint8_t shift_state);

    // A character typed without a key press of its own (an input method or
    // a compose sequence): the character with the US scan code of the key
    // that types it, or scan code 0.
    KeyEntry typed_character(std::uint8_t character, std::uint8_t shift_state) const;

    // The shift-state byte with the Insert toggle, which Insert presses flip.
    std::uint8_t shift_state(std::uint8_t host_shift_state) const;

private:
    bool insert_on_ = false;
    bool alt_number_started_ = false;
    std::uint8_t alt_number_ = 0;
};

// Whether the key only changes the shift state: Shift, Ctrl, Alt, the
// GUI keys and the three lock keys.
bool is_modifier_or_lock(PhysicalKey key);

// The characters of a UTF-8 text that fit in one byte (U+0020 to U+007E and
// U+00A0 to U+00FF), in order; others and malformed bytes are skipped.
// Writes at most capacity bytes into out and returns how many it wrote.
int latin1_characters(std::string_view utf8, std::uint8_t* out, int capacity);

} // namespace tarvell

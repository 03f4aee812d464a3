/*
 * Turns one browser key event into the key press the translator takes, keeping no state between
 * events. The code name is looked up in a table first and then parsed as a letter, digit, keypad
 * or function key. The modifier bits are mapped one by one to the shift-state byte. The key value
 * is decoded from UTF-8 on its own, and the modifiers then decide whether its character counts as
 * typed or only as the layout's character for the key.
 */
#include "platform/web/browser_key_event.hpp"

#include "platform/keys/key_code.hpp"
#include "platform/text/utf8_decoder.hpp"

#include <array>

namespace tarvell {

namespace {

struct NamedCode {
    std::string_view name;
    PhysicalKey key;
};

// The code names of the keys that are not letters or digits.
// clang-format off
constexpr std::array NAMED_CODES{
    NamedCode{"Enter", PhysicalKey::ENTER}, NamedCode{"Escape", PhysicalKey::ESCAPE},
    NamedCode{"Backspace", PhysicalKey::BACKSPACE}, NamedCode{"Tab", PhysicalKey::TAB},
    NamedCode{"Space", PhysicalKey::SPACE}, NamedCode{"Minus", PhysicalKey::MINUS},
    NamedCode{"Equal", PhysicalKey::EQUALS}, NamedCode{"BracketLeft", PhysicalKey::LEFT_BRACKET},
    NamedCode{"BracketRight", PhysicalKey::RIGHT_BRACKET}, NamedCode{"Backslash", PhysicalKey::BACKSLASH},
    NamedCode{"Semicolon", PhysicalKey::SEMICOLON}, NamedCode{"Quote", PhysicalKey::APOSTROPHE},
    NamedCode{"Backquote", PhysicalKey::GRAVE}, NamedCode{"Comma", PhysicalKey::COMMA},
    NamedCode{"Period", PhysicalKey::PERIOD}, NamedCode{"Slash", PhysicalKey::SLASH},
    NamedCode{"CapsLock", PhysicalKey::CAPS_LOCK}, NamedCode{"PrintScreen", PhysicalKey::PRINT_SCREEN},
    NamedCode{"ScrollLock", PhysicalKey::SCROLL_LOCK}, NamedCode{"Pause", PhysicalKey::PAUSE},
    NamedCode{"Insert", PhysicalKey::INSERT}, NamedCode{"Home", PhysicalKey::HOME},
    NamedCode{"PageUp", PhysicalKey::PAGE_UP}, NamedCode{"Delete", PhysicalKey::DELETE},
    NamedCode{"End", PhysicalKey::END}, NamedCode{"PageDown", PhysicalKey::PAGE_DOWN},
    NamedCode{"ArrowRight", PhysicalKey::RIGHT}, NamedCode{"ArrowLeft", PhysicalKey::LEFT},
    NamedCode{"ArrowDown", PhysicalKey::DOWN}, NamedCode{"ArrowUp", PhysicalKey::UP},
    NamedCode{"NumLock", PhysicalKey::NUM_LOCK}, NamedCode{"NumpadDivide", PhysicalKey::KP_SLASH},
    NamedCode{"NumpadMultiply", PhysicalKey::KP_STAR}, NamedCode{"NumpadSubtract", PhysicalKey::KP_MINUS},
    NamedCode{"NumpadAdd", PhysicalKey::KP_PLUS}, NamedCode{"NumpadEnter", PhysicalKey::KP_ENTER},
    NamedCode{"NumpadDecimal", PhysicalKey::KP_DOT}, NamedCode{"IntlBackslash", PhysicalKey::NON_US_BACKSLASH},
    NamedCode{"ControlLeft", PhysicalKey::LEFT_CTRL}, NamedCode{"ShiftLeft", PhysicalKey::LEFT_SHIFT},
    NamedCode{"AltLeft", PhysicalKey::LEFT_ALT}, NamedCode{"MetaLeft", PhysicalKey::LEFT_GUI},
    NamedCode{"ControlRight", PhysicalKey::RIGHT_CTRL}, NamedCode{"ShiftRight", PhysicalKey::RIGHT_SHIFT},
    NamedCode{"AltRight", PhysicalKey::RIGHT_ALT}, NamedCode{"MetaRight", PhysicalKey::RIGHT_GUI},
    // Older names some browsers still give.
    NamedCode{"OSLeft", PhysicalKey::LEFT_GUI}, NamedCode{"OSRight", PhysicalKey::RIGHT_GUI},
};
// clang-format on

PhysicalKey offset_key(PhysicalKey first, int offset)
{
    // Relies on PhysicalKey numbering its keys without gaps from A to Z, DIGIT_1 to DIGIT_9, KP_1
    // to KP_9 and F1 to F12.
    return static_cast<PhysicalKey>(static_cast<int>(first) + offset);
}

// "KeyA".."KeyZ", "Digit0".."Digit9", "Numpad0".."Numpad9", "F1".."F12".
PhysicalKey numbered_key(std::string_view code)
{
    // Gives the one character after the prefix, or -1, which fails every range test below, when
    // the name has another prefix or length, as "KeyAA" has.
    const auto single = [&code](std::string_view prefix) -> int {
        if (code.size() != prefix.size() + 1 || !code.starts_with(prefix))
            return -1;
        return static_cast<unsigned char>(code.back());
    };
    if (const int c = single("Key"); c >= 'A' && c <= 'Z')
        return offset_key(PhysicalKey::A, c - 'A');
    // Zero is taken apart because the offsets count from the 1 key: "Digit9" is DIGIT_1 plus 8,
    // while '0' would land one before it.
    if (const int c = single("Digit"); c >= '0' && c <= '9')
        return c == '0' ? PhysicalKey::DIGIT_0 : offset_key(PhysicalKey::DIGIT_1, c - '1');
    if (const int c = single("Numpad"); c >= '0' && c <= '9')
        return c == '0' ? PhysicalKey::KP_0 : offset_key(PhysicalKey::KP_1, c - '1');
    if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F') {
        int number = 0;
        for (std::size_t i = 1; i < code.size(); ++i) {
            if (code[i] < '0' || code[i] > '9')
                return PhysicalKey::UNKNOWN;
            number = number * 10 + (code[i] - '0');
        }
        // "F12" gives 1, then 12, and so F1 plus 11. The test of the first digit turns away "F01",
        // which would otherwise pass as 1.
        if (number >= 1 && number <= 12 && code[1] != '0')
            return offset_key(PhysicalKey::F1, number - 1);
    }
    return PhysicalKey::UNKNOWN;
}

// What a key value types: one character of Latin-1, one outside it, or
// nothing (a name such as "Enter" or "Dead", or more than one character).
TypedText typed_text(std::string_view key, std::uint8_t& character)
{
    character = 0;
    const Utf8Character first = decode_utf8(key);
    // The character must fill the whole value: "e" with a combining accent after it is 3 bytes,
    // but its first character takes 1. A length of 0 needs its own test, since it would equal the
    // size of an empty value.
    if (first.length == 0 || first.length != key.size())
        return TypedText::NOTHING;
    const char32_t code_point = first.code_point;
    // Control codes type nothing, neither those below 0x20 and 0x7F nor the Latin-1 block from
    // 0x80 to 0x9F.
    if (code_point < 0x20 || code_point == 0x7F || (code_point >= 0x80 && code_point < 0xA0))
        return TypedText::NOTHING;
    if (code_point > 0xFF)
        return TypedText::OUTSIDE_LATIN1;
    character = static_cast<std::uint8_t>(code_point);
    return TypedText::CHARACTER;
}

std::uint8_t lower_case(std::uint8_t character)
{
    // In Latin-1 a capital lies 0x20 below its small letter, so 0xC9 (É) becomes 0xE9 (é). 0xD7 is
    // the multiplication sign, and adding 0x20 would make it the division sign.
    if ((character >= 'A' && character <= 'Z') || (character >= 0xC0 && character <= 0xDE && character != 0xD7))
        return static_cast<std::uint8_t>(character + 0x20);
    return character;
}

} // namespace

PhysicalKey physical_key_from_code(std::string_view code)
{
    // The whole name must match, in case and length, so "enter" is not found here and ends as
    // UNKNOWN in numbered_key.
    for (const NamedCode& named : NAMED_CODES) {
        if (named.name == code)
            return named.key;
    }
    return numbered_key(code);
}

std::uint8_t browser_shift_state(std::uint16_t modifiers)
{
    // BROWSER_REPEAT has no counterpart in this byte and is dropped here; browser_key_press reads
    // it from the modifiers itself.
    std::uint8_t state = 0;
    if (modifiers & BROWSER_SHIFT_RIGHT)
        state |= SHIFT_RIGHT;
    if (modifiers & BROWSER_SHIFT_LEFT)
        state |= SHIFT_LEFT;
    if (modifiers & BROWSER_CTRL)
        state |= SHIFT_CTRL;
    if (modifiers & (BROWSER_ALT | BROWSER_ALT_GRAPH))
        state |= SHIFT_ALT;
    if (modifiers & BROWSER_SCROLL_LOCK)
        state |= SHIFT_SCROLL_LOCK;
    if (modifiers & BROWSER_NUM_LOCK)
        state |= SHIFT_NUM_LOCK;
    if (modifiers & BROWSER_CAPS_LOCK)
        state |= SHIFT_CAPS_LOCK;
    return state;
}

HostKeyPress browser_key_press(const BrowserKeyEvent& event)
{
    HostKeyPress press;
    press.key = physical_key_from_code(event.code);
    press.shift_state = browser_shift_state(event.modifiers);
    press.right_alt = (event.modifiers & BROWSER_ALT_GRAPH) != 0;
    press.repeat = (event.modifiers & BROWSER_REPEAT) != 0;
    std::uint8_t character = 0;
    const TypedText typed = typed_text(event.key, character);
    // A browser still names the layout's character while Ctrl or Alt is
    // held, though nothing is typed then; AltGr types.
    const bool alt_graph = (event.modifiers & BROWSER_ALT_GRAPH) != 0;
    // AltGr wins over the other two: an event with the AltGr, Ctrl and Alt bits all set still
    // types its character.
    const bool combination = !alt_graph && (event.modifiers & (BROWSER_CTRL | BROWSER_ALT)) != 0;
    press.typed = combination ? TypedText::NOTHING : typed;
    press.character = press.typed == TypedText::CHARACTER ? character : 0;
    // Tests the decoded value and not press.typed, so the letter outlives Ctrl and Alt: Ctrl with
    // "a" types nothing, yet passes 'a' on here. With AltGr the value is another character than
    // the key's plain one, so 0 is given.
    press.layout_character = typed == TypedText::CHARACTER && !alt_graph ? lower_case(character) : 0;
    return press;
}

} // namespace tarvell

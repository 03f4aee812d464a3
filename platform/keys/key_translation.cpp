#include "platform/keys/key_translation.hpp"

#include "platform/keys/pc_keyboard.hpp"
#include "platform/text/utf8_decoder.hpp"

namespace tarvell {

namespace {

struct NamedPhysicalKey {
    PhysicalKey key;
    NamedKey named;
};

// Keys whose code does not depend on the layout.
// clang-format off
constexpr NamedPhysicalKey NAMED_KEYS[] = {
    {PhysicalKey::ESCAPE, NamedKey::ESC},       {PhysicalKey::ENTER, NamedKey::ENTER},
    {PhysicalKey::SPACE, NamedKey::SPACE},      {PhysicalKey::TAB, NamedKey::TAB},
    {PhysicalKey::BACKSPACE, NamedKey::BACKSPACE},
    {PhysicalKey::UP, NamedKey::UP},            {PhysicalKey::DOWN, NamedKey::DOWN},
    {PhysicalKey::LEFT, NamedKey::LEFT},        {PhysicalKey::RIGHT, NamedKey::RIGHT},
    {PhysicalKey::HOME, NamedKey::HOME},        {PhysicalKey::END, NamedKey::END},
    {PhysicalKey::PAGE_UP, NamedKey::PAGE_UP},  {PhysicalKey::PAGE_DOWN, NamedKey::PAGE_DOWN},
    {PhysicalKey::INSERT, NamedKey::INSERT},    {PhysicalKey::DELETE, NamedKey::DELETE},
    {PhysicalKey::F1, NamedKey::F1},            {PhysicalKey::F2, NamedKey::F2},
    {PhysicalKey::F3, NamedKey::F3},            {PhysicalKey::F4, NamedKey::F4},
    {PhysicalKey::F5, NamedKey::F5},            {PhysicalKey::F6, NamedKey::F6},
    {PhysicalKey::F7, NamedKey::F7},            {PhysicalKey::F8, NamedKey::F8},
    {PhysicalKey::F9, NamedKey::F9},            {PhysicalKey::F10, NamedKey::F10},
    {PhysicalKey::KP_0, NamedKey::KP0},         {PhysicalKey::KP_1, NamedKey::KP1},
    {PhysicalKey::KP_2, NamedKey::KP2},         {PhysicalKey::KP_3, NamedKey::KP3},
    {PhysicalKey::KP_4, NamedKey::KP4},         {PhysicalKey::KP_5, NamedKey::KP5},
    {PhysicalKey::KP_6, NamedKey::KP6},         {PhysicalKey::KP_7, NamedKey::KP7},
    {PhysicalKey::KP_8, NamedKey::KP8},         {PhysicalKey::KP_9, NamedKey::KP9},
    {PhysicalKey::KP_DOT, NamedKey::KP_DOT},    {PhysicalKey::KP_STAR, NamedKey::KP_STAR},
    {PhysicalKey::KP_SLASH, NamedKey::KP_SLASH}, {PhysicalKey::KP_MINUS, NamedKey::KP_MINUS},
    {PhysicalKey::KP_PLUS, NamedKey::KP_PLUS},  {PhysicalKey::KP_ENTER, NamedKey::KP_ENTER},
};
// clang-format on

bool named_key(PhysicalKey key, NamedKey& named)
{
    for (const NamedPhysicalKey& entry : NAMED_KEYS) {
        if (entry.key == key) {
            named = entry.named;
            return true;
        }
    }
    return false;
}

// The keypad's digit keys in the order of their digits 0..9.
int keypad_digit(PhysicalKey key)
{
    if (key == PhysicalKey::KP_0)
        return 0;
    if (key >= PhysicalKey::KP_1 && key <= PhysicalKey::KP_9)
        return static_cast<int>(key) - static_cast<int>(PhysicalKey::KP_1) + 1;
    return -1;
}

// A key of the typing area: its US scan code, and the character it types
// unshifted on a US keyboard (0 for the extra key of 102-key keyboards).
struct CharacterKey {
    std::uint8_t scan_code;
    std::uint8_t us_character;
};

std::optional<CharacterKey> character_key(PhysicalKey key)
{
    const int usage = static_cast<int>(key);
    std::uint8_t character = 0;
    if (key >= PhysicalKey::A && key <= PhysicalKey::Z) {
        character = static_cast<std::uint8_t>('a' + usage - static_cast<int>(PhysicalKey::A));
    } else if (key >= PhysicalKey::DIGIT_1 && key <= PhysicalKey::DIGIT_0) {
        character = static_cast<std::uint8_t>("1234567890"[usage - static_cast<int>(PhysicalKey::DIGIT_1)]);
    } else if (key >= PhysicalKey::MINUS && key <= PhysicalKey::SLASH) {
        // The ISO key left of Enter sits where the US backslash key does.
        character = static_cast<std::uint8_t>("-=[]\\\\;'`,./"[usage - static_cast<int>(PhysicalKey::MINUS)]);
    } else if (key == PhysicalKey::NON_US_BACKSLASH) {
        return CharacterKey{0x56, 0};
    } else {
        return std::nullopt;
    }
    return CharacterKey{pc_scan_code_for_character(character), character};
}

std::uint8_t lower_case(std::uint8_t character)
{
    return character >= 'A' && character <= 'Z' ? static_cast<std::uint8_t>(character - 'A' + 'a') : character;
}

// A key of the typing area pressed with Ctrl or Alt: the BIOS code of the
// combination, on the physical key's scan code. Ctrl takes its letter from
// the layout (Ctrl+Z is the key marked Z), Alt keeps to the physical key
// (Alt+1 is the key in the place of 1).
std::optional<KeyCode> combination_code(const CharacterKey& key, std::uint8_t layout_character,
                                        std::uint8_t shift_state)
{
    if (shift_state & SHIFT_ALT) {
        if (key.us_character == 0)
            return make_key(key.scan_code, 0);
        return pc_character_key_code(key.us_character, shift_state);
    }
    const std::uint8_t layout_letter = lower_case(layout_character);
    const std::uint8_t base = layout_letter >= 'a' && layout_letter <= 'z' ? layout_letter : key.us_character;
    if (base == 0)
        return std::nullopt;
    const KeyCode code = pc_character_key_code(base, shift_state);
    return make_key(key.scan_code, key_character(code));
}

} // namespace

bool is_modifier_or_lock(PhysicalKey key)
{
    return (key >= PhysicalKey::LEFT_CTRL && key <= PhysicalKey::RIGHT_GUI) || key == PhysicalKey::CAPS_LOCK ||
           key == PhysicalKey::NUM_LOCK || key == PhysicalKey::SCROLL_LOCK;
}

std::optional<KeyEntry> KeyTranslator::press(const HostKeyPress& press)
{
    const std::uint8_t state = static_cast<std::uint8_t>(press.shift_state & ~SHIFT_INSERT);
    const bool ctrl = (state & SHIFT_CTRL) != 0;
    const bool alt = (state & SHIFT_ALT) != 0;
    if (is_modifier_or_lock(press.key))
        return std::nullopt;

    const int digit = keypad_digit(press.key);
    if (alt && !ctrl && digit >= 0) {
        if (!press.repeat) {
            alt_number_ = static_cast<std::uint8_t>(alt_number_ * 10 + digit);
            alt_number_started_ = true;
        }
        return std::nullopt;
    }
    alt_number_started_ = false;
    alt_number_ = 0;

    if (press.key == PhysicalKey::INSERT && !press.repeat && !ctrl && !alt)
        insert_on_ = !insert_on_;
    const std::uint8_t entry_state = shift_state(state);

    if (press.key == PhysicalKey::PAUSE) {
        // Ctrl+Pause is the Break key; Pause alone holds a PC still, which a
        // window has no use for.
        if (ctrl)
            return KeyEntry{0x0000, entry_state};
        return std::nullopt;
    }

    NamedKey named{};
    if (named_key(press.key, named)) {
        const KeyCode code = pc_named_key_code(named, state);
        if (code == 0)
            return std::nullopt; // a combination the PC keyboard gives no code for
        return KeyEntry{code, entry_state};
    }

    const bool printable = press.typed == TypedText::CHARACTER && press.character >= 0x20 && press.character != 0x7F;
    const std::optional<CharacterKey> key = character_key(press.key);
    if (!key) {
        // A key the PC keyboard lacks that still types a character (one a
        // tool or a layout put on a spare key): the character alone.
        if (printable && !ctrl)
            return typed_character(press.character, state);
        return std::nullopt;
    }
    // Right Alt that types a character other than the key's own is AltGr.
    const bool alt_graph =
        press.right_alt && !ctrl && printable && lower_case(press.character) != lower_case(press.layout_character);
    if ((ctrl || alt) && !alt_graph) {
        const std::optional<KeyCode> code = combination_code(*key, press.layout_character, state);
        if (!code)
            return std::nullopt;
        return KeyEntry{*code, entry_state};
    }
    if (printable)
        return KeyEntry{make_key(key->scan_code, press.character), entry_state};
    if (press.typed == TypedText::OUTSIDE_LATIN1)
        return KeyEntry{make_key(key->scan_code, 0), entry_state};
    return std::nullopt;
}

std::optional<KeyEntry> KeyTranslator::release(PhysicalKey key, std::uint8_t shift_state_after)
{
    if (key != PhysicalKey::LEFT_ALT && key != PhysicalKey::RIGHT_ALT)
        return std::nullopt;
    if (!alt_number_started_ || (shift_state_after & SHIFT_ALT) != 0)
        return std::nullopt;
    const std::uint8_t character = alt_number_;
    alt_number_started_ = false;
    alt_number_ = 0;
    // A code of 0 gives no key, as on the PC: it would read as Ctrl+Break.
    if (character == 0)
        return std::nullopt;
    return KeyEntry{make_key(0, character), shift_state(shift_state_after)};
}

KeyEntry KeyTranslator::typed_character(std::uint8_t character, std::uint8_t host_shift_state) const
{
    return KeyEntry{make_key(pc_scan_code_for_character(character), character), shift_state(host_shift_state)};
}

std::uint8_t KeyTranslator::shift_state(std::uint8_t host_shift_state) const
{
    const std::uint8_t state = static_cast<std::uint8_t>(host_shift_state & ~SHIFT_INSERT);
    return insert_on_ ? static_cast<std::uint8_t>(state | SHIFT_INSERT) : state;
}

int latin1_characters(std::string_view utf8, std::uint8_t* out, int capacity)
{
    int written = 0;
    std::size_t at = 0;
    while (at < utf8.size() && written < capacity) {
        const Utf8Character character = decode_utf8(utf8.substr(at));
        if (character.length == 0) {
            ++at; // a malformed byte is passed over alone
            continue;
        }
        at += character.length;
        const char32_t code_point = character.code_point;
        if ((code_point >= 0x20 && code_point < 0x7F) || (code_point >= 0xA0 && code_point <= 0xFF))
            out[written++] = static_cast<std::uint8_t>(code_point);
    }
    return written;
}

} // namespace tarvell

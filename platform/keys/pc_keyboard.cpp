/*
 * Turns named keys and typed characters into PC key codes, scan code in the high byte and
 * character in the low one, under a given shift-state byte. A named key picks a column from its
 * row in NAMED_KEYS; a character is first reduced to what its key types without Shift, then
 * located in strings laid out by scan code. Escape, Backspace, Tab and carriage return go from the
 * character path to the named-key path, so both give the same code. Both paths test Alt before
 * Ctrl. Nothing is kept between calls, but several tables depend on matching order.
 */
#include "platform/keys/pc_keyboard.hpp"

#include <array>
#include <cctype>

namespace tarvell {

namespace {

// One key's ready-made codes. They are stored whole because Ctrl and Alt can change the scan code
// too: Up is 4800h plain, 8D00h with Ctrl and 9800h with Alt. A 0 means that the combination gives
// no code of its own.
struct KeyVariants {
    KeyCode plain, shift, ctrl, alt;
};

// Indexed by NamedKey. The keypad's digit keys give their cursor-key codes
// here; Num Lock (or Shift with it off) turns them into digits below.
constexpr std::array<KeyVariants, 42> NAMED_KEYS = {{
    {0x011B, 0x011B, 0x011B, 0x0100}, // ESC
    {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00}, // ENTER
    {0x3920, 0x3920, 0x3920, 0x3920}, // SPACE
    {0x0F09, 0x0F00, 0x9400, 0xA500}, // TAB
    {0x0E08, 0x0E08, 0x0E7F, 0x0E00}, // BACKSPACE
    {0x4800, 0x4800, 0x8D00, 0x9800}, // UP
    {0x5000, 0x5000, 0x9100, 0xA000}, // DOWN
    {0x4B00, 0x4B00, 0x7300, 0x9B00}, // LEFT
    {0x4D00, 0x4D00, 0x7400, 0x9D00}, // RIGHT
    {0x4700, 0x4700, 0x7700, 0x9700}, // HOME
    {0x4F00, 0x4F00, 0x7500, 0x9F00}, // END
    {0x4900, 0x4900, 0x8400, 0x9900}, // PAGE_UP
    {0x5100, 0x5100, 0x7600, 0xA100}, // PAGE_DOWN
    {0x5200, 0x5200, 0x9200, 0xA200}, // INSERT
    {0x5300, 0x5300, 0x9300, 0xA300}, // DELETE
    {0x3B00, 0x5400, 0x5E00, 0x6800}, // F1
    {0x3C00, 0x5500, 0x5F00, 0x6900}, // F2
    {0x3D00, 0x5600, 0x6000, 0x6A00}, // F3
    {0x3E00, 0x5700, 0x6100, 0x6B00}, // F4
    {0x3F00, 0x5800, 0x6200, 0x6C00}, // F5
    {0x4000, 0x5900, 0x6300, 0x6D00}, // F6
    {0x4100, 0x5A00, 0x6400, 0x6E00}, // F7
    {0x4200, 0x5B00, 0x6500, 0x6F00}, // F8
    {0x4300, 0x5C00, 0x6600, 0x7000}, // F9
    {0x4400, 0x5D00, 0x6700, 0x7100}, // F10
    {0x5200, 0x5200, 0x9200, 0x0000}, // KP0
    {0x4F00, 0x4F00, 0x7500, 0x0000}, // KP1
    {0x5000, 0x5000, 0x9100, 0x0000}, // KP2
    {0x5100, 0x5100, 0x7600, 0x0000}, // KP3
    {0x4B00, 0x4B00, 0x7300, 0x0000}, // KP4
    {0x4C00, 0x4C00, 0x8F00, 0x0000}, // KP5
    {0x4D00, 0x4D00, 0x7400, 0x0000}, // KP6
    {0x4700, 0x4700, 0x7700, 0x0000}, // KP7
    {0x4800, 0x4800, 0x8D00, 0x0000}, // KP8
    {0x4900, 0x4900, 0x8400, 0x0000}, // KP9
    {0x5300, 0x5300, 0x9300, 0x0000}, // KP_DOT
    {0x372A, 0x372A, 0x9600, 0x3700}, // KP_STAR
    {0x352F, 0x352F, 0x9500, 0xA400}, // KP_SLASH
    {0x4A2D, 0x4A2D, 0x8E00, 0x4A00}, // KP_MINUS
    {0x4E2B, 0x4E2B, 0x9000, 0x4E00}, // KP_PLUS
    {0x1C0D, 0x1C0D, 0x1C0A, 0xA600}, // KP_ENTER
    {0x0000, 0x0000, 0x0000, 0x0000}, // CTRL_BREAK
}};

// Indexed by distance from KP0, so the period stands last, as KP_DOT follows KP9 in the enum.
constexpr const char* KEYPAD_DIGITS = "0123456789.";

// Each name carries its key, so the order of KEY_NAMES is free, unlike that of NAMED_KEYS.
struct NamedKeyName {
    std::string_view name;
    NamedKey key;
};

// clang-format off
constexpr std::array<NamedKeyName, 42> KEY_NAMES = {{
    {"Esc", NamedKey::ESC},       {"Enter", NamedKey::ENTER},     {"Space", NamedKey::SPACE},
    {"Tab", NamedKey::TAB},       {"Backspace", NamedKey::BACKSPACE},
    {"Up", NamedKey::UP},         {"Down", NamedKey::DOWN},       {"Left", NamedKey::LEFT},
    {"Right", NamedKey::RIGHT},   {"Home", NamedKey::HOME},       {"End", NamedKey::END},
    {"PgUp", NamedKey::PAGE_UP},  {"PgDn", NamedKey::PAGE_DOWN},  {"Ins", NamedKey::INSERT},
    {"Del", NamedKey::DELETE},    {"F1", NamedKey::F1},           {"F2", NamedKey::F2},
    {"F3", NamedKey::F3},         {"F4", NamedKey::F4},           {"F5", NamedKey::F5},
    {"F6", NamedKey::F6},         {"F7", NamedKey::F7},           {"F8", NamedKey::F8},
    {"F9", NamedKey::F9},         {"F10", NamedKey::F10},         {"KP0", NamedKey::KP0},
    {"KP1", NamedKey::KP1},       {"KP2", NamedKey::KP2},         {"KP3", NamedKey::KP3},
    {"KP4", NamedKey::KP4},       {"KP5", NamedKey::KP5},         {"KP6", NamedKey::KP6},
    {"KP7", NamedKey::KP7},       {"KP8", NamedKey::KP8},         {"KP9", NamedKey::KP9},
    {"KP.", NamedKey::KP_DOT},    {"KP*", NamedKey::KP_STAR},     {"KP/", NamedKey::KP_SLASH},
    {"KP-", NamedKey::KP_MINUS},  {"KP+", NamedKey::KP_PLUS},     {"KPEnter", NamedKey::KP_ENTER},
    {"CtrlBreak", NamedKey::CTRL_BREAK},
}};
// clang-format on

// The shifted symbols of the US layout and, at the same places, the
// characters their keys type without Shift.
constexpr std::string_view SHIFTED = "!@#$%^&*()_+{}:\"~|<>?";
// Both strings are searched and the position found is used in the other, so they must keep equal
// length and order: "{" and "[" are both at position 12.
constexpr std::string_view UNSHIFTED = "1234567890-=[];'`\\,./";

// A range test, which holds only while KP0 to KP9 and KP_DOT stay next to each other in NamedKey.
bool is_keypad_digit(NamedKey key)
{
    return key >= NamedKey::KP0 && key <= NamedKey::KP_DOT;
}

} // namespace

KeyCode pc_named_key_code(NamedKey key, std::uint8_t shift_state)
{
    const auto index = static_cast<std::size_t>(key);
    // A value outside the enum gives 0, which is also what CTRL_BREAK gives, so callers can't tell
    // the two apart by the result.
    if (index >= NAMED_KEYS.size())
        return 0;
    const KeyVariants& codes = NAMED_KEYS[index];
    const bool shift = (shift_state & (SHIFT_LEFT | SHIFT_RIGHT)) != 0;
    // Alt wins over Ctrl, Shift and Num Lock: F1 with Alt and Ctrl gives 6800h. The keypad digits
    // have 0 in this column.
    if (shift_state & SHIFT_ALT)
        return codes.alt;
    if (shift_state & SHIFT_CTRL)
        return codes.ctrl;
    if (is_keypad_digit(key)) {
        // Num Lock makes digits of the keypad's keys; Shift inverts it.
        const bool num_lock = (shift_state & SHIFT_NUM_LOCK) != 0;
        // True when exactly one of the two is on. With Num Lock alone, KP7 is 32 - 25 = 7 places
        // into the digits and gives 4737h; with Shift as well it falls back to 4700h.
        if (num_lock != shift) {
            const char digit = KEYPAD_DIGITS[index - static_cast<std::size_t>(NamedKey::KP0)];
            return make_key(key_scan_code(codes.plain), static_cast<std::uint8_t>(digit));
        }
        return codes.plain;
    }
    return shift ? codes.shift : codes.plain;
}

std::uint8_t pc_scan_code_for_character(std::uint8_t character)
{
    // Within each string the scan code goes up by one per character, so a position plus the row's
    // first code is the answer. The backslash opens its own row because 2Ah, between the last two
    // rows, is the left Shift key.
    static constexpr std::string_view ROW_DIGITS = "1234567890-="; // 02h..0Dh
    static constexpr std::string_view ROW_Q = "qwertyuiop[]";      // 10h..1Bh
    static constexpr std::string_view ROW_A = "asdfghjkl;'`";      // 1Eh..29h
    static constexpr std::string_view ROW_Z = "\\zxcvbnm,./";      // 2Bh..35h
    switch (character) {
    case 0x1B: return 0x01;
    case '\b': return 0x0E;
    case '\t': return 0x0F;
    case '\r':
    case '\n': return 0x1C;
    case ' ': return 0x39;
    default: break;
    }
    // Reducing to the unshifted character lets one set of rows serve both cases: "?" becomes "/",
    // found at position 10 of ROW_Z, giving 2Bh + 10 = 35h.
    const char base = static_cast<char>(pc_unshifted_character(character));
    if (auto at = ROW_DIGITS.find(base); at != std::string_view::npos)
        return static_cast<std::uint8_t>(0x02 + at);
    if (auto at = ROW_Q.find(base); at != std::string_view::npos)
        return static_cast<std::uint8_t>(0x10 + at);
    if (auto at = ROW_A.find(base); at != std::string_view::npos)
        return static_cast<std::uint8_t>(0x1E + at);
    if (auto at = ROW_Z.find(base); at != std::string_view::npos)
        return static_cast<std::uint8_t>(0x2B + at);
    return 0;
}

KeyCode pc_character_key_code(std::uint8_t character, std::uint8_t shift_state)
{
    const std::uint8_t scan = pc_scan_code_for_character(character);
    switch (character) {
    case 0x1B: return pc_named_key_code(NamedKey::ESC, shift_state);
    case '\b': return pc_named_key_code(NamedKey::BACKSPACE, shift_state);
    case '\t': return pc_named_key_code(NamedKey::TAB, shift_state);
    case '\r': return pc_named_key_code(NamedKey::ENTER, shift_state);
    case '\n': return make_key(0x1C, 0x0A); // Ctrl+Enter types a line feed
    default: break;
    }
    // With no US key to work from, Shift, Ctrl and Alt are ignored: character E9h gives 00E9h in
    // any state.
    if (scan == 0)
        return make_key(0, character);
    const std::uint8_t base = pc_unshifted_character(character);
    if (shift_state & SHIFT_ALT) {
        // Alt moves the whole top row to a separate run of scan codes, 78h to 83h, so "=" at 0Dh
        // becomes 8300h. Other keys keep their scan code with character 0.
        if (scan >= 0x02 && scan <= 0x0D)
            return make_key(static_cast<std::uint8_t>(scan - 0x02 + 0x78), 0); // Alt+1 is 7800h
        return make_key(scan, 0);
    }
    if (shift_state & SHIFT_CTRL) {
        // Working from base makes Ctrl ignore case: "c" and "C" both give 2E03h.
        if (base >= 'a' && base <= 'z')
            return make_key(scan, static_cast<std::uint8_t>(base - 'a' + 1));
        // Base also covers the shifted symbols, so "^" is handled as "6" and "_" as "-". Keys not
        // listed keep the character as typed.
        switch (base) {
        case '[': return make_key(scan, 0x1B);
        case '\\': return make_key(scan, 0x1C);
        case ']': return make_key(scan, 0x1D);
        case '-': return make_key(scan, 0x1F);
        case '6': return make_key(scan, 0x1E);
        case '2': return make_key(scan, 0x00);
        default: return make_key(scan, character);
        }
    }
    return make_key(scan, character);
}

bool pc_typed_with_shift(std::uint8_t character)
{
    return (character >= 'A' && character <= 'Z') ||
           (character != 0 && SHIFTED.find(static_cast<char>(character)) != std::string_view::npos);
}

// Characters without a shifted form, and those already unshifted, pass through, so applying this
// twice changes nothing. "%" is at position 4 of SHIFTED and gives "5".
std::uint8_t pc_unshifted_character(std::uint8_t character)
{
    if (character >= 'A' && character <= 'Z')
        return static_cast<std::uint8_t>(character - 'A' + 'a');
    const auto at = character == 0 ? std::string_view::npos : SHIFTED.find(static_cast<char>(character));
    return at == std::string_view::npos ? character : static_cast<std::uint8_t>(UNSHIFTED[at]);
}

// The same lookup in the other direction: "/" at position 20 gives "?".
std::uint8_t pc_shifted_character(std::uint8_t character)
{
    if (character >= 'a' && character <= 'z')
        return static_cast<std::uint8_t>(character - 'a' + 'A');
    const auto at = character == 0 ? std::string_view::npos : UNSHIFTED.find(static_cast<char>(character));
    return at == std::string_view::npos ? character : static_cast<std::uint8_t>(SHIFTED[at]);
}

// Names must match exactly, case included; on false, key keeps the value it had.
bool pc_named_key_from_name(std::string_view name, NamedKey& key)
{
    for (const NamedKeyName& entry : KEY_NAMES) {
        if (entry.name == name) {
            key = entry.key;
            return true;
        }
    }
    return false;
}

} // namespace tarvell

/*
 * Checks the translation of host key events into PC key codes, and the reduction of UTF-8 text to
 * Latin-1 bytes. A table drives KeyTranslator::press one key at a time, each with a fresh
 * translator. Separate tests keep one translator across several calls, because it remembers two
 * things between them: the decimal number typed on the keypad under Alt, and the Insert toggle. In
 * a key code the high byte is the scan code and the low byte the character, zero if there is none.
 */
#include "platform/keys/key_translation.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace tarvell {
namespace {

// Short names keep each table row on one line. They are separate bits, so a row joins them with |.
constexpr std::uint8_t NUM = SHIFT_NUM_LOCK;
constexpr std::uint8_t LSHIFT = SHIFT_LEFT;
constexpr std::uint8_t RSHIFT = SHIFT_RIGHT;
constexpr std::uint8_t CTRL = SHIFT_CTRL;
constexpr std::uint8_t ALT = SHIFT_ALT;
constexpr std::uint8_t CAPS = SHIFT_CAPS_LOCK;

// Marks a case whose press gives no key at all.
constexpr int NO_KEY = -1;

// One key press as the host reports it, with the code it must give. The key's position, the text
// it typed and its unshifted layout character are separate fields because different codes draw on
// different ones: plain typing uses the typed text, Ctrl the layout character, and Alt the
// position.
struct PressCase {
    const char* name;
    PhysicalKey key;
    std::uint8_t shift_state;
    TypedText typed;
    std::uint8_t character;        // what the layout typed
    std::uint8_t layout_character; // the key's unshifted character in the layout
    bool right_alt;
    // Wider than a key code, because 0x0000 is a real result (Ctrl+Break) and "no key" needs a
    // value outside the codes.
    int expected_code; // or NO_KEY
};

// CHARACTER comes with a byte in the character field. The other two rows leave that field 0, but
// differ in result: NOTHING on a typing key gives no key, as with a dead key, while OUTSIDE_LATIN1
// still gives the scan code with a zero character.
constexpr TypedText CHAR = TypedText::CHARACTER;
constexpr TypedText NONE = TypedText::NOTHING;
constexpr TypedText OTHER = TypedText::OUTSIDE_LATIN1;

// Take the German Z, which sits on the US Y key. Plain, it gives 0x157A: scan code 15 from the
// position, 7A for the typed z. With Ctrl it gives 0x151A, where 1A is z (7A) cut to its low five
// bits. With Alt it gives 0x1500, the position alone. Right Alt acts as Alt where it types the
// key's plain character (c on C gives 0x2E00), but as a typing key where it types another (@ on Q
// gives 0x1040).
const PressCase PRESS_CASES[] = {
    // US layout, the typing area.
    {"plain_letter", PhysicalKey::C, NUM, CHAR, 'c', 'c', false, 0x2E63},
    {"shift_letter", PhysicalKey::C, NUM | LSHIFT, CHAR, 'C', 'c', false, 0x2E43},
    {"caps_lock_letter", PhysicalKey::C, NUM | CAPS, CHAR, 'C', 'c', false, 0x2E43},
    {"caps_lock_and_shift_give_lower_case", PhysicalKey::B, NUM | CAPS | RSHIFT, CHAR, 'b', 'b', false, 0x3062},
    {"ctrl_letter", PhysicalKey::C, NUM | CTRL, NONE, 0, 'c', false, 0x2E03},
    {"alt_letter_ignores_typed_text", PhysicalKey::C, NUM | ALT, CHAR, 'c', 'c', false, 0x2E00},
    {"right_alt_on_us_layout_is_alt", PhysicalKey::C, NUM | ALT, CHAR, 'c', 'c', true, 0x2E00},
    {"alt_digit_row", PhysicalKey::DIGIT_1, NUM | ALT, CHAR, '1', '1', false, 0x7800},
    {"slash", PhysicalKey::SLASH, NUM, CHAR, '/', '/', false, 0x352F},
    {"shift_digit_8_star", PhysicalKey::DIGIT_8, NUM | LSHIFT, CHAR, '*', '8', false, 0x092A},
    {"ctrl_left_bracket", PhysicalKey::LEFT_BRACKET, CTRL, NONE, 0, '[', false, 0x1A1B},
    // Named keys.
    {"enter", PhysicalKey::ENTER, NUM, NONE, 0, 0, false, 0x1C0D},
    {"ctrl_enter", PhysicalKey::ENTER, NUM | CTRL, NONE, 0, 0, false, 0x1C0A},
    {"esc", PhysicalKey::ESCAPE, NUM, NONE, 0, 0, false, 0x011B},
    {"backspace", PhysicalKey::BACKSPACE, NUM, NONE, 0, 0, false, 0x0E08},
    {"tab", PhysicalKey::TAB, NUM, NONE, 0, 0, false, 0x0F09},
    {"shift_tab", PhysicalKey::TAB, NUM | LSHIFT, NONE, 0, 0, false, 0x0F00},
    {"space_ignores_layout_text", PhysicalKey::SPACE, NUM, CHAR, ' ', ' ', false, 0x3920},
    {"grey_right", PhysicalKey::RIGHT, NUM, NONE, 0, 0, false, 0x4D00},
    {"shift_grey_right", PhysicalKey::RIGHT, NUM | RSHIFT, NONE, 0, 0, false, 0x4D00},
    {"ctrl_grey_right", PhysicalKey::RIGHT, CTRL, NONE, 0, 0, false, 0x7400},
    {"grey_up", PhysicalKey::UP, 0, NONE, 0, 0, false, 0x4800},
    {"grey_delete", PhysicalKey::DELETE, NUM, NONE, 0, 0, false, 0x5300},
    {"grey_page_down", PhysicalKey::PAGE_DOWN, 0, NONE, 0, 0, false, 0x5100},
    {"f1", PhysicalKey::F1, NUM, NONE, 0, 0, false, 0x3B00},
    {"shift_f10", PhysicalKey::F10, NUM | LSHIFT, NONE, 0, 0, false, 0x5D00},
    {"ctrl_f1", PhysicalKey::F1, CTRL, NONE, 0, 0, false, 0x5E00},
    {"alt_f10", PhysicalKey::F10, ALT, NONE, 0, 0, false, 0x7100},
    {"f11_is_not_on_the_pc_service", PhysicalKey::F11, 0, NONE, 0, 0, false, NO_KEY},
    {"ctrl_break", PhysicalKey::PAUSE, NUM | CTRL, NONE, 0, 0, false, 0x0000},
    {"pause_alone", PhysicalKey::PAUSE, NUM, NONE, 0, 0, false, NO_KEY},
    // The numeric keypad: its own codes, whatever text the layout sends.
    {"keypad_8_num_lock", PhysicalKey::KP_8, NUM, CHAR, '8', '8', false, 0x4838},
    {"keypad_8_no_num_lock", PhysicalKey::KP_8, 0, NONE, 0, 0, false, 0x4800},
    {"keypad_8_num_lock_and_shift", PhysicalKey::KP_8, NUM | LSHIFT, NONE, 0, 0, false, 0x4800},
    {"keypad_2_shift_no_num_lock", PhysicalKey::KP_2, LSHIFT, CHAR, '2', 0, false, 0x5032},
    {"keypad_5_no_num_lock", PhysicalKey::KP_5, 0, NONE, 0, 0, false, 0x4C00},
    {"keypad_dot_num_lock", PhysicalKey::KP_DOT, NUM, CHAR, '.', 0, false, 0x532E},
    {"keypad_star", PhysicalKey::KP_STAR, NUM, CHAR, '*', '*', false, 0x372A},
    {"keypad_slash", PhysicalKey::KP_SLASH, 0, CHAR, '/', '/', false, 0x352F},
    {"keypad_minus", PhysicalKey::KP_MINUS, NUM, CHAR, '-', '-', false, 0x4A2D},
    {"keypad_plus", PhysicalKey::KP_PLUS, NUM, CHAR, '+', '+', false, 0x4E2B},
    {"keypad_enter", PhysicalKey::KP_ENTER, NUM, NONE, 0, 0, false, 0x1C0D},
    // Other layouts: the US scan code of the physical key, the layout's character.
    {"german_z_on_us_y_key", PhysicalKey::Y, NUM, CHAR, 'z', 'z', false, 0x157A},
    {"german_ctrl_z_takes_the_layout_letter", PhysicalKey::Y, NUM | CTRL, NONE, 0, 'z', false, 0x151A},
    {"german_alt_keeps_the_physical_key", PhysicalKey::Y, NUM | ALT, CHAR, 'z', 'z', false, 0x1500},
    {"french_a_on_us_q_key", PhysicalKey::Q, NUM, CHAR, 'a', 'a', false, 0x1061},
    {"german_slash_is_shift_7", PhysicalKey::DIGIT_7, NUM | LSHIFT, CHAR, '/', '7', false, 0x082F},
    {"german_star_is_shift_plus", PhysicalKey::RIGHT_BRACKET, NUM | LSHIFT, CHAR, '*', '+', false, 0x1B2A},
    {"german_alt_graph_q_types_at", PhysicalKey::Q, NUM | ALT, CHAR, '@', 'q', true, 0x1040},
    {"latin1_umlaut", PhysicalKey::APOSTROPHE, NUM, CHAR, 0xE4, 0xE4, false, 0x28E4},
    {"iso_extra_key", PhysicalKey::NON_US_BACKSLASH, NUM, CHAR, '<', '<', false, 0x563C},
    {"iso_hash_key", PhysicalKey::NON_US_HASH, NUM, CHAR, '#', '#', false, 0x2B23},
    {"outside_latin1_keeps_scan_code", PhysicalKey::C, NUM, OTHER, 0, 0, false, 0x2E00},
    {"dead_key_gives_nothing", PhysicalKey::EQUALS, NUM, NONE, 0, 0, false, NO_KEY},
    {"control_character_text_is_not_typed", PhysicalKey::C, NUM, CHAR, 0x03, 'c', false, NO_KEY},
    // Keys that only change the shift state, and keys the PC lacks.
    {"left_shift", PhysicalKey::LEFT_SHIFT, NUM | LSHIFT, NONE, 0, 0, false, NO_KEY},
    {"caps_lock", PhysicalKey::CAPS_LOCK, NUM | CAPS, NONE, 0, 0, false, NO_KEY},
    {"windows_key", PhysicalKey::LEFT_GUI, NUM, NONE, 0, 0, false, NO_KEY},
    {"unknown_key", PhysicalKey::UNKNOWN, NUM, NONE, 0, 0, false, NO_KEY},
    {"unknown_key_typing_a_character", PhysicalKey::UNKNOWN, NUM, CHAR, 0xE9, 0xE9, false, 0x00E9},
    {"spare_key_typing_a_letter", static_cast<PhysicalKey>(0xFFFF), NUM, CHAR, 'x', 'x', false, 0x2D78},
    {"ctrl_on_a_spare_key", PhysicalKey::F12, NUM | CTRL, CHAR, 'x', 'x', false, NO_KEY},
};

// Each table row becomes a test of its own, so one wrong row doesn't hide the others.
class KeyPress : public ::testing::TestWithParam<PressCase> {};

TEST_P(KeyPress, GivesThePcKeyCodeAndShiftState)
{
    const PressCase& c = GetParam();
    HostKeyPress press;
    press.key = c.key;
    press.shift_state = c.shift_state;
    press.typed = c.typed;
    press.character = c.character;
    press.layout_character = c.layout_character;
    press.right_alt = c.right_alt;
    // A new translator per row keeps Alt digits and the Insert toggle from leaking between rows.
    KeyTranslator translator;
    const std::optional<KeyEntry> entry = translator.press(press);
    if (c.expected_code == NO_KEY) {
        // The message is evaluated only if the check fails, which means entry holds a value, so
        // reading its code there is well defined.
        EXPECT_FALSE(entry.has_value()) << std::hex << entry->code;
        return;
    }
    // Must be an ASSERT: the lines below dereference entry.
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->code, c.expected_code) << std::hex << "got " << entry->code << ", want " << c.expected_code;
    // The state comes back unchanged because no row presses Insert. An Insert row would have
    // SHIFT_INSERT added and fail here.
    EXPECT_EQ(entry->shift_state, c.shift_state);
}

// The row's name becomes part of the test name, so googletest needs it unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, KeyPress, ::testing::ValuesIn(PRESS_CASES),
                         [](const ::testing::TestParamInfo<PressCase>& test) { return std::string(test.param.name); });

// Sets no typed text, so a digit found by the Alt tests comes from the physical key. It serves for
// Insert and F1 as well.
HostKeyPress keypad(PhysicalKey key, std::uint8_t shift_state)
{
    HostKeyPress press;
    press.key = key;
    press.shift_state = shift_state;
    return press;
}

TEST(AltKeypadNumber, ReleasingAltTypesTheCharacterOfTheDecimalCode)
{
    KeyTranslator translator;
    // With Alt down a keypad digit is collected and gives no key: 6, then 6 * 10 + 5 = 65.
    EXPECT_FALSE(translator.press(keypad(PhysicalKey::KP_6, NUM | ALT)));
    EXPECT_FALSE(translator.press(keypad(PhysicalKey::KP_5, NUM | ALT)));
    // Letting go of a digit while Alt is still held must not end the number.
    EXPECT_FALSE(translator.release(PhysicalKey::KP_5, NUM | ALT));
    // The state passed with a release is the one after it, so the Alt bit is already gone.
    const std::optional<KeyEntry> entry = translator.release(PhysicalKey::LEFT_ALT, NUM);
    ASSERT_TRUE(entry);
    // 65 is 0x41, "A". The scan code is 0, since no single key typed it.
    EXPECT_EQ(entry->code, 0x0041);
    // Used up: a second release of Alt types nothing.
    EXPECT_FALSE(translator.release(PhysicalKey::RIGHT_ALT, NUM));
}

TEST(AltKeypadNumber, WrapsAtTwoHundredFiftySixAndCodeZeroGivesNothing)
{
    KeyTranslator translator;
    for (PhysicalKey digit : {PhysicalKey::KP_3, PhysicalKey::KP_0, PhysicalKey::KP_0})
        translator.press(keypad(digit, ALT));
    const std::optional<KeyEntry> wrapped = translator.release(PhysicalKey::LEFT_ALT, 0);
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->code, 0x002C); // 300 - 256 = 44, ","

    // 256 wraps to 0, which gives no key. It also shows that the release above cleared the number:
    // digits added to 300 would make 300256, which wraps to 224 and would give a key.
    for (PhysicalKey digit : {PhysicalKey::KP_2, PhysicalKey::KP_5, PhysicalKey::KP_6})
        translator.press(keypad(digit, ALT));
    EXPECT_FALSE(translator.release(PhysicalKey::LEFT_ALT, 0));
}

TEST(AltKeypadNumber, AnotherKeyOrARepeatDoesNotAddDigits)
{
    KeyTranslator translator;
    translator.press(keypad(PhysicalKey::KP_6, ALT));
    HostKeyPress repeat = keypad(PhysicalKey::KP_6, ALT);
    repeat.repeat = true;
    // Had the repeat counted, the digits would read 665, which wraps to 153 (0x99) instead of 65.
    translator.press(repeat);
    translator.press(keypad(PhysicalKey::KP_5, ALT));
    std::optional<KeyEntry> entry = translator.release(PhysicalKey::LEFT_ALT, 0);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->code, 0x0041);

    // Without the drop, releasing Alt would type character 6.
    translator.press(keypad(PhysicalKey::KP_6, ALT));
    translator.press(keypad(PhysicalKey::F1, ALT)); // Alt+F1 drops the digits typed so far
    EXPECT_FALSE(translator.release(PhysicalKey::LEFT_ALT, 0));
}

TEST(InsertToggle, EachPressOfInsertFlipsBitSevenButRepeatsDoNot)
{
    KeyTranslator translator;
    // The toggle starts off, so the host's bits come back as given.
    EXPECT_EQ(translator.shift_state(NUM), NUM);
    HostKeyPress insert = keypad(PhysicalKey::INSERT, NUM);
    std::optional<KeyEntry> entry = translator.press(insert);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->code, 0x5200);
    // The entry for the Insert press itself already carries the new state.
    EXPECT_EQ(entry->shift_state, NUM | SHIFT_INSERT);
    // Only the Insert bit is remembered. The rest comes from the argument, so LSHIFT shows up
    // although no press reported it.
    EXPECT_EQ(translator.shift_state(NUM | LSHIFT), NUM | LSHIFT | SHIFT_INSERT);
    // A held key repeats. If repeats toggled, the result would depend on how long Insert was down.
    insert.repeat = true;
    translator.press(insert);
    EXPECT_EQ(translator.shift_state(NUM), NUM | SHIFT_INSERT);
    insert.repeat = false;
    translator.press(insert);
    EXPECT_EQ(translator.shift_state(NUM), NUM);
}

TEST(TypedCharacter, TakesTheUsScanCodeOfTheKeyThatTypesIt)
{
    const KeyTranslator translator;
    // No physical key is given here, so the scan code is looked up from the character. Both cases
    // of x share 2D, while 0xE9 is on no US key and gets scan code 0.
    EXPECT_EQ(translator.typed_character('x', NUM).code, 0x2D78);
    EXPECT_EQ(translator.typed_character('X', NUM).code, 0x2D58);
    EXPECT_EQ(translator.typed_character(0xE9, NUM).code, 0x00E9);
    EXPECT_EQ(translator.typed_character('x', NUM | LSHIFT).shift_state, NUM | LSHIFT);
}

struct Latin1Case {
    const char* name;
    std::string utf8;
    std::vector<std::uint8_t> expected;
};

// The text is a std::string built from a literal, which ends at the first zero byte, so a row
// can't hold one in this form.
class Latin1Text : public ::testing::TestWithParam<Latin1Case> {};

// Two-byte sequences carry the characters above ASCII: C3 A4 gives (3 << 6) | 0x24 = 0xE4. Longer
// sequences are skipped whole, while a broken one loses only its bad byte, so "a" after a lone C3
// survives. C1 81 would decode to 0x41, but as an overlong form it gives nothing. Control
// characters are dropped too, up to U+009F: C2 85 vanishes and C2 A0 stays.
TEST_P(Latin1Text, KeepsTheCharactersThatFitInOneByte)
{
    const Latin1Case& c = GetParam();
    // Room for eight characters; a row that expects more needs a larger array and limit.
    std::uint8_t out[8] = {};
    const int count = latin1_characters(c.utf8, out, 8);
    // The count returned bounds the comparison, so bytes beyond it are not looked at.
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + count), c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, Latin1Text,
    ::testing::Values(Latin1Case{"ascii", "ab/", {'a', 'b', '/'}},
                      Latin1Case{"latin1", "\xC3\xA4\xC3\x9F", {0xE4, 0xDF}},
                      Latin1Case{"euro_sign_skipped", "a\xE2\x82\xAC" "b", {'a', 'b'}},
                      Latin1Case{"four_byte_skipped", "\xF0\x9F\x98\x80" "c", {'c'}},
                      Latin1Case{"truncated_sequence", "\xC3", {}},
                      Latin1Case{"stray_continuation", "\x80" "a", {'a'}},
                      Latin1Case{"overlong_ascii", "\xC1\x81", {}},
                      Latin1Case{"broken_sequence_keeps_next", "\xC3" "a", {'a'}},
                      Latin1Case{"control_characters", "\x01\x7F\xC2\x85", {}},
                      Latin1Case{"no_break_space", "\xC2\xA0", {0xA0}}),
    [](const ::testing::TestParamInfo<Latin1Case>& test) { return std::string(test.param.name); });
// clang-format on

TEST(Latin1TextCapacity, WritesNoMoreThanItIsGiven)
{
    // The last byte is a guard: the call is told of three, so 0xEE must survive.
    std::uint8_t out[4] = {0, 0, 0, 0xEE};
    // The result is the number written, not the number the text would need, which is six.
    EXPECT_EQ(latin1_characters("abcdef", out, 3), 3);
    EXPECT_EQ(out[3], 0xEE);
    EXPECT_EQ(latin1_characters("abc", out, 0), 0);
}

} // namespace
} // namespace tarvell

/*
 * Checks the key decoder by feeding it byte strings and comparing the keys that come out. Two
 * tables hold the plain cases, one for the default options with codes and shift states, one for
 * TEXT_INPUT_OPTIONS with codes only; both go through decode_all, which stands in for a host whose
 * timeout passes after the last byte. The single tests after them keep one decoder over several
 * calls, to look at what it holds between bytes: a pending sequence, its timeout and the held
 * modifiers. The last one feeds pseudo-random bytes.
 */
#include "platform/terminal_input/key_decoder.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace tarvell {
namespace {

// Num Lock counts as on from the start, so the expected states below include it. The exceptions
// are the keypad keys reported in their form without Num Lock, which expect a state of 0.
constexpr std::uint8_t NUM = SHIFT_NUM_LOCK;
constexpr std::uint8_t SHIFT = SHIFT_NUM_LOCK | SHIFT_LEFT;
constexpr std::uint8_t CTRL = SHIFT_NUM_LOCK | SHIFT_CTRL;
constexpr std::uint8_t ALT = SHIFT_NUM_LOCK | SHIFT_ALT;

// Does not call finish(), so a sequence cut off at the end of bytes stays pending in the caller's
// decoder and the next call can go on with it.
std::vector<KeyEntry> decode(KeyDecoder& decoder, const std::string& bytes)
{
    std::vector<KeyEntry> keys;
    for (const char byte : bytes)
        decoder.feed(static_cast<std::uint8_t>(byte), keys);
    return keys;
}

// Bytes in, then the timeout if still pending; keys out.
std::vector<KeyEntry> decode_all(const std::string& bytes, const KeyDecoderOptions& options = {})
{
    KeyDecoder decoder(options);
    std::vector<KeyEntry> keys = decode(decoder, bytes);
    // A host calls finish() only while something is pending. Without this step a lone ESC would
    // give no key at all, as it is held back until the timeout.
    if (decoder.pending())
        decoder.finish(keys);
    return keys;
}

struct Case {
    // Becomes the last part of the test's name, so it must be unique within the table and made of
    // letters, digits and underscores only, as GoogleTest requires.
    const char* name;
    std::string bytes;
    // In the order they are given; empty where the bytes must produce no key. The high byte of a
    // code is the scan code and the low byte the character: 0x2E63 is scan code 0x2E with c
    // (0x63).
    std::vector<KeyEntry> keys;
};

// GoogleTest prints a failing parameter through this operator; without it the message would show
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Case& c)
{
    return out << c.name;
}

class KeyDecoderTable : public ::testing::TestWithParam<Case> {};

TEST_P(KeyDecoderTable, GivesTheKeysOfTheWindow)
{
    const Case& c = GetParam();
    const std::vector<KeyEntry> keys = decode_all(c.bytes);
    // Has to be ASSERT, not EXPECT: the loop indexes c.keys by the size of keys, and would read
    // past its end if the decoder gave more keys than expected.
    ASSERT_EQ(keys.size(), c.keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].code, c.keys[i].code) << "key " << i << std::hex << " got " << keys[i].code;
        EXPECT_EQ(keys[i].shift_state, c.keys[i].shift_state) << "key " << i;
    }
}

// A modifier parameter is 1 plus the sum of its bits: Shift 1, Alt 2, Ctrl 4, Caps Lock 64. So 5
// is Ctrl, and 66 is Shift with Caps Lock, which cancel out and give a small b (0x62), while 65
// gives B (0x42). After a colon comes the event: 1 press, 2 repeat, 3 release. Cases that drop
// something often end in an ordinary letter, which shows that the decoder stops dropping at the
// right byte. The overlong ones use 200 bytes to pass MAX_SEQUENCE_BYTES, which is 64.
INSTANTIATE_TEST_SUITE_P(
    Sequences, KeyDecoderTable,
    ::testing::Values(
        // characters
        // clang-format off
        Case{"letter", "c", {{0x2E63, NUM}}},
        Case{"capital_carries_shift", "N", {{0x314E, SHIFT}}},
        Case{"shifted_symbol_carries_shift", "*", {{0x092A, SHIFT}}},
        Case{"slash", "/", {{0x352F, NUM}}},
        Case{"space", " ", {{0x3920, NUM}}},
        Case{"enter", "\r", {{0x1C0D, NUM}}},
        Case{"line_feed_is_ctrl_enter", "\n", {{0x1C0A, CTRL}}},
        Case{"delete_is_backspace", "\x7f", {{0x0E08, NUM}}},
        Case{"control_h_is_backspace", "\x08", {{0x0E08, NUM}}},
        Case{"tab", "\t", {{0x0F09, NUM}}},
        Case{"ctrl_letter", "\x01", {{0x1E01, CTRL}}},
        Case{"ctrl_z", "\x1a", {{0x2C1A, CTRL}}},
        // clang-format on
        Case{"utf8_dropped", "\xc3\xa9x", {{0x2D78, NUM}}},
        // Esc alone and before other keys
        Case{"lone_escape", "\x1b", {{0x011B, NUM}}},
        Case{"escape_then_answer", "\x1by", {{0x011B, NUM}, {0x1579, NUM}}},
        Case{"two_escapes", "\x1b\x1b", {{0x011B, NUM}, {0x011B, NUM}}},
        Case{"escape_bracket_timed_out", "\x1b[", {{0x011B, NUM}, {0x1A5B, NUM}}},
        // cursor keys, xterm and SS3 forms, with modifiers
        // clang-format off
        Case{"up", "\x1b[A", {{0x4800, NUM}}},
        Case{"down_ss3", "\x1bOB", {{0x5000, NUM}}},
        Case{"shift_right", "\x1b[1;2C", {{0x4D00, SHIFT}}},
        Case{"ctrl_left", "\x1b[1;5D", {{0x7300, CTRL}}},
        Case{"alt_up", "\x1b[1;3A", {{0x9800, ALT}}},
        Case{"old_xterm_shift_f1", "\x1bO2P", {{0x5400, SHIFT}}},
        Case{"rxvt_shift_left", "\x1b[d", {{0x4B00, SHIFT}}},
        Case{"home", "\x1b[H", {{0x4700, NUM}}},
        Case{"end_ss3", "\x1bOF", {{0x4F00, NUM}}},
        Case{"home_vt", "\x1b[1~", {{0x4700, NUM}}},
        Case{"insert", "\x1b[2~", {{0x5200, NUM}}},
        Case{"delete", "\x1b[3~", {{0x5300, NUM}}},
        Case{"end_vt", "\x1b[4~", {{0x4F00, NUM}}},
        Case{"page_up", "\x1b[5~", {{0x4900, NUM}}},
        Case{"ctrl_page_down", "\x1b[6;5~", {{0x7600, CTRL}}},
        Case{"shift_tab", "\x1b[Z", {{0x0F00, SHIFT}}},
        // function keys
        Case{"f1_ss3", "\x1bOP", {{0x3B00, NUM}}},
        Case{"f4_ss3", "\x1bOS", {{0x3E00, NUM}}},
        Case{"f1_vt", "\x1b[11~", {{0x3B00, NUM}}},
        Case{"f5", "\x1b[15~", {{0x3F00, NUM}}},
        Case{"f6", "\x1b[17~", {{0x4000, NUM}}},
        Case{"f10", "\x1b[21~", {{0x4400, NUM}}},
        Case{"shift_f10", "\x1b[21;2~", {{0x5D00, SHIFT}}},
        Case{"shift_f3_csi", "\x1b[1;2R", {{0x5600, SHIFT}}},
        Case{"f11_has_no_code", "\x1b[23~", {}},
        Case{"linux_console_f2", "\x1b[[B", {{0x3C00, NUM}}},
        // keypad in application mode, Num Lock on as a PC starts
        Case{"keypad_8_moves_up", "\x1bOx", {{0x4838, NUM}}},
        Case{"keypad_5_is_a_digit", "\x1bOu", {{0x4C35, NUM}}},
        Case{"keypad_0", "\x1bOp", {{0x5230, NUM}}},
        Case{"keypad_dot", "\x1bOn", {{0x532E, NUM}}},
        Case{"keypad_star", "\x1bOj", {{0x372A, NUM}}},
        Case{"keypad_plus", "\x1bOk", {{0x4E2B, NUM}}},
        Case{"keypad_minus", "\x1bOm", {{0x4A2D, NUM}}},
        Case{"keypad_enter", "\x1bOM", {{0x1C0D, NUM}}},
        Case{"keypad_5_without_num_lock", "\x1b[E", {{0x4C00, 0}}},
        // clang-format on
        // kitty keyboard protocol
        Case{"kitty_letter", "\x1b[99u", {{0x2E63, NUM}}}, Case{"kitty_shift_letter", "\x1b[99;2u", {{0x2E43, SHIFT}}},
        Case{"kitty_shifted_key_given", "\x1b[56:42;2u", {{0x092A, SHIFT}}},
        Case{"kitty_caps_lock_letter", "\x1b[98;65u", {{0x3042, NUM | SHIFT_CAPS_LOCK}}},
        Case{"kitty_caps_lock_and_shift", "\x1b[98;66u", {{0x3062, SHIFT | SHIFT_CAPS_LOCK}}},
        // clang-format off
        Case{"kitty_escape", "\x1b[27u", {{0x011B, NUM}}},
        Case{"kitty_enter", "\x1b[13u", {{0x1C0D, NUM}}},
        Case{"kitty_backspace", "\x1b[127u", {{0x0E08, NUM}}},
        Case{"kitty_ctrl_a", "\x1b[97;5u", {{0x1E01, CTRL}}},
        // clang-format on
        Case{"kitty_release_gives_nothing", "\x1b[97;1:3u", {}},
        Case{"kitty_repeat_gives_key", "\x1b[97;1:2u", {{0x1E61, NUM}}},
        Case{"kitty_arrow_release_gives_nothing", "\x1b[1;2:3C", {}},
        Case{"kitty_arrow_press_event", "\x1b[1;2:1C", {{0x4D00, SHIFT}}},
        Case{"kitty_shift_alone_gives_nothing", "\x1b[57441;2u", {}},
        Case{"kitty_keypad_8", "\x1b[57407u", {{0x4838, NUM}}},
        Case{"kitty_keypad_up_without_num_lock", "\x1b[57419u", {{0x4800, 0}}},
        Case{"kitty_keypad_enter", "\x1b[57414u", {{0x1C0D, NUM}}},
        Case{"kitty_private_key_dropped", "\x1b[57376u", {}},
        // replies and reports are dropped, with the keys around them kept
        // clang-format off
        Case{"device_attributes_reply", "a\x1b[?62;4c" "b", {{0x1E61, NUM}, {0x3062, NUM}}},
        // clang-format on
        Case{"kitty_flags_reply", "\x1b[?15u", {}},
        Case{"kitty_graphics_reply", "\x1b_Gi=31;OK\x1b\\x", {{0x2D78, NUM}}},
        Case{"osc_ended_by_bell", "\x1b]11;rgb:0/0/0\x07z", {{0x2C7A, NUM}}}, Case{"focus_report", "\x1b[I", {}},
        Case{"sequence_broken_by_control", "\x1b[1\rq", {{0x1C0D, NUM}, {0x1071, NUM}}},
        Case{"overlong_sequence_dropped", "\x1b[" + std::string(200, '1') + "~k", {{0x256B, NUM}}},
        Case{"huge_number_dropped", "\x1b[99999999999999999999~", {}},
        Case{"overlong_unfinished_sequence_dropped", "\x1b[" + std::string(200, ';'), {}}),
    [](const ::testing::TestParamInfo<Case>& test) { return std::string(test.param.name); });

// Text as the console programs read it, from a terminal or a pipe: the
// same keys, with the line ends of any system and 8-bit characters.
std::vector<KeyCode> decode_text(const std::string& bytes)
{
    // Keeps the codes and leaves out the shift states, so a wrong modifier goes unnoticed in this
    // table unless it changes the code, as Ctrl does for the right arrow (0x7400 instead of
    // 0x4D00).
    std::vector<KeyCode> codes;
    for (const KeyEntry& key : decode_all(bytes, TEXT_INPUT_OPTIONS))
        codes.push_back(key.code);
    return codes;
}

struct TextCase {
    const char* name;
    std::string bytes;
    // Codes only, in order. A character from 0x80 up has a zero high byte, as no scan code belongs
    // to it: byte 0xC3 is 0x00C3.
    std::vector<KeyCode> keys;
};

std::ostream& operator<<(std::ostream& out, const TextCase& c)
{
    return out << c.name;
}

class TextKeyDecoderTable : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextKeyDecoderTable, GivesTheKeysOfTheBytes)
{
    const TextCase& c = GetParam();
    // Comparing whole vectors checks the number, the order and the values of the codes at once.
    EXPECT_EQ(decode_text(c.bytes), c.keys);
}

// A std::string, so that ESC + "[A" joins the two; two plain literals cannot be added.
const std::string ESC = "\x1b";

// The line end cases pin down that a LF is swallowed only directly after a CR: "\r\n" is one
// Enter, but "\rx\n" and a CR, a cursor key and a LF each give two. ESC followed by P is two keys
// here, because terminal_replies is off, where the default options would begin a string. The mouse
// report vanishes because decode_all sets no place for reports.
INSTANTIATE_TEST_SUITE_P(
    Bytes, TextKeyDecoderTable,
    // clang-format off
    ::testing::Values(
        TextCase{"Letters", "aA1", {0x1E61, 0x1E41, 0x0231}},
        TextCase{"CarriageReturn", "\r", {0x1C0D}},
        TextCase{"LineFeed", "\n", {0x1C0D}},
        TextCase{"CrLfIsOneEnter", "\r\n", {0x1C0D}},
        TextCase{"TwoCrAreTwoEnters", "\r\r", {0x1C0D, 0x1C0D}},
        TextCase{"LfCrAreTwoEnters", "\n\r", {0x1C0D, 0x1C0D}},
        TextCase{"LfAfterOtherByteCounts", "\rx\n", {0x1C0D, 0x2D78, 0x1C0D}},
        TextCase{"TwoLfAreTwoEnters", "\n\n", {0x1C0D, 0x1C0D}},
        TextCase{"LfAfterCrAndSequenceCounts", "\r" + ESC + "[A\n", {0x1C0D, 0x4800, 0x1C0D}},
        TextCase{"DelIsBackspace", "\x7f", {0x0E08}},
        TextCase{"BsIsBackspace", "\b", {0x0E08}},
        TextCase{"Tab", "\t", {0x0F09}},
        TextCase{"CtrlA", "\x01", {0x1E01}},
        TextCase{"HighByteHasNoScanCode", "\xc3", {0x00C3}},
        TextCase{"Utf8BytesAreTwoCharacters", "\xc3\xa9", {0x00C3, 0x00A9}},
        TextCase{"Up", ESC + "[A", {0x4800}},
        TextCase{"Down", ESC + "[B", {0x5000}},
        TextCase{"Right", ESC + "[C", {0x4D00}},
        TextCase{"Left", ESC + "[D", {0x4B00}},
        TextCase{"ApplicationModeUp", ESC + "OA", {0x4800}},
        TextCase{"Home", ESC + "[H", {0x4700}},
        TextCase{"EndTilde", ESC + "[4~", {0x4F00}},
        TextCase{"Delete", ESC + "[3~", {0x5300}},
        TextCase{"PageUp", ESC + "[5~", {0x4900}},
        TextCase{"F1", ESC + "OP", {0x3B00}},
        TextCase{"F4", ESC + "OS", {0x3E00}},
        TextCase{"F5", ESC + "[15~", {0x3F00}},
        TextCase{"F10", ESC + "[21~", {0x4400}},
        TextCase{"LinuxConsoleF1", ESC + "[[A", {0x3B00}},
        TextCase{"CtrlRight", ESC + "[1;5C", {0x7400}},
        TextCase{"ShiftF1", ESC + "[1;2P", {0x5400}},
        TextCase{"ShiftTab", ESC + "[Z", {0x0F00}},
        TextCase{"KeypadEnter", ESC + "OM", {0x1C0D}},
        TextCase{"LoneEsc", ESC, {0x011B}},
        TextCase{"EscThenLetter", ESC + "x", {0x011B, 0x2D78}},
        TextCase{"EscThenStringIntroducerIsTwoKeys", ESC + "Pab", {0x011B, 0x1950, 0x1E61, 0x3062}},
        TextCase{"TwoEsc", ESC + ESC, {0x011B, 0x011B}},
        TextCase{"EscThenBracketTypedByHand", ESC + "[", {0x011B, 0x1A5B}},
        TextCase{"UnknownSequenceDropped", ESC + "[24~b", {0x3062}},
        TextCase{"MouseReportDropped", ESC + "[<0;10;5Mb", {0x3062}},
        TextCase{"OverlongSequenceDropped", ESC + "[" + std::string(200, '1') + "Ab", {0x3062}},
        TextCase{"OverlongUnfinishedSequenceDropped", ESC + "[" + std::string(200, ';'), {}},
        TextCase{"ControlByteEndsSequence", ESC + "[1\r", {0x1C0D}},
        TextCase{"EscRestartsSequence", ESC + "[1" + ESC + "[B", {0x5000}}),
    // clang-format on
    [](const ::testing::TestParamInfo<TextCase>& test) { return std::string(test.param.name); });

// Feeds ESC, [ and A in separate calls, as a slow link may deliver them, and expects no key before
// the A.
TEST(KeyDecoder, KeyComesOnlyWithTheLastByteOfItsSequence)
{
    KeyDecoder decoder(TEXT_INPUT_OPTIONS);
    EXPECT_TRUE(decode(decoder, ESC).empty());
    EXPECT_TRUE(decoder.pending());
    // Comes from the options given to the constructor, 100 ms here, not from the default
    // ESCAPE_TIMEOUT_MS of 50.
    EXPECT_EQ(decoder.pending_timeout_ms(), TEXT_INPUT_OPTIONS.escape_timeout_ms);
    EXPECT_TRUE(decode(decoder, "[").empty());
    const std::vector<KeyEntry> keys = decode(decoder, "A");
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].code, 0x4800);
    EXPECT_FALSE(decoder.pending());
    std::vector<KeyEntry> none;
    // With nothing pending, finish() must add no key; otherwise a late timeout would type a stray
    // Esc.
    decoder.finish(none);
    EXPECT_TRUE(none.empty());
}

// Covers what the text table leaves out: parameter 5 is 1 + 4, so the Ctrl bit must be set in the
// key's state too.
TEST(KeyDecoder, ModifierReachesTheShiftState)
{
    KeyDecoder decoder(TEXT_INPUT_OPTIONS);
    const std::vector<KeyEntry> keys = decode(decoder, ESC + "[1;5C");
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_TRUE(keys[0].shift_state & SHIFT_CTRL);
}

TEST(KeyDecoder, EscapeWaitsForTheTimeout)
{
    KeyDecoder decoder;
    EXPECT_TRUE(decode(decoder, "\x1b").empty());
    EXPECT_TRUE(decoder.pending());
    EXPECT_EQ(decoder.pending_timeout_ms(), ESCAPE_TIMEOUT_MS);
    // The rest of the sequence in the next read makes it one key.
    const std::vector<KeyEntry> keys = decode(decoder, "[B");
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].code, 0x5000);
    EXPECT_FALSE(decoder.pending());
}

// A string is given up only after STRING_TIMEOUT_MS, as a reply may arrive in pieces. Cut off too
// soon, the rest of it would be read as typed keys.
TEST(KeyDecoder, UnfinishedReplyWaitsLongerThanAnEscape)
{
    KeyDecoder decoder;
    decode(decoder, "\x1b_Gi=31");
    EXPECT_TRUE(decoder.pending());
    EXPECT_GT(decoder.pending_timeout_ms(), ESCAPE_TIMEOUT_MS);
    std::vector<KeyEntry> keys;
    // The unfinished string is dropped whole, unlike an unfinished ESC [ which turns into the keys
    // typed.
    decoder.finish(keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_FALSE(decoder.pending());
}

// The reports build on each other in one decoder, so the order of the calls matters: each
// expectation depends on the modifiers that went down and up before it.
TEST(KeyDecoder, ReleaseReportsTellWhichModifiersAreHeld)
{
    KeyDecoder decoder;
    EXPECT_FALSE(decoder.knows_held_modifiers());
    // Without an event after the modifiers a report counts as a press.
    decode(decoder, "\x1b[57441;2u"); // left Shift down
    // The right arrow goes down and up while Shift is held; its release must not be taken for that
    // of a modifier.
    decode(decoder, "\x1b[1;2C\x1b[1;2:3C");
    decode(decoder, "\x1b[57441;1:3u"); // and up
    EXPECT_TRUE(decoder.knows_held_modifiers());
    EXPECT_EQ(decoder.held_modifiers(), 0);
    decode(decoder, "\x1b[57447;2u"); // right Shift down
    EXPECT_EQ(decoder.held_modifiers(), SHIFT_RIGHT);
    // Parameter 2 says that some Shift is down, not which one, so an ordinary key must not add
    // SHIFT_LEFT to the right Shift already known.
    decode(decoder, "\x1b[99;2u");
    EXPECT_EQ(decoder.held_modifiers(), SHIFT_RIGHT);
    // Parameter 6 is 1 + 1 + 4, Shift and Ctrl together; the Shift held before must stay.
    decode(decoder, "\x1b[57442;6u"); // and Ctrl
    EXPECT_EQ(decoder.held_modifiers(), SHIFT_RIGHT | SHIFT_CTRL);
}

// Nothing is checked inside the loop: a failure there shows as a crash, a hang or a sanitizer's
// report.
TEST(KeyDecoder, AnyBytesNeverBreakIt)
{
    // Every byte value in every state, including through long sequences,
    // with the options of either host.
    for (const KeyDecoderOptions& options : {KeyDecoderOptions{}, TEXT_INPUT_OPTIONS}) {
        KeyDecoder decoder(options);
        std::vector<KeyEntry> keys;
        // A fixed start gives the same bytes on every run, so a failure can be repeated.
        std::uint32_t seed = 12345;
        for (int i = 0; i < 200000; ++i) {
            // Unsigned arithmetic wraps around at 32 bits by definition, which this generator
            // relies on.
            seed = seed * 1103515245u + 12345u;
            const int pick = (seed >> 16) % 8;
            // Three of the eight picks are ESC, [ and ;, so that sequences begin and grow far more
            // often than with evenly spread bytes. The other five take the top eight bits of seed,
            // which can be any byte value.
            const std::uint8_t byte = pick == 0   ? 0x1B
                                      : pick == 1 ? '['
                                      : pick == 2 ? ';'
                                                  : static_cast<std::uint8_t>(seed >> 24);
            decoder.feed(byte, keys);
            // Keeps the list small over 200000 bytes; the keys themselves are not looked at.
            if (keys.size() > 1000)
                keys.clear();
        }
        // The bytes may stop in the middle of a sequence, and finish() must bring the decoder back
        // to rest from there.
        decoder.finish(keys);
        EXPECT_FALSE(decoder.pending());
    }
}

} // namespace
} // namespace tarvell

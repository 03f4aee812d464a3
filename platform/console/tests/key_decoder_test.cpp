/*
 * Checks the key decoder by feeding it terminal bytes and comparing the key codes that come out.
 * The table cases go through decode, which gives each case a fresh decoder, feeds it byte by byte
 * and then calls finish, so a key still held back at the end of the input counts too. The two
 * tests at the end drive a decoder by hand, because decode joins the results and so hides which
 * byte produced a key and what shift state came with it.
 */
#include "key_decoder.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace tarvell {
namespace {

std::vector<KeyCode> decode(const std::string& bytes)
{
    KeyDecoder decoder;
    std::vector<KeyCode> codes;
    auto take = [&](const DecodedKeys& keys) {
        // Only the first count entries are keys; a byte inside a sequence gives a count of 0.
        for (int i = 0; i < keys.count; ++i)
            codes.push_back(keys.keys[i].code);
    };
    for (char c : bytes)
        take(decoder.feed(static_cast<std::uint8_t>(c)));
    // A lone ESC gives nothing when fed, since a sequence may follow, so its 0x011B comes out only
    // here. Without this call the LoneEsc case would end with no keys.
    take(decoder.finish());
    return codes;
}

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::vector<KeyCode> keys;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DecodeCase. A failure then shows the case's name instead of a dump of its contents.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class KeyDecoderCases : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(KeyDecoderCases, GivesTheKeysOfTheBytes)
{
    const DecodeCase& c = GetParam();
    EXPECT_EQ(decode(c.bytes), c.keys);
}

// A std::string rather than a literal, so that ESC + "[A" joins the two; two literals cannot be
// added.
const std::string ESC = "\x1b";

// A code holds the scan code in its high byte and the character in its low one: 'a' is 0x1E61,
// scan code 0x1E with 0x61, while an arrow has character 0. An LF directly after a CR adds no key,
// but in "\rx\n" the x between them makes it count again. An unfinished ESC "[" comes out as two
// typed keys, whereas an unknown or overlong sequence vanishes whole and the "b" behind it still
// arrives. The names become test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Bytes, KeyDecoderCases,
    ::testing::Values(
        DecodeCase{"Letters", "aA1", {0x1E61, 0x1E41, 0x0231}},
        DecodeCase{"CarriageReturn", "\r", {0x1C0D}},
        DecodeCase{"LineFeed", "\n", {0x1C0D}},
        DecodeCase{"CrLfIsOneEnter", "\r\n", {0x1C0D}},
        DecodeCase{"TwoCrAreTwoEnters", "\r\r", {0x1C0D, 0x1C0D}},
        DecodeCase{"LfCrAreTwoEnters", "\n\r", {0x1C0D, 0x1C0D}},
        DecodeCase{"LfAfterOtherByteCounts", "\rx\n", {0x1C0D, 0x2D78, 0x1C0D}},
        DecodeCase{"TwoLfAreTwoEnters", "\n\n", {0x1C0D, 0x1C0D}},
        DecodeCase{"DelIsBackspace", "\x7f", {0x0E08}},
        DecodeCase{"BsIsBackspace", "\b", {0x0E08}},
        DecodeCase{"Tab", "\t", {0x0F09}},
        DecodeCase{"CtrlA", "\x01", {0x1E01}},
        DecodeCase{"HighByteHasNoScanCode", "\xc3", {0x00C3}},
        DecodeCase{"Up", ESC + "[A", {0x4800}},
        DecodeCase{"Down", ESC + "[B", {0x5000}},
        DecodeCase{"Right", ESC + "[C", {0x4D00}},
        DecodeCase{"Left", ESC + "[D", {0x4B00}},
        DecodeCase{"ApplicationModeUp", ESC + "OA", {0x4800}},
        DecodeCase{"Home", ESC + "[H", {0x4700}},
        DecodeCase{"EndTilde", ESC + "[4~", {0x4F00}},
        DecodeCase{"Delete", ESC + "[3~", {0x5300}},
        DecodeCase{"PageUp", ESC + "[5~", {0x4900}},
        DecodeCase{"F1", ESC + "OP", {0x3B00}},
        DecodeCase{"F4", ESC + "OS", {0x3E00}},
        DecodeCase{"F5", ESC + "[15~", {0x3F00}},
        DecodeCase{"F10", ESC + "[21~", {0x4400}},
        DecodeCase{"LinuxConsoleF1", ESC + "[[A", {0x3B00}},
        DecodeCase{"CtrlRight", ESC + "[1;5C", {0x7400}},
        DecodeCase{"ShiftF1", ESC + "[1;2P", {0x5400}},
        DecodeCase{"ShiftTab", ESC + "[Z", {0x0F00}},
        DecodeCase{"KeypadEnter", ESC + "OM", {0x1C0D}},
        DecodeCase{"LoneEsc", ESC, {0x011B}},
        DecodeCase{"EscThenLetter", ESC + "x", {0x011B, 0x2D78}},
        DecodeCase{"TwoEsc", ESC + ESC, {0x011B, 0x011B}},
        DecodeCase{"EscThenBracketTypedByHand", ESC + "[", {0x011B, 0x1A5B}},
        DecodeCase{"UnknownSequenceDropped", ESC + "[24~b", {0x3062}},
        DecodeCase{"MouseReportDropped", ESC + "[<0;10;5Mb", {0x3062}},
        DecodeCase{"OverlongSequenceDropped", ESC + "[" + std::string(200, '1') + "Ab", {0x3062}},
        DecodeCase{"OverlongUnfinishedSequenceDropped", ESC + "[" + std::string(200, ';'), {}},
        DecodeCase{"ControlByteEndsSequence", ESC + "[1\r", {0x1C0D}},
        DecodeCase{"EscRestartsSequence", ESC + "[1" + ESC + "[B", {0x5000}}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST(KeyDecoder, KeyComesOnlyWithTheLastByteOfItsSequence)
{
    KeyDecoder decoder;
    // ESC may be the key itself or the start of a sequence, so the decoder has to hold it back.
    EXPECT_EQ(decoder.feed(0x1B).count, 0);
    EXPECT_TRUE(decoder.in_sequence());
    EXPECT_EQ(decoder.feed('[').count, 0);
    const DecodedKeys keys = decoder.feed('A');
    // ASSERT rather than EXPECT, so that keys[0] is not looked at when no key came.
    ASSERT_EQ(keys.count, 1);
    EXPECT_EQ(keys.keys[0].code, 0x4800);
    EXPECT_FALSE(decoder.in_sequence());
    EXPECT_EQ(decoder.finish().count, 0);
}

TEST(KeyDecoder, ModifierReachesTheShiftState)
{
    KeyDecoder decoder;
    DecodedKeys keys;
    // Each feed overwrites keys, so what is checked below is the result of the final 'C' alone.
    for (char c : ESC + "[1;5C")
        keys = decoder.feed(static_cast<std::uint8_t>(c));
    ASSERT_EQ(keys.count, 1);
    EXPECT_TRUE(keys.keys[0].shift_state & SHIFT_CTRL);
}

} // namespace
} // namespace tarvell

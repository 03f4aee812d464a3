#include "platform/window_title.hpp"

#include "platform/utf8_decoder.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace tarvell {
namespace {

struct TitleCase {
    const char* name;
    const char* program;
    const char* document;
    bool ended;
    std::string expected;
};

class WindowTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(WindowTitle, NamesTheProgramAndItsFile)
{
    const TitleCase& c = GetParam();
    EXPECT_EQ(window_title(c.program, c.document, c.ended), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowTitle,
    // clang-format off
    ::testing::Values(
        TitleCase{"program_and_file", "vendrall", "COURSE.DAT", false, "vendrall - COURSE.DAT"},
        TitleCase{"no_file", "courseutil", "", false, "courseutil"},
        TitleCase{"null_names", nullptr, nullptr, false, "tarvell"},
        TitleCase{"ended", "courseutil", "", true, "courseutil - ended: press a key or close the window"},
        TitleCase{"utf8_kept", "vendrall", "gr\xC3\xBCn.dat", false, "vendrall - gr\xC3\xBCn.dat"},
        TitleCase{"latin1_byte_made_utf8", "vendrall", "gr\xFCn.dat", false, "vendrall - gr\xC3\xBCn.dat"},
        TitleCase{"truncated_utf8_made_latin1", "vendrall", "a\xC3", false, "vendrall - a\xC3\x83"},
        TitleCase{"overlong_utf8_made_latin1", "vendrall", "\xE0\x80\xAF", false,
                  "vendrall - \xC3\xA0?\xC2\xAF"},
        TitleCase{"surrogate_made_latin1", "vendrall", "\xED\xA0\x80", false,
                  "vendrall - \xC3\xAD\xC2\xA0?"},
        TitleCase{"past_unicode_made_latin1", "vendrall", "\xF4\x90\x80\x80", false,
                  "vendrall - \xC3\xB4???"},
        TitleCase{"three_and_four_byte_utf8_kept", "vendrall", "\xE2\x82\xAC\xF0\x9F\x98\x80", false,
                  "vendrall - \xE2\x82\xAC\xF0\x9F\x98\x80"},
        TitleCase{"control_characters", "vendrall", "a\nb\x1B", false, "vendrall - a?b?"},
        TitleCase{"delete", "vendrall", "a\x7F" "b", false, "vendrall - a?b"},
        TitleCase{"c1_in_utf8", "vendrall", "a\xC2\x80" "b\xC2\x9B" "c\xC2\x9F", false, "vendrall - a?b?c?"},
        TitleCase{"c1_as_latin1_bytes", "vendrall", "a\x80" "b\x9B" "c\x9F", false, "vendrall - a?b?c?"},
        TitleCase{"first_after_c1_kept", "vendrall", "\xC2\xA0\xA0", false, "vendrall - \xC2\xA0\xC2\xA0"},
        TitleCase{"c1_in_program_name", "vendrall\xC2\x85", nullptr, false, "vendrall?"}),
    // clang-format on
    [](const ::testing::TestParamInfo<TitleCase>& test) { return std::string(test.param.name); });

struct HoleTitleCase {
    const char* name;
    const char* document;
    std::int16_t hole;
    std::int16_t holes;
    bool ended;
    std::string expected;
    bool unsaved = false;
};

class WindowTitleWithHole : public ::testing::TestWithParam<HoleTitleCase> {};

TEST_P(WindowTitleWithHole, NamesTheHoleAfterTheFile)
{
    const HoleTitleCase& c = GetParam();
    EXPECT_EQ(window_title("vendrall", c.document, c.hole, c.holes, c.ended, c.unsaved), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowTitleWithHole,
    // clang-format off
    ::testing::Values(
        HoleTitleCase{"file_and_hole", "demo.dat", 3, 18, false, "vendrall - demo.dat - hole 3/18"},
        HoleTitleCase{"no_file_yet", "", 1, 1, false, "vendrall - hole 1/1"},
        HoleTitleCase{"no_holes", "demo.dat", 0, 0, false, "vendrall - demo.dat"},
        HoleTitleCase{"escaped_file_then_hole", "a" "b", 2, 2, false, "vendrall - a?b - hole 2/2"},
        HoleTitleCase{"ended", "demo.dat", 1, 2, true,
                      "vendrall - demo.dat - hole 1/2 - ended: press a key or close the window"},
        HoleTitleCase{"unsaved", "demo.dat", 3, 18, false, "vendrall - demo.dat* - hole 3/18", true},
        HoleTitleCase{"unsaved_without_file", "", 1, 1, false, "vendrall* - hole 1/1", true},
        HoleTitleCase{"unsaved_and_ended", "demo.dat", 1, 2, true,
                      "vendrall - demo.dat* - hole 1/2 - ended: press a key or close the window", true}),
    // clang-format on
    [](const ::testing::TestParamInfo<HoleTitleCase>& test) { return std::string(test.param.name); });

TEST(WindowTitleLength, LongNamesAreCut)
{
    const std::string name(5000, 'x');
    EXPECT_LT(window_title("vendrall", name.c_str(), false).size(), 300u);
}

// Whatever the bytes of a name, the title is valid UTF-8 without a control
// character: every byte value, alone and after each lead byte.
TEST(WindowTitleBytes, EveryNameGivesValidUtf8WithoutControls)
{
    for (int first = 1; first < 256; ++first) {
        for (const int second : {0x00, 0x41, 0x80, 0x9B, 0xA0, 0xBF, 0xC2}) {
            const char name[] = {static_cast<char>(first), static_cast<char>(second), '\0'};
            const std::string title = window_title("v", name, false);
            SCOPED_TRACE(testing::Message() << std::hex << first << " " << second);
            std::size_t at = 0;
            while (at < title.size()) {
                const std::size_t length = decode_utf8(std::string_view(title).substr(at)).length;
                ASSERT_GT(length, 0u) << "not UTF-8 at byte " << at;
                const auto lead = static_cast<unsigned char>(title[at]);
                EXPECT_FALSE(lead < 0x20 || lead == 0x7F) << "C0 or DEL";
                EXPECT_FALSE(lead == 0xC2 && static_cast<unsigned char>(title[at + 1]) < 0xA0) << "C1";
                at += length;
            }
        }
    }
}

} // namespace
} // namespace tarvell

/*
 * Checks the text window_title builds from a program name, a document name and a flag for an ended
 * program. A table of cases compares the whole title byte for byte, and a separate test bounds the
 * length for a very long name.
 */
#include "window_title.hpp"

#include <gtest/gtest.h>

namespace tarvell {
namespace {

struct TitleCase {
    // Becomes the suffix of the test's name, so googletest needs it unique in the table and free
    // of spaces and punctuation.
    const char* name;
    const char* program;
    const char* document;
    bool ended;
    // A document name that is not valid UTF-8 is expected to be read byte by byte as Latin-1: a
    // lone FC becomes C3 BC, while the valid pair C3 BC stays.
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
    ::testing::Values(
        TitleCase{"program_and_file", "vendrall", "COURSE.DAT", false, "vendrall - COURSE.DAT"},
        TitleCase{"no_file", "courseutil", "", false, "courseutil"},
        TitleCase{"null_names", nullptr, nullptr, false, "tarvell"},
        TitleCase{"ended", "courseutil", "", true, "courseutil - ended: press a key or close the window"},
        TitleCase{"utf8_kept", "vendrall", "gr\xC3\xBCn.dat", false, "vendrall - gr\xC3\xBCn.dat"},
        TitleCase{"latin1_byte_made_utf8", "vendrall", "gr\xFCn.dat", false, "vendrall - gr\xC3\xBCn.dat"},
        TitleCase{"truncated_utf8_made_latin1", "vendrall", "a\xC3", false, "vendrall - a\xC3\x83"},
        TitleCase{"overlong_utf8_made_latin1", "vendrall", "\xE0\x80\xAF", false,
                  "vendrall - \xC3\xA0\xC2\x80\xC2\xAF"},
        TitleCase{"surrogate_made_latin1", "vendrall", "\xED\xA0\x80", false,
                  "vendrall - \xC3\xAD\xC2\xA0\xC2\x80"},
        TitleCase{"past_unicode_made_latin1", "vendrall", "\xF4\x90\x80\x80", false,
                  "vendrall - \xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},
        TitleCase{"three_and_four_byte_utf8_kept", "vendrall", "\xE2\x82\xAC\xF0\x9F\x98\x80", false,
                  "vendrall - \xE2\x82\xAC\xF0\x9F\x98\x80"},
        TitleCase{"control_characters", "vendrall", "a\nb\x1B", false, "vendrall - a?b?"}),
    [](const ::testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.name); });

TEST(WindowTitleLength, LongNamesAreCut)
{
    const std::string name(5000, 'x');
    // Holds only an upper bound in bytes, so the exact cut may move below 300.
    EXPECT_LT(window_title("vendrall", name.c_str(), false).size(), 300u);
}

} // namespace
} // namespace tarvell

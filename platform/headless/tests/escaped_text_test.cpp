#include "platform/text/escaped_text.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace tarvell {
namespace {

struct EscapeCase {
    const char* name;
    // A std::string can hold a zero byte, which the row "every_c0_edge" needs; it gives its length
    // of 4 for that reason.
    std::string text;
    std::string shown;
};

// GoogleTest finds this by argument-dependent lookup and names a failing row with it.
void PrintTo(const EscapeCase& c, std::ostream* out)
{
    *out << c.name;
}

class EscapedText : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapedText, ShowsControlsAndBrokenBytesAsEscapes)
{
    const EscapeCase& c = GetParam();
    EXPECT_EQ(escaped_text(c.text), c.shown);
    // What is shown is shown again as it is: a message may be escaped where
    // it is made and where it is written.
    EXPECT_EQ(escaped_text(c.shown), c.shown);
    // The fixed-buffer form writes the same when the room is the largest
    // growth.
    char buffer[64 * ESCAPED_BYTE_MAX_BYTES + 1];
    ASSERT_LE(c.text.size(), 64u);
    EXPECT_EQ(escape_text_into(c.text, buffer, c.text.size() * ESCAPED_BYTE_MAX_BYTES + 1), c.shown);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, EscapedText,
    ::testing::Values(
        EscapeCase{"plain", "COURSE1.DAT", "COURSE1.DAT"},
        EscapeCase{"empty", "", ""},
        EscapeCase{"title_sequence", "\x1b]0;owned\x07", "\\x1B]0;owned\\x07"},
        EscapeCase{"every_c0_edge", std::string("\x00\x1f\n\t", 4), "\\x00\\x1F\\x0A\\x09"},
        EscapeCase{"delete", "a\x7f", "a\\x7F"},
        EscapeCase{"raw_c1", "\x80\x9b\x9f", "\\x80\\x9B\\x9F"},
        EscapeCase{"c1_in_utf8", "\xc2\x80\xc2\x9b\xc2\x9f", "\\xC2\\x80\\xC2\\x9B\\xC2\\x9F"},
        EscapeCase{"first_after_c1_kept", "\xc2\xa0\xc2\xbf", "\xc2\xa0\xc2\xbf"},
        EscapeCase{"utf8_kept", "gr\xc3\xbcn \xe2\x82\xac \xf0\x9f\x98\x80", "gr\xc3\xbcn \xe2\x82\xac \xf0\x9f\x98\x80"},
        EscapeCase{"latin1_byte", "gr\xfcn", "gr\\xFCn"},
        EscapeCase{"cut_sequence", "a\xe2\x82", "a\\xE2\\x82"},
        EscapeCase{"overlong", "\xc0\xaf\xe0\x80\xaf", "\\xC0\\xAF\\xE0\\x80\\xAF"},
        EscapeCase{"surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80"},
        EscapeCase{"past_unicode", "\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        EscapeCase{"backslash_kept", "a\\x1Bb", "a\\x1Bb"}),
    // clang-format on
    [](const ::testing::TestParamInfo<EscapeCase>& test) { return std::string(test.param.name); });

TEST(EscapeTextInto, StopsBeforeAPieceThatDoesNotFit)
{
    char buffer[8];
    EXPECT_STREQ(escape_text_into("abcdefghij", buffer, sizeof buffer), "abcdefg");
    // An escape or a character is written whole or not at all.
    EXPECT_STREQ(escape_text_into("abcde\x1b", buffer, sizeof buffer), "abcde");
    EXPECT_STREQ(escape_text_into("abcdef\xc3\xbc", buffer, sizeof buffer), "abcdef");
    EXPECT_STREQ(escape_text_into("a\x1b", buffer, 1), "");
    EXPECT_STREQ(escape_text_into("a", nullptr, 0), "");
}

TEST(QuotedText, QuotesAndCutsAfterTheEscapes)
{
    EXPECT_EQ(quoted_text("a\x1b"), "\"a\\x1B\"");
    EXPECT_EQ(quoted_text(std::string(5000, 'x')).size(), 5002u) << "no cut unless asked";
    // The limit counts bytes of the input; the quotes and the dots come on top.
    EXPECT_EQ(quoted_text("abcdef", 3), "\"abc...\"");
    // A cut through a character leaves its first bytes, escaped.
    EXPECT_EQ(quoted_text("a\xc3\xbc", 2), "\"a\\xC3...\"");
}

} // namespace
} // namespace tarvell

#include "platform/text/utf8_decoder.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace tarvell {
namespace {

TEST(Utf8Decoder, TakesOnlyWellFormedSequences)
{
    struct Case {
        std::string_view bytes;
        char32_t code_point;
        std::size_t length;
        bool cut_short;
    };
    // clang-format off
    const Case cases[] = {
        {"", 0, 0, false},
        {"a\xc3", 'a', 1, false},
        {"\xc3\xbc!", 0xFC, 2, false},
        {"\xc2\x80", 0x80, 2, false},
        {"\xe2\x82\xac", 0x20AC, 3, false},
        {"\xf0\x9f\x98\x80", 0x1F600, 4, false},
        {"\xf4\x8f\xbf\xbf", 0x10FFFF, 4, false},
        // Cut by the end of the text: more bytes could still complete it.
        {"\xc3", 0, 0, true},
        {"\xe2\x82", 0, 0, true},
        {"\xf0\x9f\x98", 0, 0, true},
        // Never a character, whatever follows.
        {"\xbc", 0, 0, false},             // a continuation byte alone
        {"\xc0\xaf", 0, 0, false},         // overlong "/"
        {"\xc1", 0, 0, false},             // lead of overlong forms only
        {"\xe0\x80\xaf", 0, 0, false},     // overlong, three bytes
        {"\xe0\x9f", 0, 0, false},         // overlong, cut
        {"\xed\xa0\x80", 0, 0, false},     // surrogate U+D800
        {"\xf0\x8f\xbf\xbf", 0, 0, false}, // overlong, four bytes
        {"\xf4\x90\x80\x80", 0, 0, false}, // past U+10FFFF
        {"\xf5\x80\x80\x80", 0, 0, false},
        {"\xff", 0, 0, false},
        {"\xc3" "a", 0, 0, false},         // a lead byte and no continuation
        {"\xe2\x82" "a", 0, 0, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        const Utf8Character found = decode_utf8(c.bytes);
        SCOPED_TRACE(testing::Message() << "bytes of length " << c.bytes.size() << ", first "
                                        << (c.bytes.empty() ? 0 : static_cast<unsigned char>(c.bytes[0])));
        EXPECT_EQ(found.length, c.length);
        EXPECT_EQ(found.code_point, c.code_point);
        EXPECT_EQ(found.cut_short, c.cut_short);
    }
}

} // namespace
} // namespace tarvell

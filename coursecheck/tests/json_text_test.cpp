// Names from outside as JSON strings: valid JSON, safe on a terminal, and
// the exact bytes back from the hex.

#include "coursecheck/json_text.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

namespace tarvell {
namespace {

// Runs write on a memory stream and returns what it wrote. The stream is closed before bytes and
// length are used, since only a flush or close sets them.
std::string written(const std::function<void(std::FILE*)>& write)
{
    char* bytes = nullptr;
    std::size_t length = 0;
    std::FILE* out = open_memstream(&bytes, &length);
    write(out);
    std::fclose(out);
    std::string text(bytes, length);
    std::free(bytes);
    return text;
}

// json is the whole expected output, including the enclosing quotes. text is a std::string so that
// it can hold a zero byte, given with an explicit length.
struct JsonStringCase {
    const char* name;
    std::string text;
    std::string json;
};

std::ostream& operator<<(std::ostream& out, const JsonStringCase& c)
{
    return out << c.name;
}

// clang-format off
const JsonStringCase JSON_STRINGS[] = {
    {"Plain", "demo.dat", "\"demo.dat\""},
    {"Empty", "", "\"\""},
    {"QuoteAndBackslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
    {"C0Controls", std::string("\x00\x01\n\x1b]0;x\a", 9), "\"\\u0000\\u0001\\u000a\\u001b]0;x\\u0007\""},
    {"Delete", "a\x7f", "\"a\\u007f\""},
    {"C1AsUtf8", "\xc2\x85\xc2\x9f", "\"\\u0085\\u009f\""},
    {"RawC1Byte", "\x9b" "2J", "\"\\ufffd2J\""},
    {"Utf8Kept", "gr\xc3\xbcn \xe2\x82\xac \xf0\x9f\x8f\x8c", "\"gr\xc3\xbcn \xe2\x82\xac \xf0\x9f\x8f\x8c\""},
    {"LatinOneByte", "gr\xfcn", "\"gr\\ufffdn\""},
    {"CutSequence", "a\xe2\x82", "\"a\\ufffd\\ufffd\""},
    {"Overlong", "\xc0\xaf", "\"\\ufffd\\ufffd\""},
    {"Surrogate", "\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
};
// clang-format on

class JsonString : public ::testing::TestWithParam<JsonStringCase> {};

TEST_P(JsonString, IsEscaped)
{
    const JsonStringCase& c = GetParam();
    EXPECT_EQ(written([&](std::FILE* out) { write_json_string(out, c.text); }), c.json);
}

INSTANTIATE_TEST_SUITE_P(Names, JsonString, ::testing::ValuesIn(JSON_STRINGS),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(JsonHex, EveryByteTwoDigits)
{
    // The length 4 keeps the leading zero byte, which would otherwise end the string at once. The
    // literal is split before A because A is a hex digit and would be read as part of \xff.
    EXPECT_EQ(written([](std::FILE* out) {
                  write_json_hex(out, std::string("\x00\x1b\xff"
                                                  "A",
                                                  4));
              }),
              "\"001bff41\"");
}

} // namespace
} // namespace tarvell

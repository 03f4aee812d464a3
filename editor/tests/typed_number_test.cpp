/*
 * Runs typed_number over a table of lines, one test per row, checking both the result and what is
 * left in value.
 */
#include "editor/typed_number.hpp"

#include <gtest/gtest.h>

#include <ostream>

namespace tarvell {
namespace {

struct NumberCase {
    const char* line;
    std::int16_t fits;
    std::int16_t value;
};

void PrintTo(const NumberCase& c, std::ostream* out)
{
    *out << '"' << c.line << '"';
}

class TypedNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(TypedNumber, ReadsTheLeadingNumber)
{
    // A start value that no fitting row expects, so the rows that do not fit show that value was
    // left alone.
    std::int16_t value = -99;
    EXPECT_EQ(typed_number(GetParam().line, value), GetParam().fits) << '"' << GetParam().line << '"';
    EXPECT_EQ(value, GetParam().value);
}

// 65539 is 65536 + 3, so a conversion that merely wrapped to 16 bits would give 3 and fail that
// row.
INSTANTIATE_TEST_SUITE_P(Lines, TypedNumber,
                         ::testing::Values(NumberCase{"7", 1, 7}, NumberCase{" \t 12abc", 1, 12}, NumberCase{"", 1, 0},
                                           NumberCase{"abc", 1, 0}, NumberCase{"-", 1, 0}, NumberCase{"+3", 1, 3},
                                           NumberCase{"- 3", 1, 0}, NumberCase{"007", 1, 7},
                                           NumberCase{"32767", 1, 32767}, NumberCase{"-32768", 1, -32768},
                                           NumberCase{"32768", 0, -99}, NumberCase{"-32769", 0, -99},
                                           NumberCase{"65539", 0, -99},
                                           NumberCase{"123456789012345678901234567890", 0, -99}));

} // namespace
} // namespace tarvell

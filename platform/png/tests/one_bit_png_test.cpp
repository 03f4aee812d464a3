// The encoder at each compression gives back, decoded by libpng, exactly
// the pixels it was given: widths that end inside a byte, lines given
// twice or more (the same line again, as the 4:3 shape repeats them),
// pictures larger than one compressed chunk and than one run of the fast
// encoder's deflate stream; and a write that fails fails the encoding.

#include "platform/png/one_bit_png.hpp"

#include "platform/testing/png_pixels_reader.hpp"
#include "platform/testing/scratch_directory.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace tarvell {
namespace {

using testing::ScratchDirectory;

struct Shape {
    const char* name;
    int width_px;
    int height_px;
    int distinct_lines; // line y is distinct line y % distinct_lines ...
    int repeat;         // ... each given this many times in a row
};

void PrintTo(const Shape& s, std::ostream* os)
{
    *os << s.name;
}

// Bytes that do not repeat in any short pattern: deflate finds little in them.
std::uint8_t noise(std::size_t i)
{
    std::uint32_t x = static_cast<std::uint32_t>(i) * 2654435761u;
    x ^= x >> 15;
    return static_cast<std::uint8_t>(x * 2246822519u >> 24);
}

struct Picture {
    std::vector<std::vector<std::uint8_t>> distinct;
    OneBitPicture picture;

    Picture(const Shape& s, PngCompression compression)
    {
        const std::size_t line_bytes = static_cast<std::size_t>((s.width_px + 7) / 8);
        for (int k = 0; k < s.distinct_lines; ++k) {
            std::vector<std::uint8_t> line(line_bytes);
            for (std::size_t i = 0; i < line_bytes; ++i)
                // Blank, noisy and half-lit lines, so that the filter sees
                // every kind of difference from the line above.
                line[i] = k % 3 == 0 ? 0 : k % 3 == 1 ? noise(i + line_bytes * static_cast<std::size_t>(k)) : 0xF0;
            distinct.push_back(line);
        }
        picture.width_px = s.width_px;
        picture.height_px = s.height_px;
        picture.compression = compression;
        for (int y = 0; y < s.height_px; ++y)
            picture.lines.push_back(distinct[static_cast<std::size_t>(y / s.repeat % s.distinct_lines)].data());
    }

    bool lit(int x, int y) const
    {
        return (picture.lines[static_cast<std::size_t>(y)][x / 8] & (0x80 >> (x % 8))) != 0;
    }
};

class Encoding : public ::testing::TestWithParam<std::tuple<Shape, PngCompression>> {};

TEST_P(Encoding, DecodesToTheSamePixels)
{
    const auto& [shape, compression] = GetParam();
    const Picture source(shape, compression);
    std::vector<std::uint8_t> png;
    std::string error;
    ASSERT_TRUE(encode_one_bit_png(source.picture, png, error)) << error;

    ScratchDirectory scratch;
    ScratchDirectory::write_file("p.png", png);
    testing::PngPixels decoded;
    ASSERT_TRUE(testing::read_png_pixels("p.png", decoded, error)) << error;
    ASSERT_EQ(decoded.width_px, shape.width_px);
    ASSERT_EQ(decoded.height_px, shape.height_px);
    int wrong = 0;
    for (int y = 0; y < shape.height_px; ++y)
        for (int x = 0; x < shape.width_px; ++x)
            wrong += decoded.at(x, y) != source.lit(x, y) ? 1 : 0;
    EXPECT_EQ(wrong, 0);

    // Written to a stream, the same bytes.
    std::FILE* file = std::fopen("q.png", "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(write_one_bit_png(source.picture, file, error)) << error;
    ASSERT_EQ(std::fclose(file), 0);
    EXPECT_EQ(ScratchDirectory::read_file("q.png"), png);
}

std::string case_name(const ::testing::TestParamInfo<std::tuple<Shape, PngCompression>>& info)
{
    const char* const compressions[] = {"Standard", "Fast", "Smallest"};
    return std::string(std::get<0>(info.param).name) + "_" + compressions[static_cast<int>(std::get<1>(info.param))];
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Pictures, Encoding,
    ::testing::Combine(
        ::testing::Values(
            Shape{"OnePixel", 1, 1, 1, 1},
            Shape{"WidthEndingInsideAByte", 13, 7, 7, 1},
            Shape{"FirstLineGivenAgain", 64, 9, 3, 3},
            // 3064 pixels a line as an 18-hole course; noise enough for
            // several compressed chunks and deflate runs.
            Shape{"LargerThanAChunk", 3064, 1400, 5, 2}),
        ::testing::Values(PngCompression::STANDARD, PngCompression::FAST, PngCompression::SMALLEST)),
    case_name);
// clang-format on

TEST(Encoding, AFailedWriteFailsAtEveryCompression)
{
    for (const PngCompression compression :
         {PngCompression::STANDARD, PngCompression::FAST, PngCompression::SMALLEST}) {
        const Picture source(Shape{"", 640, 200, 4, 2}, compression);
        std::FILE* full = std::fopen("/dev/full", "wb");
        ASSERT_NE(full, nullptr);
        std::string error;
        EXPECT_FALSE(write_one_bit_png(source.picture, full, error) && std::fflush(full) == 0);
        std::fclose(full);
    }
}

} // namespace
} // namespace tarvell

#include "platform/window/screen_image.hpp"

#include "platform/testing/screen_pixels.hpp"

#include <gtest/gtest.h>

namespace tarvell {
namespace {

bool lit(const ScreenImage& image, int x, int y)
{
    return image.pixels[static_cast<std::size_t>(y * SCREEN_WIDTH_PX + x)] == SCREEN_LIT_ARGB;
}

using testing::light;

TEST(ScreenImage, ShowsBothBanksInLineOrderWithTheLeftmostPixelInTheTopBit)
{
    FrameBuffer video;
    light(video, 0, 0);     // bank 0, first byte, top bit
    light(video, 7, 1);     // bank 1, first byte, low bit
    light(video, 639, 199); // the last shown byte of bank 1
    ScreenImage image;
    paint_screen_image({video, {}}, image);
    int lit_count = 0;
    for (std::uint32_t pixel : image.pixels) {
        EXPECT_TRUE(pixel == SCREEN_LIT_ARGB || pixel == SCREEN_DARK_ARGB);
        lit_count += pixel == SCREEN_LIT_ARGB;
    }
    EXPECT_EQ(lit_count, 3);
    EXPECT_TRUE(lit(image, 0, 0));
    EXPECT_TRUE(lit(image, 7, 1));
    EXPECT_TRUE(lit(image, 639, 199));
}

TEST(ScreenImage, BytesPastTheShownLinesAreNotShown)
{
    FrameBuffer video;
    video.bytes[VIDEO_BANK_OFFSET - 1] = 0xFF;
    video.bytes[VIDEO_MEMORY_BYTES - 1] = 0xFF;
    ScreenImage image;
    paint_screen_image({video, {}}, image);
    for (std::uint32_t pixel : image.pixels)
        ASSERT_EQ(pixel, SCREEN_DARK_ARGB);
}

TEST(ScreenImage, CursorInvertsItsCellInThePictureButNotInVideoMemory)
{
    FrameBuffer video;
    light(video, 8 * 3 + 2, 8 * 24 + 5); // a pixel inside cell (3, 24)
    const FrameBuffer before = video;
    ScreenImage image;
    paint_screen_image({video, {true, 3, 24}}, image);
    EXPECT_EQ(video.bytes, before.bytes);
    for (int y = 8 * 24; y < 200; ++y) {
        for (int x = 24; x < 32; ++x)
            EXPECT_EQ(lit(image, x, y), !(x == 26 && y == 197)) << x << "," << y;
    }
    EXPECT_FALSE(lit(image, 23, 199));
    EXPECT_FALSE(lit(image, 32, 199));
    EXPECT_FALSE(lit(image, 24, 191));
}

TEST(ScreenImage, CursorOffOrOffTheScreenDrawsNothing)
{
    const FrameBuffer video;
    const ConsoleCursor marks[] = {{false, 0, 0}, {true, 80, 0}, {true, 0, 25},
                                   {true, -1, 3}, {true, 5, -1}, {true, 32767, 32767}};
    for (const ConsoleCursor& mark : marks) {
        ScreenImage image;
        paint_screen_image({video, mark}, image);
        for (std::uint32_t pixel : image.pixels)
            ASSERT_EQ(pixel, SCREEN_DARK_ARGB) << mark.column << "," << mark.row;
    }
}

} // namespace
} // namespace tarvell

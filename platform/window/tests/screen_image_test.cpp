/*
 * Checks how video memory and a cursor become a picture of lit and dark pixels, and which
 * rectangle a paint reports as changed. The tests set bits in a FrameBuffer, paint it into a
 * ScreenImage and then look at single pixels or at the returned rectangle. That rectangle is
 * measured against what the image already held, so the tests of it paint the same image twice,
 * while the others start from a fresh one.
 */
#include "platform/window/screen_image.hpp"

#include "platform/testing/screen_pixels.hpp"

#include <gtest/gtest.h>

namespace tarvell {
namespace {

// Does no range check: x must be below SCREEN_WIDTH_PX and y below SCREEN_HEIGHT_PX.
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
    // The count proves that no other pixel is lit, which the three checks below cannot, and that
    // an empty cursor value draws no cell.
    EXPECT_EQ(lit_count, 3);
    EXPECT_TRUE(lit(image, 0, 0));
    EXPECT_TRUE(lit(image, 7, 1));
    EXPECT_TRUE(lit(image, 639, 199));
}

TEST(ScreenImage, BytesPastTheShownLinesAreNotShown)
{
    FrameBuffer video;
    // The last byte of each bank lies after the 100 lines of 80 bytes that the bank shows, so all
    // its bits must stay out of the picture.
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
    // Cell (3, 24) covers columns 24 to 31 and rows 192 to 199. Inverted, its one set pixel at
    // (26, 197) turns dark and the rest light up.
    for (int y = 8 * 24; y < 200; ++y) {
        for (int x = 24; x < 32; ++x)
            EXPECT_EQ(lit(image, x, y), !(x == 26 && y == 197)) << x << "," << y;
    }
    // The neighbours to the left, to the right and above stay dark; below row 199 there is no
    // picture.
    EXPECT_FALSE(lit(image, 23, 199));
    EXPECT_FALSE(lit(image, 32, 199));
    EXPECT_FALSE(lit(image, 24, 191));
}

TEST(ScreenImage, CursorOffOrOffTheScreenDrawsNothing)
{
    const FrameBuffer video;
    // Column 80 and row 25 are the first ones past the last cell, (79, 24).
    const ConsoleCursor marks[] = {{false, 0, 0}, {true, 80, 0}, {true, 0, 25},
                                   {true, -1, 3}, {true, 5, -1}, {true, 32767, 32767}};
    for (const ConsoleCursor& mark : marks) {
        ScreenImage image;
        paint_screen_image({video, mark}, image);
        for (std::uint32_t pixel : image.pixels)
            ASSERT_EQ(pixel, SCREEN_DARK_ARGB) << mark.column << "," << mark.row;
    }
}

// What a paint returns: the rectangle of the pixels it changed, so that the
// window sends only that part to its texture.
TEST(ScreenImage, PaintReturnsTheRectangleOfThePixelsItChanged)
{
    struct Case {
        const char* name;
        ConsoleCursor before;
        ConsoleCursor after;
        ImageArea changed;
    };
    // A moved cursor changes two cells, and the rectangle spans both: from (3, 4) to (4, 4) it
    // runs from x 24 up to 40, so it is 16 wide and 8 high.
    const Case cases[] = {
        {"nothing changed", {true, 3, 4}, {true, 3, 4}, {}},
        {"the cursor blinks on", {false, 3, 4}, {true, 3, 4}, {24, 32, 8, 8}},
        {"the cursor blinks off", {true, 79, 24}, {false, 79, 24}, {632, 192, 8, 8}},
        {"the cursor moves one cell on", {true, 3, 4}, {true, 4, 4}, {24, 32, 16, 8}},
        {"the cursor moves a row down", {true, 0, 0}, {true, 0, 1}, {0, 0, 8, 16}},
    };
    for (const Case& test : cases) {
        FrameBuffer video;
        // Lies outside the cursor cells of the table and is the same in both paints, so it must
        // not widen the rectangle.
        light(video, 100, 150);
        ScreenImage image;
        paint_screen_image({video, test.before}, image);
        const ImageArea changed = paint_screen_image({video, test.after}, image);
        EXPECT_EQ(changed.x_px, test.changed.x_px) << test.name;
        EXPECT_EQ(changed.y_px, test.changed.y_px) << test.name;
        EXPECT_EQ(changed.width_px, test.changed.width_px) << test.name;
        EXPECT_EQ(changed.height_px, test.changed.height_px) << test.name;
    }
}

TEST(ScreenImage, FirstPaintAndChangedVideoMemoryGiveTheirWholeExtent)
{
    FrameBuffer video;
    ScreenImage image;
    // Even blank video memory gives the whole picture here, because a fresh image has not been
    // painted yet.
    const ImageArea first = paint_screen_image({video, {}}, image);
    EXPECT_EQ(first.x_px, 0);
    EXPECT_EQ(first.y_px, 0);
    EXPECT_EQ(first.width_px, SCREEN_WIDTH_PX);
    EXPECT_EQ(first.height_px, SCREEN_HEIGHT_PX);
    light(video, 10, 199); // bank 1
    light(video, 639, 20); // bank 0
    const ImageArea changed = paint_screen_image({video, {}}, image);
    // The two pixels span columns 10 to 639 and rows 20 to 199, so 630 by 180. They lie in
    // different banks, so the extent has to be joined in screen lines and not in memory order.
    EXPECT_EQ(changed.x_px, 10);
    EXPECT_EQ(changed.y_px, 20);
    EXPECT_EQ(changed.width_px, 630);
    EXPECT_EQ(changed.height_px, 180);
}

} // namespace
} // namespace tarvell

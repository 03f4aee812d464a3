/*
 * Checks the single-pixel, box and clear calls on a one-bit-per-pixel screen against fixed
 * expected results. Each test builds its own screen, either a default one, which must start dark,
 * or one filled with a repeated byte, so no test depends on another. Results are judged by
 * counting lit pixels, by probing single pixels just inside and outside a shape, or by comparing
 * all bytes. The count covers only the visible picture, so the bank tails are checked separately.
 */
#include "screenlib/frame_buffer.hpp"

#include "screenlib/tests/screen_checks.hpp"
#include "platform/testing/screen_pixels.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace tarvell {
namespace {

using testing::filled_screen;
using testing::lit;
using testing::lit_count;
using testing::tails_hold;

TEST(PixelAddress, FollowsTheTwoBankLayout)
{
    struct Case {
        std::int16_t x, y;
        std::uint16_t offset;
        std::uint8_t mask;
    };
    // Odd rows start at 0x2000 and each bank packs its rows 80 bytes apart: (8, 2) is row 1 of the
    // even bank, byte 1, so 80 + 1 = 81. Bit 0x80 is the leftmost pixel of a byte.
    const Case cases[] = {
        {0, 0, 0x0000, 0x80}, {1, 1, 0x2000, 0x40}, {8, 2, 81, 0x80}, {639, 199, 0x3F3F, 0x01}, {7, 198, 0x1EF0, 0x01},
    };
    for (const Case& c : cases) {
        const PixelAddress address = pixel_address(c.x, c.y);
        EXPECT_EQ(address.offset, c.offset) << c.x << "," << c.y;
        EXPECT_EQ(address.mask, c.mask) << c.x << "," << c.y;
    }
}

TEST(ClearScreen, ClearsThePictureAndKeepsTheBankTails)
{
    // The fill is not zero, so a clear that ran on into the tails would show.
    FrameBuffer screen = filled_screen(0xA7);
    clear_screen(screen);
    EXPECT_EQ(lit_count(screen), 0);
    EXPECT_TRUE(tails_hold(screen, 0xA7));
}

TEST(PixelOps, SetToggleAndClearOnePixel)
{
    struct Case {
        PixelOp op;
        bool starts_lit;
        bool ends_lit;
    };
    // Any op other than set or toggle clears. The last case starts dark to tell clearing from
    // toggling.
    const Case cases[] = {
        {PIXEL_SET, false, true},    {PIXEL_SET, true, true},    {PIXEL_TOGGLE, false, true},
        {PIXEL_TOGGLE, true, false}, {PIXEL_CLEAR, true, false}, {3, true, false},
        {-1, true, false},           {0x7FFF, true, false},      {-1, false, false},
    };
    for (const Case& c : cases) {
        FrameBuffer screen = filled_screen(c.starts_lit ? 0xFF : 0x00);
        plot_pixel(screen, 100, 51, c.op);
        EXPECT_EQ(lit(screen, 100, 51), c.ends_lit) << "op " << c.op;
        // Its neighbours in the same byte are untouched.
        EXPECT_EQ(lit(screen, 101, 51), c.starts_lit) << "op " << c.op;
        EXPECT_EQ(lit(screen, 99, 51), c.starts_lit) << "op " << c.op;
    }
}

TEST(PixelOps, ReadPixelGivesTheMaskOfALitPixel)
{
    FrameBuffer screen;
    plot_pixel(screen, 16, 3, PIXEL_SET);
    plot_pixel(screen, 23, 3, PIXEL_SET);
    // The result is the pixel's bit within its byte, not 1, so callers must test for nonzero: x =
    // 16 gives 128 and x = 23 gives 1.
    EXPECT_EQ(read_pixel(screen, 16, 3), 128);
    EXPECT_EQ(read_pixel(screen, 23, 3), 1);
    EXPECT_EQ(read_pixel(screen, 17, 3), 0);
    plot_pixel(screen, 23, 3, PIXEL_TOGGLE);
    EXPECT_EQ(read_pixel(screen, 23, 3), 0);
}

TEST(FillBox, OnePixelBoxChangesOnePixel)
{
    FrameBuffer screen;
    fill_box(screen, 200, 100, 200, 100, PIXEL_SET);
    EXPECT_EQ(lit_count(screen), 1);
    EXPECT_TRUE(lit(screen, 200, 100));
}

TEST(FillBox, CursorCellInvertsAndRestores)
{
    FrameBuffer screen;
    for (int x = 0; x < SCREEN_WIDTH_PX; x += 3)
        fill_box(screen, static_cast<std::int16_t>(x), 0, static_cast<std::int16_t>(x), 199, PIXEL_SET);
    const FrameBuffer before = screen;
    const int lit_before = lit_count(screen);
    int lit_in_cell = 0;
    for (int y = 33; y <= 48; ++y)
        for (int x = 17; x <= 32; ++x)
            lit_in_cell += lit(screen, x, y) ? 1 : 0;

    fill_box(screen, 17, 33, 32, 48, PIXEL_TOGGLE);
    // Both corners are included, so the cell is 16 x 16 = 256 pixels. Columns 18, 21, 24, 27 and
    // 30 are lit, 80 pixels, which become 176.
    EXPECT_EQ(lit_count(screen), lit_before - lit_in_cell + (256 - lit_in_cell));
    EXPECT_FALSE(lit(screen, 16, 33));
    fill_box(screen, 17, 33, 32, 48, PIXEL_TOGGLE);
    EXPECT_EQ(screen.bytes, before.bytes);
}

TEST(DrawBox, EditorFrameLightsItsOutlineOnce)
{
    FrameBuffer screen;
    draw_box(screen, 0, 0, 481, 161, PIXEL_SET);
    // Two rows of 482 plus two sides of 160 between them: 964 + 320 = 1284.
    EXPECT_EQ(lit_count(screen), 1284);
    EXPECT_TRUE(lit(screen, 481, 161));
    EXPECT_TRUE(lit(screen, 0, 80));
    EXPECT_FALSE(lit(screen, 1, 1));
    EXPECT_FALSE(lit(screen, 482, 0));
}

TEST(DrawBox, ToggledTwiceLeavesTheScreenAsItWas)
{
    FrameBuffer screen = filled_screen(0x5A);
    const FrameBuffer before = screen;
    for (const auto& box : {std::array<std::int16_t, 4>{15, 35, 289, 165}, {3, 7, 4, 9}, {600, 190, 639, 199}}) {
        draw_box(screen, box[0], box[1], box[2], box[3], PIXEL_TOGGLE);
        // Without this check a draw_box that did nothing would pass.
        EXPECT_NE(screen.bytes, before.bytes);
        draw_box(screen, box[0], box[1], box[2], box[3], PIXEL_TOGGLE);
        EXPECT_EQ(screen.bytes, before.bytes);
    }
}

TEST(Drawing, CoordinatesOffTheScreenAreSkipped)
{
    FrameBuffer screen;
    // Boxes reaching past every edge draw only their on-screen part.
    fill_box(screen, -10, -10, 700, 300, PIXEL_SET);
    EXPECT_EQ(lit_count(screen), 640 * 200);
    EXPECT_TRUE(tails_hold(screen, 0x00));

    screen = FrameBuffer{};
    // All four edges lie outside, and they are dropped, not moved to the screen's border.
    draw_box(screen, -5, -5, 644, 204, PIXEL_SET);
    EXPECT_EQ(lit_count(screen), 0);
    // Only the sides are off the screen here, so rows 10 and 20 are lit across their full width.
    draw_box(screen, -5, 10, 644, 20, PIXEL_SET);
    EXPECT_EQ(lit_count(screen), 2 * 640);
    draw_box(screen, INT16_MIN, INT16_MIN, INT16_MAX, INT16_MAX, PIXEL_SET);
    plot_pixel(screen, 640, 0, PIXEL_SET);
    plot_pixel(screen, -1, 5, PIXEL_SET);
    plot_pixel(screen, 0, 200, PIXEL_SET);
    EXPECT_EQ(lit_count(screen), 2 * 640);
    EXPECT_TRUE(tails_hold(screen, 0x00));
    EXPECT_EQ(read_pixel(screen, -1, 10), 0);
    EXPECT_EQ(read_pixel(screen, 640, 10), 0);

    // Reversed corners draw nothing.
    screen = FrameBuffer{};
    // One reversed axis is enough to make a box empty: first x, then y.
    fill_box(screen, 20, 10, 10, 20, PIXEL_SET);
    fill_box(screen, 10, 20, 20, 10, PIXEL_SET);
    EXPECT_EQ(lit_count(screen), 0);
    // A stray offset handed straight to the pixel operation is ignored.
    apply_pixel_op(screen, 0x4000, 0x80, PIXEL_SET);
    apply_pixel_op(screen, 0xFFFF, 0x80, PIXEL_SET);
    EXPECT_EQ(lit_count(screen), 0);
}

} // namespace
} // namespace tarvell

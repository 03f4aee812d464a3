// The screen library draws pictures, fills and box outlines a byte or a
// whole row at a time; these tests hold every such drawing against the
// same drawing done one pixel at a time (screenlib/tests/pixel_rule.hpp),
// on a screen of random bytes, the unshown bank tails included.

#include "screenlib/frame_buffer.hpp"
#include "screenlib/picture.hpp"

#include "screenlib/tests/pixel_rule.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace tarvell {
namespace {

using testing::pixel_rule_box;
using testing::pixel_rule_fill;
using testing::pixel_rule_picture;

// Video memory of random bytes from a fixed seed.
FrameBuffer random_screen(std::mt19937& random)
{
    FrameBuffer screen;
    for (std::uint8_t& byte : screen.bytes)
        byte = static_cast<std::uint8_t>(random());
    return screen;
}

// A picture of rows random widths up to max_width_px (each row its own
// width unless same_width) and random data words, high bytes included,
// ending with a 0 word.
std::vector<std::uint16_t> random_picture(std::mt19937& random, int rows, int max_width_px, bool same_width)
{
    std::vector<std::uint16_t> words;
    int width_px = 1 + static_cast<int>(random() % static_cast<unsigned>(max_width_px));
    for (int r = 0; r < rows; ++r) {
        if (!same_width)
            width_px = 1 + static_cast<int>(random() % static_cast<unsigned>(max_width_px));
        words.push_back(static_cast<std::uint16_t>(width_px));
        for (int i = 0; i < (width_px + 7) / 8; ++i)
            words.push_back(static_cast<std::uint16_t>(random()));
    }
    words.push_back(0);
    return words;
}

// Draws the picture both ways, opaque and OR-ed, and compares every byte.
void expect_picture_as_pixel_rule(const FrameBuffer& start, const std::vector<std::uint16_t>& picture, int x, int y)
{
    for (const bool opaque : {true, false}) {
        FrameBuffer drawn = start;
        FrameBuffer expected = start;
        if (opaque)
            put_picture(drawn, picture, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
        else
            or_picture(drawn, picture, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
        pixel_rule_picture(expected, picture, x, y, opaque);
        ASSERT_EQ(drawn.bytes, expected.bytes) << (opaque ? "put" : "or") << " at " << x << "," << y << ", first width "
                                               << picture[0] << ", " << picture.size() << " words";
    }
}

TEST(DrawingByBytes, PicturesAtEveryShiftAndAcrossEveryEdge)
{
    std::mt19937 random(20240611);
    const FrameBuffer start = random_screen(random);
    // Byte-aligned starts on and off the screen; each is tried at all eight
    // shifts. -64 and 632 put whole rows off the left and right edges,
    // -8 and 624 put them partly off.
    const int byte_starts[] = {-648, -64, -16, -8, 0, 8, 16, 120, 560, 616, 624, 632, 640};
    const int line_starts[] = {-20, -3, 0, 1, 98, 190, 197, 199, 200};
    const int max_widths[] = {8, 16, 24, 56, 57, 64, 200, 640};
    for (const int max_width_px : max_widths) {
        for (const int byte_x : byte_starts) {
            for (int shift = 0; shift < 8; ++shift) {
                const int y = line_starts[random() % std::size(line_starts)];
                const bool same_width = random() % 2 == 0;
                const auto picture =
                    random_picture(random, 1 + static_cast<int>(random() % 12), max_width_px, same_width);
                expect_picture_as_pixel_rule(start, picture, byte_x + shift, y);
            }
        }
    }
}

TEST(DrawingByBytes, PicturesOfARandomTable)
{
    std::mt19937 random(7);
    const FrameBuffer start = random_screen(random);
    for (int n = 0; n < 3000; ++n) {
        const int max_width_px = n % 4 == 0 ? 640 : 70;
        const auto picture = random_picture(random, 1 + static_cast<int>(random() % 20), max_width_px, n % 3 == 0);
        const int x = static_cast<int>(random() % 800) - 80;
        const int y = static_cast<int>(random() % 240) - 20;
        expect_picture_as_pixel_rule(start, picture, x, y);
    }
}

TEST(DrawingByBytes, PicturesCutShortOrWithABadWidth)
{
    std::mt19937 random(11);
    const FrameBuffer start = random_screen(random);
    const std::vector<std::uint16_t> cases[] = {
        {16, 0xA5, 0x3C, 16, 0xFF},        // second row cut short by the array's end
        {12, 0x81, 0xF0, 641, 0xFF, 0xFF}, // a width above the screen's stops the drawing
        {9, 0xFF, 0x80, 3, 0xE0},          // no 0 word at the end
        {640, 0xFF},                       // a full-width row cut short
        {0, 16, 0xFF, 0xFF, 0},            // empty
    };
    for (const auto& picture : cases)
        for (const int x : {-3, 0, 5, 13, 627, 633})
            expect_picture_as_pixel_rule(start, picture, x, 99);
    // A full-width row at every shift, hanging off the right edge.
    std::vector<std::uint16_t> full_width = {640};
    for (int i = 0; i < 80; ++i)
        full_width.push_back(static_cast<std::uint16_t>(random()));
    full_width.push_back(0);
    for (int x = -9; x <= 9; ++x)
        expect_picture_as_pixel_rule(start, full_width, x, 0);
}

// Fills and outlines compared with the pixel rule for one box and op.
void expect_boxes_as_pixel_rule(const FrameBuffer& start, int x1, int y1, int x2, int y2, PixelOp op)
{
    FrameBuffer drawn = start;
    FrameBuffer expected = start;
    const auto c = [](int v) { return static_cast<std::int16_t>(v); };
    fill_box(drawn, c(x1), c(y1), c(x2), c(y2), op);
    pixel_rule_fill(expected, x1, y1, x2, y2, op);
    ASSERT_EQ(drawn.bytes, expected.bytes) << "fill " << x1 << "," << y1 << " " << x2 << "," << y2 << " op " << op;
    drawn = start;
    expected = start;
    draw_box(drawn, c(x1), c(y1), c(x2), c(y2), op);
    pixel_rule_box(expected, x1, y1, x2, y2, op);
    ASSERT_EQ(drawn.bytes, expected.bytes) << "box " << x1 << "," << y1 << " " << x2 << "," << y2 << " op " << op;
}

const PixelOp OPS[] = {PIXEL_SET, PIXEL_TOGGLE, PIXEL_CLEAR, 3, -1};

TEST(DrawingByBytes, SmallBoxesOfEverySizeAtEveryShiftAndEdge)
{
    std::mt19937 random(3);
    const FrameBuffer start = random_screen(random);
    // Widths and heights from -1 (corners reversed) to 19, at every shift
    // of a few bytes on and across the left and right edges.
    const int byte_starts[] = {-16, -8, 0, 96, 624, 632, 640};
    const int line_starts[] = {-2, 0, 97, 196, 199};
    for (const int byte_x : byte_starts)
        for (int shift = 0; shift < 8; ++shift)
            for (const int y1 : line_starts)
                for (int width = -1; width <= 19; ++width)
                    for (const int height : {-1, 0, 1, 2, 5}) {
                        const int x1 = byte_x + shift;
                        const PixelOp op = OPS[random() % std::size(OPS)];
                        expect_boxes_as_pixel_rule(start, x1, y1, x1 + width, y1 + height, op);
                    }
}

TEST(DrawingByBytes, BoxesOfARandomTableAndTheWholeRange)
{
    std::mt19937 random(5);
    const FrameBuffer start = random_screen(random);
    for (int n = 0; n < 2000; ++n) {
        const int x1 = static_cast<int>(random() % 800) - 80;
        const int y1 = static_cast<int>(random() % 240) - 20;
        const int x2 = x1 + static_cast<int>(random() % 700) - 20;
        const int y2 = y1 + static_cast<int>(random() % 220) - 10;
        expect_boxes_as_pixel_rule(start, x1, y1, x2, y2, OPS[n % std::size(OPS)]);
    }
    for (const PixelOp op : OPS) {
        expect_boxes_as_pixel_rule(start, INT16_MIN, INT16_MIN, INT16_MAX, INT16_MAX, op);
        expect_boxes_as_pixel_rule(start, -1, -1, 640, 200, op);
        expect_boxes_as_pixel_rule(start, 0, 0, 639, 199, op);
        expect_boxes_as_pixel_rule(start, 0, 0, 481, 161, op); // the editor's grid frame
    }
}

} // namespace
} // namespace tarvell

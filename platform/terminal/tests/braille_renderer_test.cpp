/*
 * Tests the braille renderer by playing its output into a model terminal and reading the pixels
 * back from the characters shown there. Shown ties the two together and keeps both between frames,
 * so a second show() exercises what the renderer sends for a change, while a first one draws from
 * nothing. Some tests compare the pixels, others the exact bytes or their number. A braille
 * character covers 2 x 4 dots, so at one pixel a dot the 640 x 200 screen needs 320 x 50 cells.
 */
#include "platform/terminal/braille_renderer.hpp"

#include "platform/testing/braille_capture.hpp"
#include "platform/testing/screen_pixels.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tarvell {
namespace {

using testing::light;
using testing::lit_count;
using testing::ModelTerminal;
using testing::same_pixels;

// A screen with something everywhere: a frame, a diagonal, a filled box
// and single pixels in the corners.
FrameBuffer sample_screen()
{
    FrameBuffer video;
    for (int x = 0; x < SCREEN_WIDTH_PX; ++x) {
        light(video, x, 0);
        light(video, x, 161);
    }
    for (int y = 0; y < SCREEN_HEIGHT_PX; ++y)
        light(video, (y * 3) % SCREEN_WIDTH_PX, y);
    // The box starts at x 33 and y 17, which is on no cell border, so its edges run through the
    // middle of cells.
    for (int y = 17; y < 33; ++y)
        for (int x = 33; x < 49; ++x)
            light(video, x, y);
    light(video, 639, 199);
    light(video, 0, 199);
    return video;
}

struct Shown {
    // Larger than the 320 x 50 cells of the full view, which leaves room to see that nothing is
    // drawn outside the picture.
    ModelTerminal terminal{330, 55};
    BrailleRenderer renderer;

    // Returns the bytes of this frame alone. The size is what the renderer is told; it does not
    // resize the model terminal, so the two must agree.
    std::string show(const FrameBuffer& video, ConsoleCursor cursor = {}, TerminalSize size = {330, 55})
    {
        std::string out;
        renderer.render({video, cursor}, size, out);
        terminal.write(out);
        return out;
    }

    FrameBuffer pixels() const
    {
        FrameBuffer read;
        std::string error;
        EXPECT_TRUE(testing::pixels_from_braille(terminal.rows(), read, error)) << error;
        return read;
    }
};

TEST(BrailleRenderer, FullViewShowsEveryPixel)
{
    Shown shown;
    const FrameBuffer video = sample_screen();
    shown.show(video);
    EXPECT_TRUE(same_pixels(shown.pixels(), video));
    EXPECT_EQ(shown.terminal.rows()[50], std::u32string(330, U' ')) << "nothing below the picture";
}

TEST(BrailleRenderer, SendsOnlyWhatChanged)
{
    Shown shown;
    FrameBuffer video = sample_screen();
    shown.show(video);
    EXPECT_EQ(shown.show(video), "") << "an unchanged frame costs nothing";

    // The editor's cursor mark: a 16 x 16 box inverted, far from the last.
    for (int y = 65; y <= 80; ++y)
        for (int x = 161; x <= 176; ++x)
            video.bytes[video_offset(x, y)] ^= static_cast<std::uint8_t>(0x80 >> (x & 7));
    // x 161 to 176 falls into cell columns 80 to 88 and y 65 to 80 into rows 16 to 20, hence the 9
    // by 5 below and a limit of 185 bytes.
    const std::string out = shown.show(video);
    EXPECT_TRUE(same_pixels(shown.pixels(), video));
    // 9 columns by 5 rows of cells at most, three bytes each, and a move a row.
    EXPECT_LE(out.size(), 5u * (9 * 3 + 10));

    // Column 600 / 2 = 300 and row 100 / 4 = 25, sent counting from 1 as 26;301. The pixel is the
    // top left dot of its cell, U+2801, which is E2 A0 81 in UTF-8.
    light(video, 600, 100);
    EXPECT_EQ(shown.show(video), "\x1b[26;301H\xe2\xa0\x81");
}

TEST(BrailleRenderer, ShortGapsAreBridgedInsteadOfJumped)
{
    Shown shown;
    FrameBuffer video;
    shown.show(video);
    light(video, 0, 0);  // cell 0
    light(video, 6, 0);  // cell 3: two unchanged cells between
    light(video, 40, 0); // cell 20: a jump
    const std::string out = shown.show(video);
    // Two spaces rewrite the blank cells 1 and 2, shorter than a four-byte move. From cell 4 to
    // cell 20 a move by 16 is shorter. No move leads the text, as the cursor is expected to be
    // still at the top left after the blank first frame.
    EXPECT_EQ(out, "\xe2\xa0\x81  \xe2\xa0\x81\x1b[16C\xe2\xa0\x81");
    EXPECT_TRUE(same_pixels(shown.pixels(), video));
}

TEST(BrailleRenderer, CursorIsShownInvertedWithoutTouchingVideoMemory)
{
    Shown shown;
    FrameBuffer video;
    light(video, 8 * 3, 8 * 2); // a pixel inside the cursor's cell
    const FrameBuffer before = video;
    shown.show(video, {true, 3, 2});
    const FrameBuffer seen = shown.pixels();
    // The cursor's cell is 8 x 8 pixels, x 24 to 31 and y 16 to 23. Inverting it lights 64 pixels
    // less the one that was lit.
    EXPECT_EQ(lit_count(seen), 63);
    EXPECT_FALSE(video_pixel(seen, 24, 16));
    EXPECT_TRUE(video_pixel(seen, 31, 23));
    EXPECT_EQ(video.bytes, before.bytes);

    shown.show(video, {false, 3, 2});
    EXPECT_TRUE(same_pixels(shown.pixels(), video)) << "switching the cursor off restores the cell";
}

struct LayoutCase {
    TerminalSize size;
    int per_dot_x, per_dot_y, columns, rows;
};

TEST(BrailleRenderer, LayoutFitsTheTerminal)
{
    // At 80 x 24, 640 / (2 * 4) gives 80 columns, and 200 lines at 3 a dot make 67 dot rows, so 17
    // cell rows. At 319 x 50 one line a dot would fill all 50 rows and leave none for the hint
    // below a reduced picture; 200 x 60 has that room. The sizes 0 x 0 and -5 x 30000 get the
    // layout of 80 x 24.
    const LayoutCase cases[] = {
        {{330, 55}, 1, 1, 320, 50}, {{320, 50}, 1, 1, 320, 50}, {{319, 50}, 2, 2, 160, 25},
        {{320, 49}, 1, 2, 320, 25}, {{80, 24}, 4, 3, 80, 17},   {{200, 60}, 2, 1, 160, 50},
        {{0, 0}, 4, 3, 80, 17},     {{1, 1}, 320, 50, 1, 1},    {{-5, 30000}, 4, 3, 80, 17},
    };
    for (const LayoutCase& c : cases) {
        const BrailleLayout layout = braille_layout(c.size);
        SCOPED_TRACE(std::to_string(c.size.columns) + " x " + std::to_string(c.size.rows));
        EXPECT_EQ(layout.pixels_per_dot_x, c.per_dot_x);
        EXPECT_EQ(layout.pixels_per_dot_y, c.per_dot_y);
        EXPECT_EQ(layout.columns, c.columns);
        EXPECT_EQ(layout.rows, c.rows);
        // The 80 is for the sizes that fall back to 80 columns; without it 0 x 0 would fail here.
        EXPECT_LE(layout.columns, std::max(c.size.columns, 80));
    }
}

TEST(BrailleRenderer, ReducedViewKeepsThinStrokesAndSaysWhatShowsAll)
{
    ModelTerminal terminal(80, 24);
    BrailleRenderer renderer;
    FrameBuffer video;
    for (int y = 0; y < SCREEN_HEIGHT_PX; ++y)
        light(video, 5, y); // a vertical line one pixel wide
    for (int x = 0; x < SCREEN_WIDTH_PX; ++x)
        light(video, x, 100); // a horizontal one
    std::string out;
    renderer.render({video, {}}, {80, 24}, out);
    terminal.write(out);
    // 4 x 3 pixels a dot: x 5 is dot column 1 of cell 0, y 100 dot row 33.
    for (int row = 0; row < 17; ++row) {
        const char32_t cell = terminal.rows()[static_cast<std::size_t>(row)][0];
        // Must stop the test before the subtraction below: a space, 0x20, would wrap around to a
        // value that has bit 0x20 set and so pass the next check.
        ASSERT_GE(cell, 0x2800u) << "row " << row;
        // These bits are the right-hand dots of a braille cell from top to bottom. The second dot
        // row, checked further down, is 0x02 on the left and 0x10 on the right.
        EXPECT_TRUE((cell - 0x2800) & (0x08 | 0x10 | 0x20 | 0x80)) << "row " << row;
    }
    // Row 8 holds dot rows 32..35; the horizontal line is in its second.
    for (int column = 1; column < 80; ++column)
        EXPECT_EQ(terminal.rows()[8][static_cast<std::size_t>(column)], char32_t{0x2800 + 0x02 + 0x10});
    // Characters outside ASCII become '?', so that the hint can be searched as a plain string.
    std::string hint;
    for (const char32_t c : terminal.rows()[17])
        hint += static_cast<char>(c < 0x80 ? c : '?');
    EXPECT_NE(hint.find("320 x 50"), std::string::npos) << hint;
    for (int row = 18; row < 24; ++row)
        EXPECT_EQ(terminal.rows()[static_cast<std::size_t>(row)], std::u32string(80, U' '));
}

TEST(BrailleRenderer, NewSizeOrInvalidateDrawsTheWholeFrameAgain)
{
    const FrameBuffer video = sample_screen();
    Shown shown;
    shown.show(video);
    // The picture is the same as before, so without this call the renderer would send nothing and
    // the new, blank terminal would stay blank.
    shown.renderer.invalidate();
    shown.terminal = ModelTerminal(330, 55); // the terminal was cleared meanwhile
    shown.show(video);
    EXPECT_TRUE(same_pixels(shown.pixels(), video));

    ModelTerminal small(100, 30);
    std::string out;
    shown.renderer.render({video, {}}, {100, 30}, out);
    EXPECT_EQ(out.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u) << "a new size starts from a cleared terminal";
    small.write(out);
    EXPECT_NE(small.rows()[0][0], U' ');
}

} // namespace
} // namespace tarvell

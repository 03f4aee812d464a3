/*
 * Checks the panel font's bitmap table and the way draw_text puts its glyphs on a frame buffer.
 * The table tests read rows straight from PANEL_FONT through glyph, and the drawing tests use
 * those same rows to work out which bytes or pixels a drawn text must give. A dark start screen
 * shows what a text lights, and a filled one shows what it erases, since a cell writes its
 * background as well as its ink.
 */
#include "screenlib/panel_font.hpp"

#include "screenlib/frame_buffer.hpp"
#include "screenlib/tests/screen_checks.hpp"
#include "platform/testing/screen_pixels.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>

namespace tarvell {
namespace {

using testing::filled_screen;
using testing::lit;
using testing::lit_count;
using testing::tails_hold;

using GlyphRows = std::array<std::uint8_t, PANEL_GLYPH_ROWS>;

// Copies one glyph's rows, top row first and bit 7 leftmost, into an array that compares by value.
// The code must lie from PANEL_FONT_FIRST to PANEL_FONT_LAST, as the index is not checked here.
GlyphRows glyph(int code)
{
    GlyphRows rows{};
    std::memcpy(rows.data(), &PANEL_FONT[static_cast<std::size_t>(PANEL_GLYPH_ROWS * (code - PANEL_FONT_FIRST))],
                rows.size());
    return rows;
}

TEST(PanelFont, TellingGlyphs)
{
    struct Case {
        int code;
        GlyphRows rows;
    };
    // Row 0 of code 65 is 0x1C, binary 00011100, so pixels 3 to 5 of its top line are lit.
    const Case cases[] = {
        {32, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {48, {0x1C, 0x36, 0x63, 0x63, 0x63, 0x63, 0x63, 0x36, 0x1C}},
        {65, {0x1C, 0x36, 0x63, 0x63, 0x7F, 0x63, 0x63, 0x63, 0x63}},
        {84, {0xFF, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18}},
        {92, {0xC3, 0x66, 0x3C, 0xFF, 0x18, 0xFF, 0x18, 0x18, 0x18}},
        {96, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {103, {0x00, 0x00, 0x3F, 0x63, 0x63, 0x3F, 0x03, 0x63, 0x3E}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(glyph(c.code), c.rows) << "code " << c.code;
}

TEST(PanelFont, KeepsItsMetrics)
{
    for (int code = PANEL_FONT_FIRST; code <= PANEL_FONT_LAST; ++code) {
        const GlyphRows rows = glyph(code);
        bool uses_left_column = false;
        for (const std::uint8_t row : rows)
            uses_left_column = uses_left_column || (row & 0x80) != 0;
        // A clear bit 7 leaves a dark column between a glyph and the cell to its left. The
        // comparison works both ways: these four must use the column and the rest must not.
        const bool may = code == '%' || code == 'T' || code == 'Y' || code == 92;
        EXPECT_EQ(uses_left_column, may) << "code " << code;

        const bool tall = (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z');
        if (tall) {
            EXPECT_TRUE(rows[0] != 0 && rows[8] != 0) << "code " << code;
        }
        // Letters without an ascender start at row 2, those of the list below at row 0. The
        // letters i and j are in neither list.
        if (std::strchr("acegmnopqrsuvwxyz", code) != nullptr) {
            EXPECT_TRUE(rows[0] == 0 && rows[1] == 0 && rows[2] != 0) << "code " << code;
        }
        if (std::strchr("bdfhklt", code) != nullptr) {
            EXPECT_NE(rows[0], 0) << "code " << code;
        }
    }
    // Every glyph but the two blanks shows something, and no two are alike.
    for (int a = PANEL_FONT_FIRST; a <= PANEL_FONT_LAST; ++a)
        for (int b = a + 1; b <= PANEL_FONT_LAST; ++b)
            if (!(a == 32 && b == 96)) {
                // Only the pair 32 and 96 is let off, so a third empty glyph would fail here
                // against code 32.
                EXPECT_NE(glyph(a), glyph(b)) << a << " and " << b;
            }
}

TEST(DrawText, AtAByteBoundaryWritesOneByteARow)
{
    FrameBuffer screen;
    draw_text(screen, "A", 0, 0);
    const GlyphRows a = glyph('A');
    FrameBuffer expected;
    for (int j = 0; j < PANEL_GLYPH_ROWS; ++j)
        expected.bytes[static_cast<std::size_t>(video_offset(0, j))] = a[static_cast<std::size_t>(j)];
    EXPECT_EQ(screen.bytes, expected.bytes);
    EXPECT_EQ(screen.bytes[0x0000], 0x1C);
    EXPECT_EQ(screen.bytes[0x2000], 0x36);
    EXPECT_EQ(screen.bytes[80], 0x63);
}

TEST(DrawText, AtAShiftedColumnWritesOnlyTheCell)
{
    FrameBuffer screen = filled_screen(0xFF);
    draw_text(screen, "A", 3, 0);
    const GlyphRows a = glyph('A');
    for (int j = 0; j < 12; ++j)
        for (int x = 0; x < 16; ++x) {
            const bool in_cell = j < PANEL_GLYPH_ROWS && x >= 3 && x <= 10;
            // Column 3 takes bit 7 and column 10 takes bit 0; outside the cell the fill must
            // survive.
            const bool expected = in_cell ? (a[static_cast<std::size_t>(j)] & (0x80 >> (x - 3))) != 0 : true;
            EXPECT_EQ(lit(screen, x, j), expected) << "pixel " << x << " line " << j;
        }
    int ink = 0;
    for (const std::uint8_t row : a)
        ink += std::popcount(row);
    // The A has 38 lit pixels of its 72, so 34 are erased from the full screen and 127966 stay
    // lit.
    EXPECT_EQ(lit_count(screen), 640 * 200 - (8 * 9 - ink));
}

TEST(DrawText, BlanksEraseExactlyTheirCells)
{
    FrameBuffer screen = filled_screen(0xFF);
    draw_text(screen, "  ", 5, 10);
    for (int y = 0; y < SCREEN_HEIGHT_PX; ++y)
        for (int x = 0; x < SCREEN_WIDTH_PX; ++x) {
            const bool erased = y >= 10 && y <= 18 && x >= 5 && x <= 20;
            ASSERT_EQ(lit(screen, x, y), !erased) << x << "," << y;
        }
    EXPECT_TRUE(tails_hold(screen, 0xFF));
}

TEST(DrawText, CodeNinetyTwoShowsTheYenSign)
{
    FrameBuffer screen;
    const char text[] = {'1', 92, '\0'};
    draw_text(screen, text, 16, 20);
    const GlyphRows yen = glyph(92);
    // The yen sign is the second character, so its cell starts at 16 + 8 = 24, a byte boundary,
    // and each row can be compared as one byte.
    for (int j = 0; j < PANEL_GLYPH_ROWS; ++j)
        EXPECT_EQ(screen.bytes[static_cast<std::size_t>(video_offset(24, 20 + j))], yen[static_cast<std::size_t>(j)]);
}

TEST(DrawText, CharactersWithoutAGlyphDrawAStandInInTheirCell)
{
    for (const char code : {'\x01', '\x1F', '{', '~', '\x7F', '\x80', '\xFF'}) {
        FrameBuffer screen = filled_screen(0xFF);
        const char text[] = {'A', code, 'A', '\0'};
        draw_text(screen, text, 3, 50);
        FrameBuffer reference = filled_screen(0xFF);
        draw_text(reference, "A A", 3, 50);
        int differing = 0;
        for (int y = 0; y < SCREEN_HEIGHT_PX; ++y)
            for (int x = 0; x < SCREEN_WIDTH_PX; ++x)
                if (lit(screen, x, y) != lit(reference, x, y)) {
                    ++differing;
                    EXPECT_TRUE(x >= 11 && x <= 18 && y >= 50 && y <= 58) << int(code) << " at " << x << "," << y;
                }
        EXPECT_GT(differing, 0) << int(code);
    }
}

TEST(DrawText, CellsAtTheScreenEdgesAreClipped)
{
    struct Case {
        std::int16_t x, y;
    };
    const Case cases[] = {{636, 0}, {-3, 0}, {0, 195}, {0, -5}, {-30000, -30000}, {30000, 30000}, {633, 191}};
    for (const Case& c : cases) {
        FrameBuffer screen;
        draw_text(screen, "T", c.x, c.y);
        const GlyphRows t = glyph('T');
        int expected = 0;
        for (int j = 0; j < PANEL_GLYPH_ROWS; ++j)
            for (int i = 0; i < 8; ++i) {
                // The sums are made in int, so positions near the 16-bit limits do not wrap. At x
                // = 636 only glyph columns 0 to 3 remain on the screen.
                const int x = c.x + i, y = c.y + j;
                const bool on = x >= 0 && x < 640 && y >= 0 && y < 200;
                const bool ink = (t[static_cast<std::size_t>(j)] & (0x80 >> i)) != 0;
                if (on && ink) {
                    ++expected;
                    EXPECT_TRUE(lit(screen, x, y)) << c.x << "," << c.y;
                }
            }
        // The count also catches ink that landed elsewhere, such as a clipped part wrapped onto
        // another line.
        EXPECT_EQ(lit_count(screen), expected) << c.x << "," << c.y;
        EXPECT_TRUE(tails_hold(screen, 0x00));
    }
    // A text running past the right edge stops there, whatever its length.
    FrameBuffer screen;
    char long_text[200];
    std::memset(long_text, 'H', sizeof long_text - 1);
    long_text[sizeof long_text - 1] = '\0';
    draw_text(screen, long_text, 4, 100);
    // The 80th cell starts at 4 + 79 * 8 = 636, so pixel 639 belongs to a cell that is cut in
    // half.
    EXPECT_TRUE(lit(screen, 639, 104));
    for (int y = 0; y < SCREEN_HEIGHT_PX; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_FALSE(lit(screen, x, y)) << x << "," << y;
    EXPECT_TRUE(tails_hold(screen, 0x00));
}

} // namespace
} // namespace tarvell

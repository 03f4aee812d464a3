// The panel font held fast: a checksum of its 819 bytes, so that no glyph
// changes unseen (the other glyph tests take their expectations from the
// table itself), and the glyphs whose rows are fixed, drawn and compared
// with their bitmaps written out here ('#' lit, '.' unlit).

#include "screenlib/panel_font.hpp"

#include "platform/testing/screen_pixels.hpp"
#include "screenlib/tests/screen_checks.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace tarvell {
namespace {

using testing::filled_screen;
using testing::lit;
using testing::lit_count;

// FNV-1a, 32 bits.
std::uint32_t checksum(const std::uint8_t* bytes, std::size_t count)
{
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < count; ++i) {
        hash ^= bytes[i];
        hash *= 16777619u;
    }
    return hash;
}

TEST(PanelFontPin, TableChecksum)
{
    // A deliberate change of a glyph changes this number with it.
    EXPECT_EQ(checksum(PANEL_FONT.data(), PANEL_FONT.size()), 0x88AE52C2u);
}

struct FixedGlyph {
    char code;
    const char* rows[PANEL_GLYPH_ROWS];
};

// clang-format off
const FixedGlyph FIXED_GLYPHS[] = {
    {'0', {"...###..", "..##.##.", ".##...##", ".##...##", ".##...##", ".##...##", ".##...##", "..##.##.", "...###.."}},
    {'A', {"...###..", "..##.##.", ".##...##", ".##...##", ".#######", ".##...##", ".##...##", ".##...##", ".##...##"}},
    {'T', {"########", "...##...", "...##...", "...##...", "...##...", "...##...", "...##...", "...##...", "...##..."}},
    {92,  {"##....##", ".##..##.", "..####..", "########", "...##...", "########", "...##...", "...##...", "...##..."}},
    {'g', {"........", "........", "..######", ".##...##", ".##...##", "..######", "......##", ".##...##", "..#####."}},
    {'`', {"........", "........", "........", "........", "........", "........", "........", "........", "........"}},
    {' ', {"........", "........", "........", "........", "........", "........", "........", "........", "........"}},
};
// clang-format on

TEST(PanelFontPin, FixedGlyphsDrawTheirBitmaps)
{
    // On a lit screen at a column that is no multiple of 8, so that every
    // cell spans two bytes and its unlit pixels must be cleared.
    constexpr int X = 13, Y = 70;
    constexpr int COUNT = sizeof FIXED_GLYPHS / sizeof FIXED_GLYPHS[0];
    char text[COUNT + 1] = {};
    for (int i = 0; i < COUNT; ++i)
        text[i] = FIXED_GLYPHS[i].code;
    FrameBuffer screen = filled_screen(0xFF);
    draw_text(screen, text, X, Y);
    int unlit = 0;
    for (int i = 0; i < COUNT; ++i)
        for (int j = 0; j < PANEL_GLYPH_ROWS; ++j)
            for (int column = 0; column < 8; ++column) {
                const bool ink = FIXED_GLYPHS[i].rows[j][column] == '#';
                unlit += ink ? 0 : 1;
                EXPECT_EQ(lit(screen, X + 8 * i + column, Y + j), ink)
                    << "code " << int(FIXED_GLYPHS[i].code) << " row " << j << " column " << column;
            }
    EXPECT_EQ(lit_count(screen), 640 * 200 - unlit) << "only the cells are written";
}

} // namespace
} // namespace tarvell

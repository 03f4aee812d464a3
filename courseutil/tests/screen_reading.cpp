#include "courseutil/tests/screen_reading.hpp"

#include "platform/machine/console_font.hpp"
#include "screenlib/panel_font.hpp"
#include "platform/testing/screen_pixels.hpp"

namespace tarvell::courseutil_testing {

std::string panel_text_at(const FrameBuffer& screen, int x, int y, int chars)
{
    std::string text;
    for (int n = 0; n < chars; ++n) {
        const int cell_x = x + 8 * n;
        char found = '?';
        for (int c = PANEL_FONT_FIRST; c <= PANEL_FONT_LAST && found == '?'; ++c) {
            // A cleared screen for every candidate keeps the pixels of the glyph tried before out
            // of the comparison.
            FrameBuffer scratch{};
            const char glyph[2] = {static_cast<char>(c), '\0'};
            draw_text(scratch, glyph, static_cast<std::int16_t>(cell_x), static_cast<std::int16_t>(y));
            if (testing::same_pixels(screen, scratch, cell_x, y, cell_x + 7, y + PANEL_GLYPH_ROWS - 1))
                found = static_cast<char>(c);
        }
        text += found;
    }
    return text;
}

std::string console_row(const FrameBuffer& screen, int row)
{
    std::string text;
    for (int column = 0; column < 80; ++column) {
        char found = '?';
        for (int c = 32; c <= 126 && found == '?'; ++c) {
            bool same = true;
            for (int j = 0; j < 8 && same; ++j)
                same = screen.bytes[video_offset(8 * column, 8 * row + j)] == CONSOLE_FONT[c][j];
            if (same)
                found = static_cast<char>(c);
        }
        text += found;
    }
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::string console_text(const FrameBuffer& screen)
{
    std::string text;
    int kept = 0;
    std::string rows[25];
    // kept ends one past the last row with text, so blank rows between texts survive: text on rows
    // 0 and 2 gives kept = 3 and an empty line in the middle.
    for (int row = 0; row < 25; ++row) {
        rows[row] = console_row(screen, row);
        if (!rows[row].empty())
            kept = row + 1;
    }
    for (int row = 0; row < kept; ++row) {
        if (row > 0)
            text += "\n";
        text += rows[row];
    }
    return text;
}

std::string file_title(const FrameBuffer& screen)
{
    return panel_text_at(screen, 35, 20, 22);
}

std::string file_line(const FrameBuffer& screen, int i, int chars)
{
    return panel_text_at(screen, 35, 40 + 12 * i, chars);
}

std::string chosen_title(const FrameBuffer& screen)
{
    return panel_text_at(screen, 365, 20, 23);
}

std::string chosen_line(const FrameBuffer& screen, int i, int chars)
{
    return panel_text_at(screen, 365, 40 + 12 * i, chars);
}

int marker_row(const FrameBuffer& screen)
{
    int row = -1;
    // The first marker sets row to its line and a second turns it into -2, which further markers
    // leave alone.
    for (int i = 0; i < 10; ++i)
        if (panel_text_at(screen, 20, 40 + 12 * i, 1) == ">")
            row = row == -1 ? i : -2;
    return row;
}

bool box_is_blank(const FrameBuffer& screen, int x1, int y1, int x2, int y2)
{
    return testing::lit_count(screen, x1, y1, x2, y2) == 0;
}

} // namespace tarvell::courseutil_testing

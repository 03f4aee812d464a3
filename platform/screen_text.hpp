#pragma once
// The screen's words on the console's grid of 80 x 25 cells of 8 x 8
// pixels, as the hosts show them to someone who reads text (the
// terminal's text view, the headless host's text file, the page's screen
// reader words). Console text is in its own cells; a panel-font text at a
// pixel position goes to the cells nearest to it (the row its 9 lines sit
// on most, the column nearest to its x) and, where those are taken by an
// earlier run, to the nearest free ones, so that no two runs overlap. The
// pixels of the runs' boxes are marked, so that what is not text can be
// shown as a picture without them.

#include "platform/screen_view.hpp"
#include "platform/text_layer.hpp"
#include "platform/video_console.hpp"

#include <array>
#include <cstdint>
#include <string>

namespace tarvell {

struct ScreenTextCell {
    std::uint8_t character = ' ';
    bool text = false; // a run's character; otherwise the cell shows pixels
    TextFont font = TextFont::CONSOLE;
};

struct ScreenText {
    std::array<ScreenTextCell, TEXT_COLUMNS * TEXT_ROWS> cells{};
    // One bit a pixel, in video memory's order of lines: set where a run's
    // box lies, whose pixels the cells' characters stand for.
    std::array<std::uint8_t, SCREEN_HEIGHT_PX * VIDEO_LINE_BYTES> text_pixels{};

    const ScreenTextCell& at(int column, int row) const
    {
        return cells[static_cast<std::size_t>(row * TEXT_COLUMNS + column)];
    }
    // Whether pixel (x, y) belongs to a run's box.
    bool text_pixel(int x, int y) const
    {
        return (text_pixels[static_cast<std::size_t>(y * VIDEO_LINE_BYTES + (x >> 3))] & (0x80 >> (x & 7))) != 0;
    }
};

// Lays the runs of layer that still hold on video onto the grid.
void read_screen_text(const FrameBuffer& video, const TextLayer& layer, ScreenText& text);

// The character of a text cell in UTF-8 (the panel font's code 92 is a yen
// sign), or nullptr for one with no character to stand for it (a control
// code, a stand-in box).
const char* screen_text_character(const ScreenTextCell& cell);

// One row of the grid as plain text: every text cell's character, a blank
// for every other cell (and a "?" for a text cell without a character),
// the blanks at its end left out.
std::string screen_text_row(const ScreenText& text, int row);

// The whole grid as plain text: its 25 rows, each ended by a line feed.
std::string screen_text_lines(const ScreenText& text);

// The words for someone who listens rather than looks: the rows that have
// any, without their blanks at either end, one a line. With console_only,
// only what the console wrote (a program's questions, messages and title
// line); the panel font's texts (legends, lists) are left out.
std::string screen_text_words(const ScreenText& text, bool console_only);

} // namespace tarvell

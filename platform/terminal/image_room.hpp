#pragma once
// Where a window-shaped image may stand on a terminal without making it
// scroll. A sixel image moves the cursor to the row below the image's last
// one, and a terminal with sixel scrolling on (xterm's default) scrolls the
// whole screen when that row is past the bottom, so that the picture's top
// is lost; an image therefore keeps the last row free.

#include "platform/terminal/window_shaped_pixels.hpp"
#include "platform/terminal/terminal_size.hpp"

#include <algorithm>

namespace tarvell {

// A terminal's size in cells, and in pixels where it tells them (0 if not).
// The pixels may include a border around the cells (xterm counts its inner
// border of 2 on each side), so a cell is the whole pixels a cell divides.
struct TerminalPixels {
    TerminalSize cells;
    int width_px = 0;
    int height_px = 0;
};

inline constexpr int SIXEL_BAND_LINES = 6;

// Whether the 640 x 480 image fits in whole cells with a row free below
// it; true for a terminal that does not tell its pixels.
inline bool window_shaped_image_fits(const TerminalPixels& terminal)
{
    const TerminalSize cells = terminal.cells;
    if (cells.columns <= 0 || cells.rows <= 0 || terminal.width_px <= 0 || terminal.height_px <= 0)
        return true;
    const int cell_width_px = terminal.width_px / cells.columns;
    const int cell_height_px = terminal.height_px / cells.rows;
    if (cell_width_px <= 0 || cell_height_px <= 0)
        return false;
    const int image_rows = (WINDOW_SHAPED_HEIGHT_PX + cell_height_px - 1) / cell_height_px;
    return cells.columns * cell_width_px >= WINDOW_SHAPED_WIDTH_PX && cells.rows > image_rows;
}

// How many of the 480 image lines a sixel image from the top left may
// hold without the terminal scrolling: all where the image fits or the
// pixels are unknown, else the whole bands of six lines above the last
// row (at least one band, so that something shows).
inline int sixel_lines_without_scrolling(const TerminalPixels& terminal)
{
    if (window_shaped_image_fits(terminal))
        return WINDOW_SHAPED_HEIGHT_PX;
    const int cell_height_px = terminal.height_px / terminal.cells.rows;
    const int room_px = (terminal.cells.rows - 1) * cell_height_px;
    const int lines = std::min(room_px, WINDOW_SHAPED_HEIGHT_PX) / SIXEL_BAND_LINES * SIXEL_BAND_LINES;
    return std::max(lines, SIXEL_BAND_LINES);
}

} // namespace tarvell

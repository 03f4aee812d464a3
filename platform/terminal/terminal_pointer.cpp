/*
 * Turns a terminal cell, counted from 0, into the screen pixel under its middle, by the braille
 * layout's scale or through the window-shaped image. Both ways end in one clamp, so x and y are
 * set even for a cell beyond the picture, and the result tells which it was.
 */
#include "platform/terminal/terminal_pointer.hpp"

#include "platform/terminal/braille_renderer.hpp"
#include "platform/terminal/window_shaped_pixels.hpp"

#include <algorithm>

namespace tarvell {

namespace {

bool clamp_into(long value, int size, std::int16_t& pixel)
{
    // Clamped while still a long, so a large value cannot wrap when narrowed: 700 with size 640
    // gives 639 and false.
    pixel = static_cast<std::int16_t>(std::clamp<long>(value, 0, size - 1));
    return value >= 0 && value < size;
}

} // namespace

bool screen_pixel_of_cell(TerminalGraphics graphics, const TerminalPixels& terminal, int column, int row,
                          std::int16_t& x, std::int16_t& y)
{
    long px = 0;
    long py = 0;
    if (graphics == TerminalGraphics::BRAILLE) {
        const BrailleLayout layout = braille_layout(terminal.cells);
        const long cell_width = static_cast<long>(BRAILLE_DOTS_WIDE) * layout.pixels_per_dot_x;
        const long cell_height = static_cast<long>(BRAILLE_DOTS_TALL) * layout.pixels_per_dot_y;
        px = column * cell_width + cell_width / 2;
        py = row * cell_height + cell_height / 2;
    } else {
        // A terminal that does not tell its pixels shows the image at the
        // usual 10 x 20 cells, as good a guess as any.
        const long cell_width =
            terminal.cells.columns > 0 && terminal.width_px > 0 ? terminal.width_px / terminal.cells.columns : 10;
        const long cell_height =
            terminal.cells.rows > 0 && terminal.height_px > 0 ? terminal.height_px / terminal.cells.rows : 20;
        const long image_x = column * std::max(cell_width, 1L) + cell_width / 2;
        const long image_y = row * std::max(cell_height, 1L) + cell_height / 2;
        px = image_x * SCREEN_WIDTH_PX / WINDOW_SHAPED_WIDTH_PX;
        py = image_y * SCREEN_HEIGHT_PX / WINDOW_SHAPED_HEIGHT_PX;
        if (image_x >= WINDOW_SHAPED_WIDTH_PX)
            px = SCREEN_WIDTH_PX;
        if (image_y >= WINDOW_SHAPED_HEIGHT_PX)
            py = SCREEN_HEIGHT_PX;
    }
    // Both calls run before the &&, which would otherwise leave y unset when x is outside.
    const bool inside_x = clamp_into(px, SCREEN_WIDTH_PX, x);
    const bool inside_y = clamp_into(py, SCREEN_HEIGHT_PX, y);
    return inside_x && inside_y;
}

} // namespace tarvell

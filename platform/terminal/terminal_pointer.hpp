#pragma once
// The screen pixel (640 x 200) a terminal cell shows, for the terminal's
// mouse reports: in braille, the centre of the block of pixels the cell's
// dots stand for; in an image (sixel, kitty), the pixel under the cell's
// centre, the 640 x 480 image placed at the terminal's top left corner.

#include "platform/terminal/image_room.hpp"
#include "platform/terminal/terminal_reply_parser.hpp"

#include <cstdint>

namespace tarvell {

// False for a cell beyond the picture; the pixel is then the nearest one
// of the picture's edge.
bool screen_pixel_of_cell(TerminalGraphics graphics, const TerminalPixels& terminal, int column, int row,
                          std::int16_t& x, std::int16_t& y);

} // namespace tarvell

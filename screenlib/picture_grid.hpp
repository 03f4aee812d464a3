#pragma once
// A grid of loaded pictures drawn in one call, as the editor redraws its
// map of cells: the same pixels as put_picture cell by cell, in far less
// time when every cell is the usual 16 x 16 picture.

#include "platform/video_memory.hpp"
#include "screenlib/picture.hpp"

#include <cstdint>
#include <span>

namespace tarvell {

// Draws columns x rows cells exactly as put_picture would, one cell at a
// time, column by column and each column from the top: cell (c, r) shows
// pictures[codes[c * rows + r]] with its top left pixel at
// (x + step * c, y + step * r), each coordinate taken as a 16-bit number
// as put_picture takes it. A code outside the table, or a cell past the
// end of codes, leaves its cell as it was.
//
// With a step of 16 and every drawn picture 16 rows of 16 pixels (and
// nothing after them), each screen line of a row of cells is put together
// whole and written once; any other grid is drawn cell by cell.
void put_picture_grid(FrameBuffer& screen, std::span<const std::uint16_t[PICTURE_WORDS]> pictures,
                      std::span<const std::int16_t> codes, std::int16_t columns, std::int16_t rows, std::int16_t x,
                      std::int16_t y, std::int16_t step);

} // namespace tarvell

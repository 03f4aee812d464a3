#pragma once
// A grid of loaded pictures drawn in one call, as the editor redraws its
// map of cells: the same pixels as put_picture cell by cell, in far less
// time when every cell is the usual 16 x 16 picture.

#include "platform/video_memory.hpp"
#include "screenlib/picture.hpp"

#include <cstdint>
#include <span>

namespace tarvell {

// The most pictures a table may hold to be drawn on the fast path.
inline constexpr int GRID_PICTURES_MAX = 64;
inline constexpr int GRID_CELL_PX = 16;

// A table of pictures in the form the fast path draws from. Whoever keeps
// one prepares it again each time the table's pictures are loaded or
// changed, so that it always matches them.
struct GridPictures {
    // Picture k's 16 rows when it is a 16 x 16 picture, each row one
    // number with the leftmost pixel in the top bit; the entry past the
    // last is blank, for cells that are not drawn.
    alignas(32) std::uint16_t rows[GRID_PICTURES_MAX + 1][GRID_CELL_PX];
    std::int16_t count; // pictures in the table; -1 when too many to prepare
    std::uint64_t odd;  // bit k: picture k is not a 16 x 16 picture
};

// Prepares the table's pictures for put_picture_grid.
void prepare_grid_pictures(std::span<const std::uint16_t[PICTURE_WORDS]> pictures, GridPictures& prepared);

// How a grid is put together: a line at a time (the way it is drawn), or
// cell by cell as put_picture draws (for tests and benchmarks to compare).
enum class GridDrawing : std::int16_t {
    LINES = 0,
    CELL_BY_CELL = 1,
};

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

// The same, with the table prepared beforehand by prepare_grid_pictures
// (as the editor keeps it), and the way of drawing chosen.
void put_picture_grid(FrameBuffer& screen, std::span<const std::uint16_t[PICTURE_WORDS]> pictures,
                      const GridPictures& prepared, std::span<const std::int16_t> codes, std::int16_t columns,
                      std::int16_t rows, std::int16_t x, std::int16_t y, std::int16_t step,
                      GridDrawing drawing = GridDrawing::LINES);

} // namespace tarvell

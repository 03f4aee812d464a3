#pragma once
// The terminal's image cut into tiles of whole cells, so that a change is
// sent as the few tiles it touches, each drawn at the cell where its top
// left corner lies: a tile's pixels then land exactly where the whole
// image, drawn from the top left cell, has them.

#include "platform/terminal/image_room.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace tarvell {

// A tile is at least this big (in whole cells), so that a terminal of tiny
// cells still has a few hundred tiles rather than thousands.
inline constexpr int MIN_TILE_WIDTH_PX = 64;
inline constexpr int MIN_TILE_HEIGHT_PX = 12;

// A rectangle of the image in pixels; index is the tile's number, row by
// row, for a single tile (of a run of tiles, its first one's).
struct ImageRect {
    int x_px = 0;
    int y_px = 0;
    int width_px = 0;
    int height_px = 0;
    int index = 0;
};

struct ImageTiles {
    int image_width_px = 0;
    int image_height_px = 0;
    int cell_width_px = 0;
    int cell_height_px = 0;
    int tile_width_px = 0;
    int tile_height_px = 0;
    int columns = 0; // tiles across; the last ones may be cut short
    int rows = 0;
};

bool operator==(const ImageTiles& a, const ImageTiles& b);

// The tiles of an image of width x height pixels on that terminal; false
// when the terminal does not tell its cell size in pixels.
bool image_tiles_for(const TerminalPixels& terminal, int width_px, int height_px, ImageTiles& tiles);

// The tiles whose pixels differ between before and after (both of the
// tiles' image size, one byte a pixel), row by row.
std::vector<ImageRect> changed_tiles(const ImageTiles& tiles, const std::vector<std::uint8_t>& before,
                                     const std::vector<std::uint8_t>& after);

// Joins tiles next to each other in a row, then runs of the same width
// one below the other, into larger rectangles (tiles as changed_tiles
// gives them).
std::vector<ImageRect> joined_tiles(const std::vector<ImageRect>& tiles);

// The pixels of rect, row by row, out of an image width_px wide.
std::vector<std::uint8_t> cut_out(const std::vector<std::uint8_t>& pixels, int width_px, const ImageRect& rect);

// The escape sequence that moves the cursor to the cell at pixel (x, y).
std::string cursor_to_cell(const ImageTiles& tiles, int x_px, int y_px);

} // namespace tarvell

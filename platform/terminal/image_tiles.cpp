/*
 * Splits an image into tiles that cover whole terminal cells, so that only the parts that differ
 * between two frames need to be sent. image_tiles_for fixes the grid, changed_tiles compares two
 * frames of one byte a pixel against it, and joined_tiles merges neighbours into larger
 * rectangles. For such a rectangle, cut_out copies the pixels and cursor_to_cell gives the escape
 * sequence for its top left corner. The functions share no state beyond the grid and rectangles
 * passed between them.
 */
#include "platform/terminal/image_tiles.hpp"

#include <algorithm>
#include <string>

namespace tarvell {

// The tile columns and rows are left out because image_tiles_for derives them from the sizes
// compared here.
bool operator==(const ImageTiles& a, const ImageTiles& b)
{
    return a.image_width_px == b.image_width_px && a.image_height_px == b.image_height_px &&
           a.tile_width_px == b.tile_width_px && a.tile_height_px == b.tile_height_px &&
           a.cell_width_px == b.cell_width_px && a.cell_height_px == b.cell_height_px;
}

bool image_tiles_for(const TerminalPixels& terminal, int width_px, int height_px, ImageTiles& tiles)
{
    const TerminalSize cells = terminal.cells;
    if (cells.columns <= 0 || cells.rows <= 0 || terminal.width_px <= 0 || terminal.height_px <= 0 || width_px <= 0 ||
        height_px <= 0)
        return false;
    // Rounding down drops a border counted in the pixels: 644 pixels over 80 columns give cells 8
    // wide.
    const int cell_width_px = terminal.width_px / cells.columns;
    const int cell_height_px = terminal.height_px / cells.rows;
    if (cell_width_px <= 0 || cell_height_px <= 0)
        return false;
    tiles.image_width_px = width_px;
    tiles.image_height_px = height_px;
    tiles.cell_width_px = cell_width_px;
    tiles.cell_height_px = cell_height_px;
    // Rounded up to whole cells, since the cursor can only be placed on a cell: a minimum of 64
    // with cells 10 wide would give tiles of 70.
    tiles.tile_width_px = (MIN_TILE_WIDTH_PX + cell_width_px - 1) / cell_width_px * cell_width_px;
    tiles.tile_height_px = (MIN_TILE_HEIGHT_PX + cell_height_px - 1) / cell_height_px * cell_height_px;
    // The last column and row may be partly filled: 640 pixels in tiles of 70 make 10 columns, the
    // last one 10 pixels wide.
    tiles.columns = (width_px + tiles.tile_width_px - 1) / tiles.tile_width_px;
    tiles.rows = (height_px + tiles.tile_height_px - 1) / tiles.tile_height_px;
    return true;
}

std::vector<ImageRect> changed_tiles(const ImageTiles& tiles, const std::vector<std::uint8_t>& before,
                                     const std::vector<std::uint8_t>& after)
{
    std::vector<ImageRect> changed;
    const std::size_t size =
        static_cast<std::size_t>(tiles.image_width_px) * static_cast<std::size_t>(tiles.image_height_px);
    // Too short a buffer gives the same empty result as two equal frames.
    if (before.size() < size || after.size() < size)
        return changed;
    // The changed columns of each line, in tiles; a line at a time keeps
    // the comparison in the order the pixels lie.
    std::vector<bool> row_changed(static_cast<std::size_t>(tiles.columns));
    for (int tile_row = 0; tile_row < tiles.rows; ++tile_row) {
        std::fill(row_changed.begin(), row_changed.end(), false);
        const int top = tile_row * tiles.tile_height_px;
        const int bottom = std::min(top + tiles.tile_height_px, tiles.image_height_px);
        for (int y = top; y < bottom; ++y) {
            const std::size_t line = static_cast<std::size_t>(y) * static_cast<std::size_t>(tiles.image_width_px);
            for (int x = 0; x < tiles.image_width_px; ++x) {
                if (before[line + static_cast<std::size_t>(x)] != after[line + static_cast<std::size_t>(x)])
                    row_changed[static_cast<std::size_t>(x / tiles.tile_width_px)] = true;
            }
        }
        // Rectangles come out row by row and left to right, the order joined_tiles depends on.
        for (int column = 0; column < tiles.columns; ++column) {
            if (!row_changed[static_cast<std::size_t>(column)])
                continue;
            ImageRect rect;
            rect.x_px = column * tiles.tile_width_px;
            rect.y_px = top;
            rect.width_px = std::min(tiles.tile_width_px, tiles.image_width_px - rect.x_px);
            rect.height_px = bottom - top;
            rect.index = tile_row * tiles.columns + column;
            changed.push_back(rect);
        }
    }
    return changed;
}

// Joins in two passes, first along each row, then downwards. Four changed tiles of 70 x 80 in a
// square become two runs of 140 x 80, then one rectangle of 140 x 160. A joined rectangle keeps
// the index of its first tile.
std::vector<ImageRect> joined_tiles(const std::vector<ImageRect>& tiles)
{
    std::vector<ImageRect> across;
    for (const ImageRect& tile : tiles) {
        if (!across.empty()) {
            ImageRect& last = across.back();
            // Only the latest run is looked at, so tiles of a row must arrive from left to right.
            if (last.y_px == tile.y_px && last.x_px + last.width_px == tile.x_px) {
                last.width_px += tile.width_px;
                continue;
            }
        }
        across.push_back(tile);
    }
    std::vector<ImageRect> joined;
    for (const ImageRect& run : across) {
        // A run may grow down from the one of the same columns that ends
        // just above it.
        bool merged = false;
        for (auto above = joined.rbegin(); above != joined.rend(); ++above) {
            // Position and width must both match, or the union would not be a rectangle; a run
            // wider than the one above starts its own.
            if (above->y_px + above->height_px == run.y_px && above->x_px == run.x_px &&
                above->width_px == run.width_px) {
                above->height_px += run.height_px;
                merged = true;
                break;
            }
        }
        if (!merged)
            joined.push_back(run);
    }
    return joined;
}

// The rectangle must lie inside the image, as nothing is checked here. The copy is packed, its
// lines rect.width_px apart.
std::vector<std::uint8_t> cut_out(const std::vector<std::uint8_t>& pixels, int width_px, const ImageRect& rect)
{
    std::vector<std::uint8_t> part(static_cast<std::size_t>(rect.width_px) * static_cast<std::size_t>(rect.height_px));
    for (int y = 0; y < rect.height_px; ++y) {
        const auto from = pixels.begin() + static_cast<std::ptrdiff_t>(rect.y_px + y) * width_px + rect.x_px;
        std::copy(from, from + rect.width_px, part.begin() + static_cast<std::ptrdiff_t>(y) * rect.width_px);
    }
    return part;
}

std::string cursor_to_cell(const ImageTiles& tiles, int x_px, int y_px)
{
    // Terminal rows and columns count from 1, row first: with cells of 10 x 20, the pixel (70, 80)
    // gives row 5, column 8. A pixel inside a cell rounds down to that cell's corner.
    return "\x1b[" + std::to_string(y_px / tiles.cell_height_px + 1) + ';' +
           std::to_string(x_px / tiles.cell_width_px + 1) + 'H';
}

} // namespace tarvell

#pragma once
// Where the editor draws a hole's grid, in pixels of its 640 x 200 screen:
// cells of 16 x 16 at (16x + 1, 16y + 1) inside a one-pixel frame. The
// course picture lays out each of its grids the same way.

#include <cstdint>

namespace tarvell {

inline constexpr std::int16_t CELL_SIZE_PX = 16;
inline constexpr std::int16_t GRID_FRAME_RIGHT_PX = 481;
inline constexpr std::int16_t GRID_FRAME_BOTTOM_PX = 161;

// Top left pixel of grid cell (x, y).
constexpr std::int16_t cell_left_px(int x)
{
    return static_cast<std::int16_t>(CELL_SIZE_PX * x + 1);
}
constexpr std::int16_t cell_top_px(int y)
{
    return static_cast<std::int16_t>(CELL_SIZE_PX * y + 1);
}

} // namespace tarvell

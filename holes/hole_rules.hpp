#pragma once
// The rules of a hole's grid that the editor keeps while painting and the
// checker finds broken: the grid's bounds, and where the editor lays a
// green's centre.

#include "course/hole_record.hpp"

#include <cstdint>

namespace tarvell {

inline constexpr std::int16_t LAST_COLUMN = GRID_COLUMNS - 1;
inline constexpr std::int16_t LAST_ROW = GRID_ROWS - 1;

constexpr bool inside_grid(int x, int y)
{
    return x >= 0 && x <= LAST_COLUMN && y >= 0 && y <= LAST_ROW;
}

// A cell of the grid's outermost ring.
constexpr bool on_edge(int x, int y)
{
    return x == 0 || x == LAST_COLUMN || y == 0 || y == LAST_ROW;
}

// The editor keeps one cell between a new green's ring and every edge.
inline constexpr std::int16_t GREEN_CENTRE_MIN_X = 2;
inline constexpr std::int16_t GREEN_CENTRE_MAX_X = GRID_COLUMNS - 3;
inline constexpr std::int16_t GREEN_CENTRE_MIN_Y = 2;
inline constexpr std::int16_t GREEN_CENTRE_MAX_Y = GRID_ROWS - 3;

} // namespace tarvell

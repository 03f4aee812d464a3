#pragma once
// Checks of what every laid-out hole must be: one tee, one green centre with
// its eight ring cells around it, one cup, codes in range, and the tee and
// green columns the par allows; and of a whole course file of such holes.

#include "course/hole_record.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tarvell {

struct Cell {
    int x = -1;
    int y = -1;
};

inline int count_terrain(const HoleMap& hole, std::int16_t code, Cell* last = nullptr)
{
    int count = 0;
    for (int x = 0; x < GRID_COLUMNS; ++x)
        for (int y = 0; y < GRID_ROWS; ++y)
            if (hole.terrain[x][y] == code) {
                ++count;
                if (last != nullptr)
                    *last = Cell{x, y};
            }
    return count;
}

inline int count_slope(const HoleMap& hole, std::int16_t code)
{
    int count = 0;
    for (int x = 0; x < GRID_COLUMNS; ++x)
        for (int y = 0; y < GRID_ROWS; ++y)
            count += hole.slope[x][y] == code;
    return count;
}

struct ColumnRange {
    int low;
    int high;
    bool holds(int column) const { return column >= low && column <= high; }
};

// Tee and green columns by par, laid left to right and mirrored.
struct ParColumns {
    ColumnRange tee, green, mirrored_tee, mirrored_green;
};

inline ParColumns par_columns(int par)
{
    switch (par) {
    case 3: return {{0, 4}, {10, 21}, {25, 29}, {8, 19}};
    case 4: return {{0, 3}, {20, 27}, {26, 29}, {2, 9}};
    default: return {{0, 2}, {25, 28}, {27, 29}, {1, 4}};
    }
}

inline void expect_valid_hole(const HoleMap& hole, int par)
{
    EXPECT_EQ(hole.par, par);
    Cell tee, green;
    ASSERT_EQ(count_terrain(hole, TERRAIN_TEE, &tee), 1);
    ASSERT_EQ(count_terrain(hole, TERRAIN_GREEN, &green), 1);
    EXPECT_EQ(count_terrain(hole, TERRAIN_GREEN_RING), 8);
    EXPECT_EQ(count_slope(hole, SLOPE_CUP), 1);
    ASSERT_TRUE(green.x >= 1 && green.x <= 28 && green.y >= 1 && green.y <= 8)
        << "green at " << green.x << "," << green.y;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (dx != 0 || dy != 0) {
                EXPECT_EQ(hole.terrain[green.x + dx][green.y + dy], TERRAIN_GREEN_RING);
            }
    for (int x = 0; x < GRID_COLUMNS; ++x)
        for (int y = 0; y < GRID_ROWS; ++y) {
            EXPECT_TRUE(hole.terrain[x][y] >= 0 && hole.terrain[x][y] <= 9);
            EXPECT_TRUE(hole.slope[x][y] >= 0 && hole.slope[x][y] <= 5);
        }
    const ParColumns columns = par_columns(par);
    if (columns.tee.holds(tee.x)) {
        EXPECT_TRUE(columns.green.holds(green.x)) << "par " << par << " tee " << tee.x << " green " << green.x;
    } else {
        EXPECT_TRUE(columns.mirrored_tee.holds(tee.x) && columns.mirrored_green.holds(green.x))
            << "par " << par << " tee " << tee.x << " green " << green.x;
    }
}

// Checks a course file's bytes: its length, every record's marker, each
// hole valid, and the pars six or three of each.
inline void expect_course(const std::vector<std::uint8_t>& bytes, int holes)
{
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(holes) * HOLE_RECORD_SIZE);
    int par_count[6] = {};
    for (int i = 0; i < holes; ++i) {
        HoleRecord record{};
        std::copy_n(bytes.begin() + i * HOLE_RECORD_SIZE, HOLE_RECORD_SIZE, record.bytes.begin());
        EXPECT_EQ(record.bytes[0], RECORD_MARKER) << "hole " << i + 1;
        HoleMap hole{};
        decode_hole_record(record, hole);
        ASSERT_TRUE(hole.par >= 3 && hole.par <= 5) << "hole " << i + 1;
        ++par_count[hole.par];
        expect_valid_hole(hole, hole.par);
    }
    for (int par = 3; par <= 5; ++par)
        EXPECT_EQ(par_count[par], holes / 3) << "par " << par;
}

} // namespace tarvell

#pragma once
// Holes and course files for the checker's tests: one sound hole to break
// in chosen ways, and the bytes of a course of such holes.

#include "course/hole_record.hpp"

#include <cstdint>
#include <vector>

namespace tarvell {

inline constexpr int TEE_X = 2, TEE_Y = 5;
inline constexpr int GREEN_X = 20, GREEN_Y = 5;
inline constexpr int CUP_X = 25, CUP_Y = 5;

// The 3 x 3 green around (x, y): ring cells, and the centre.
inline void lay_green(HoleMap& hole, int x, int y)
{
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (x + dx >= 0 && x + dx < GRID_COLUMNS && y + dy >= 0 && y + dy < GRID_ROWS)
                hole.terrain[x + dx][y + dy] = TERRAIN_GREEN_RING;
    hole.terrain[x][y] = TERRAIN_GREEN;
}

// A new hole (rough, level, par 4) with a tee, a green and a cup.
inline HoleMap sound_hole()
{
    HoleMap hole{};
    make_new_hole(hole);
    hole.terrain[TEE_X][TEE_Y] = TERRAIN_TEE;
    lay_green(hole, GREEN_X, GREEN_Y);
    hole.slope[CUP_X][CUP_Y] = SLOPE_CUP;
    return hole;
}

inline std::vector<std::uint8_t> course_bytes(const std::vector<HoleMap>& holes)
{
    std::vector<std::uint8_t> bytes;
    for (const HoleMap& hole : holes) {
        HoleRecord record{};
        encode_hole_record(hole, record);
        bytes.insert(bytes.end(), record.bytes.begin(), record.bytes.end());
    }
    return bytes;
}

} // namespace tarvell

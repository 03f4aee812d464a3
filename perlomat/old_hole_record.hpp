#pragma once
// The hole record of the previous course file format: 601 bytes, no
// marker, the par first, then a terrain plane in an older numbering and
// the slope plane, both row by row like the current record.

#include "course/hole_record.hpp"

#include <cstdint>

namespace tarvell {

inline constexpr std::int16_t OLD_HOLE_RECORD_SIZE = 601;
inline constexpr std::int16_t OLD_PAR_LOWEST = 3;
inline constexpr std::int16_t OLD_PAR_HIGHEST = 5;
inline constexpr std::int16_t OLD_TERRAIN_HIGHEST = 20;
// What convert_terrain gives for an old value that has no terrain code.
inline constexpr std::int16_t NO_TERRAIN_CODE = -1;

// The current terrain code of an old terrain value (0 to 20), or
// NO_TERRAIN_CODE for any other value.
std::int16_t convert_terrain(std::int16_t old_value);

// Converts count old terrain bytes into current codes; false when any of
// them has no code (what is in codes is then of no use).
bool convert_terrain_cells(const std::uint8_t* old_cells, std::uint8_t* codes, int count);

} // namespace tarvell

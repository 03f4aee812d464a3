#pragma once
// One random hole: terrain patches on fairway, a tee and a 3 x 3 green
// placed by par, slope patches on level ground and one cup. The order of
// the draws is fixed: with a given sequence of random values it alone
// decides the hole.

#include "course/hole_record.hpp"
#include "coursegen/random_source.hpp"

#include <cstdint>

namespace tarvell {

using HolePlane = std::int16_t[GRID_COLUMNS][GRID_ROWS];

inline constexpr int PATCHES_PER_PLANE = 11;

// Paints one random rectangle of code into the plane: four draws, x, y,
// then the extents w (0..9) and h (0..4). A rectangle that would pass the
// right or the bottom edge is moved left or up to end on it, never cut.
void place_patch(HolePlane& plane, std::int16_t code, RandomSource& random);

// Fills both planes of the hole with one random hole of the given par
// (3, 4, or anything else for 5) and sets its par.
void lay_out_hole(HoleMap& hole, std::int16_t par, RandomSource& random);

} // namespace tarvell

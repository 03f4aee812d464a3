#pragma once
// The pars of a course's holes: 3, 4, 5 repeated, shuffled for each run.

#include "coursegen/random_source.hpp"

#include <cstdint>

namespace tarvell {

inline constexpr int MAX_COURSE_HOLES = 18;
inline constexpr int SHUFFLE_SWAPS = 50;

using ParList = std::int16_t[MAX_COURSE_HOLES];

// 3, 4, 5, 3, 4, 5, ... in all 18 entries.
void reset_par_list(ParList& pars);

// SHUFFLE_SWAPS times: draws a, then b, both modulo num_holes (1..18), and
// exchanges entries a and b. Entries from num_holes on are left alone.
void shuffle_par_list(ParList& pars, std::int16_t num_holes, RandomSource& random);

} // namespace tarvell

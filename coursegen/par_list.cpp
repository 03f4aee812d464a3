/*
 * Builds the pars by pattern, then shuffles only by exchanging entries, so the first 9 still hold
 * three of each par.
 */
#include "coursegen/par_list.hpp"

namespace tarvell {

void reset_par_list(ParList& pars)
{
    for (int i = 0; i < MAX_COURSE_HOLES; ++i)
        pars[i] = static_cast<std::int16_t>(3 + i % 3);
}

void shuffle_par_list(ParList& pars, std::int16_t num_holes, RandomSource& random)
{
    // Past 18 the draws could index beyond the array.
    if (num_holes < 1 || num_holes > MAX_COURSE_HOLES)
        return;
    for (int swap = 0; swap < SHUFFLE_SWAPS; ++swap) {
        const std::int16_t a = draw_mod(random, num_holes);
        const std::int16_t b = draw_mod(random, num_holes);
        const std::int16_t kept = pars[a];
        pars[a] = pars[b];
        pars[b] = kept;
    }
}

} // namespace tarvell

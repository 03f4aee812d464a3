/*
 * Checks the par list in three steps: the starting order, one shuffle with known draws, and many
 * seeded shuffles. Each shuffle test resets the list first, so its result depends on the draws
 * alone.
 */
#include "coursegen/par_list.hpp"

#include "coursegen/tests/sequence_random.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tarvell {
namespace {

// Copies the first count entries into a vector so that gtest can compare and print them; count
// must not exceed MAX_COURSE_HOLES.
std::vector<std::int16_t> entries(const ParList& pars, int count = MAX_COURSE_HOLES)
{
    return std::vector<std::int16_t>(pars, pars + count);
}

TEST(ParList, StartsAsThreeFourFiveSixTimes)
{
    ParList pars{};
    reset_par_list(pars);
    EXPECT_EQ(entries(pars), (std::vector<std::int16_t>{3, 4, 5, 3, 4, 5, 3, 4, 5, 3, 4, 5, 3, 4, 5, 3, 4, 5}));
}

TEST(ParList, ShuffleDrawsAThenBAndExchangesThem)
{
    // Swaps (0, 2), then (7, 3) as 16 and 21 modulo 9, then (4, 4) which
    // changes nothing; the remaining 47 swaps are (0, 0).
    SequenceRandom random({0, 2, 16, 21, 4, 4});
    ParList pars{};
    reset_par_list(pars);
    // The first two swaps turn 3 4 5 3 4 5 3 4 5 into 5 4 3 4 4 5 3 3 5; entries from index 9 on
    // keep their starting values.
    shuffle_par_list(pars, 9, random);
    EXPECT_EQ(random.draws, 2u * SHUFFLE_SWAPS);
    EXPECT_EQ(entries(pars), (std::vector<std::int16_t>{5, 4, 3, 4, 4, 5, 3, 3, 5, 3, 4, 5, 3, 4, 5, 3, 4, 5}));
}

TEST(ParList, ShuffleKeepsTheCountOfEachPar)
{
    LcgRandom random;
    for (std::uint16_t seed = 0; seed < 200; ++seed) {
        random.seed(seed);
        for (std::int16_t holes : std::initializer_list<std::int16_t>{9, 18}) {
            ParList pars{};
            reset_par_list(pars);
            shuffle_par_list(pars, holes, random);
            // Both lengths are multiples of three, so the used part starts with holes / 3 of each
            // par, and exchanges inside it cannot change that.
            const std::vector<std::int16_t> used = entries(pars, holes);
            for (std::int16_t par : std::initializer_list<std::int16_t>{3, 4, 5})
                EXPECT_EQ(std::count(used.begin(), used.end(), par), holes / 3) << "seed " << seed;
            // Entries past the course's holes are never touched.
            for (int i = holes; i < MAX_COURSE_HOLES; ++i)
                EXPECT_EQ(pars[i], 3 + i % 3);
        }
    }
}

} // namespace
} // namespace tarvell

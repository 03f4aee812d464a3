#include "coursegen/hole_layout.hpp"

#include "coursegen/tests/hole_checks.hpp"
#include "coursegen/tests/sequence_random.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace tarvell {
namespace {

using Picture = std::vector<std::string>; // GRID_ROWS rows of GRID_COLUMNS digits

void expect_plane(const HolePlane& plane, const Picture& picture, const char* what)
{
    ASSERT_EQ(picture.size(), static_cast<std::size_t>(GRID_ROWS));
    for (int y = 0; y < GRID_ROWS; ++y) {
        ASSERT_EQ(picture[y].size(), static_cast<std::size_t>(GRID_COLUMNS)) << what << " row " << y;
        std::string row;
        for (int x = 0; x < GRID_COLUMNS; ++x)
            row += static_cast<char>('0' + plane[x][y]);
        EXPECT_EQ(row, picture[y]) << what << " row " << y;
    }
}

// Every draw of one par-4 hole, in order, and the hole they make. Several
// values are larger than their modulus, so that the remainder is what
// counts.
TEST(LayOutHole, FixedDrawsGiveThisHoleCellByCell)
{
    // clang-format off
    SequenceRandom random({
        // Terrain patches: code (redrawn while 0, 6 or 7), then x, y, w, h.
        10, 16, 27, 2, 30, 0, 2, 1, // rough at 0..2 x 0..1, after three refused codes
        3, 5, 0, 1, 1,              // banker 5..6 x 0..1
        4, 27, 8, 4, 3,             // pond, moved left and up to 25..29 x 6..9
        5, 40, 3, 0, 0,             // woods at (10,3)
        8, 11, 3, 1, 0,             // jump 11..12 x 3
        9, 10, 3, 0, 0,             // B.hall over the woods at (10,3)
        1, 26, 7, 0, 0,             // fairway back inside the pond at (26,7)
        12, 0, 9, 0, 0,             // rough at (0,9)
        3, 29, 0, 0, 0,             // banker at (29,0)
        4, 15, 25, 2, 1,            // pond 15..17 x 5..6
        5, 3, 4, 1, 7,              // woods 3..4 x 4..6
        // Tee column 2, green 2 + 20 + 3, tee row 3, green row 2, mirrored.
        6, 8, 13, 9, 3,
        // Slope patches: code, then x, y, w, h.
        4, 0, 0, 0, 0,   // right at (0,0)
        1, 1, 0, 1, 0,   // down 1..2 x 0
        2, 29, 9, 0, 0,  // left at (29,9), covered next
        7, 28, 8, 1, 1,  // up 28..29 x 8..9
        0, 10, 5, 0, 0,  // right, down, left, up in a row at 10..13 x 5
        1, 11, 5, 0, 0,
        2, 12, 5, 0, 0,
        3, 13, 5, 0, 0,
        0, 5, 9, 9, 0,   // right 5..14 x 9
        1, 20, 2, 9, 4,  // down 20..29 x 2..6: ends on the edge, not moved
        2, 0, 7, 0, 0,   // left at (0,7)
        // The cup.
        45, 14,
    });
    // clang-format on
    HoleMap hole{};
    lay_out_hole(hole, 4, random);

    EXPECT_EQ(random.draws, 120u);
    EXPECT_EQ(hole.par, 4);
    expect_plane(hole.terrain,
                 {
                     "222113311111111111111111111113",
                     "222777311111111111111111111111",
                     "111767111111111111111111111111",
                     "111777111198811111111111111011",
                     "111551111111111111111111111111",
                     "111551111111111444111111111111",
                     "111551111111111444111111144444",
                     "111111111111111111111111141444",
                     "111111111111111111111111144444",
                     "211111111111111111111111144444",
                 },
                 "terrain");
    expect_plane(hole.slope,
                 {
                     "011555555555555555555555555555",
                     "555555555555555555555555555555",
                     "555555555555555555551111111111",
                     "555555555555555555551111111111",
                     "555555555555555455551111111111",
                     "555555555501235555551111111111",
                     "555555555555555555551111111111",
                     "255555555555555555555555555555",
                     "555555555555555555555555555533",
                     "555550000000000555555555555533",
                 },
                 "slope");
}

// Patches that change nothing visible (fairway on fairway, small slope
// patches under the cup's draws), around the tee and green draws of a case.
std::vector<std::int16_t> draws_around(std::vector<std::int16_t> tee_and_green)
{
    std::vector<std::int16_t> values;
    for (int patch = 0; patch < PATCHES_PER_PLANE; ++patch)
        values.insert(values.end(), {1, 0, 0, 0, 0});
    values.insert(values.end(), tee_and_green.begin(), tee_and_green.end());
    return values;
}

struct PlacementCase {
    const char* name;
    std::int16_t par;
    std::vector<std::int16_t> draws; // tee column, green offset, tee row, green row, mirror
    Cell tee;
    Cell green;
};

void PrintTo(const PlacementCase& c, std::ostream* os)
{
    *os << c.name;
}

class TeeAndGreen : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(TeeAndGreen, ArePlacedByPar)
{
    const PlacementCase& c = GetParam();
    SequenceRandom random(draws_around(c.draws));
    HoleMap hole{};
    lay_out_hole(hole, c.par, random);
    Cell tee, green;
    ASSERT_EQ(count_terrain(hole, TERRAIN_TEE, &tee), 1);
    ASSERT_EQ(count_terrain(hole, TERRAIN_GREEN, &green), 1);
    EXPECT_EQ(tee.x, c.tee.x);
    EXPECT_EQ(tee.y, c.tee.y);
    EXPECT_EQ(green.x, c.green.x);
    EXPECT_EQ(green.y, c.green.y);
    EXPECT_EQ(count_terrain(hole, TERRAIN_GREEN_RING), 8);
}

INSTANTIATE_TEST_SUITE_P(
    ByPar, TeeAndGreen,
    ::testing::Values(PlacementCase{"Par3Nearest", 3, {0, 0, 0, 0, 0}, {0, 0}, {10, 1}},
                      PlacementCase{"Par3Farthest", 3, {4, 7, 9, 7, 0}, {4, 9}, {21, 8}},
                      PlacementCase{"Par3FarthestMirrored", 3, {4, 7, 9, 7, 1}, {25, 9}, {8, 8}},
                      PlacementCase{"Par4Farthest", 4, {3, 4, 5, 3, 0}, {3, 5}, {27, 4}},
                      PlacementCase{"Par4NearestMirrored", 4, {0, 0, 5, 3, 1}, {29, 5}, {9, 4}},
                      PlacementCase{"Par5Nearest", 5, {0, 0, 2, 5, 0}, {0, 2}, {25, 6}},
                      PlacementCase{"Par5GreenKeptOffTheEdge", 5, {2, 4, 2, 5, 0}, {2, 2}, {28, 6}},
                      PlacementCase{"Par5GreenKeptOffTheEdgeMirrored", 5, {2, 4, 2, 5, 1}, {27, 2}, {1, 6}},
                      PlacementCase{"OtherParIsLaidAsPar5", 6, {1, 1, 0, 0, 0}, {1, 0}, {27, 1}}),
    [](const ::testing::TestParamInfo<PlacementCase>& test) { return std::string(test.param.name); });

TEST(LayOutHole, EveryHoleOfManySeedsIsValid)
{
    LcgRandom random;
    HoleMap hole{};
    for (std::uint16_t seed = 0; seed < 600; ++seed) {
        random.seed(seed);
        for (std::int16_t par : std::initializer_list<std::int16_t>{3, 4, 5}) {
            lay_out_hole(hole, par, random);
            expect_valid_hole(hole, par);
            if (::testing::Test::HasFailure())
                FAIL() << "seed " << seed << " par " << par;
        }
    }
}

TEST(LayOutHole, NothingCarriesOverFromTheLastHole)
{
    HoleMap hole{};
    for (auto& column : hole.terrain)
        for (auto& cell : column)
            cell = TERRAIN_POND;
    for (auto& column : hole.slope)
        for (auto& cell : column)
            cell = SLOPE_CUP;
    SequenceRandom random(draws_around({0, 0, 0, 0, 0}));
    lay_out_hole(hole, 3, random);
    EXPECT_EQ(count_terrain(hole, TERRAIN_POND), 0);
    EXPECT_EQ(count_slope(hole, SLOPE_CUP), 1);
}

struct PatchCase {
    const char* name;
    std::vector<std::int16_t> draws; // x, y, w, h
    int left, top, right, bottom;    // the cells painted, inclusive
};

void PrintTo(const PatchCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlacePatch : public ::testing::TestWithParam<PatchCase> {};

TEST_P(PlacePatch, PaintsTheRectangleMovedIntoTheGrid)
{
    const PatchCase& c = GetParam();
    HolePlane plane{};
    SequenceRandom random(c.draws);
    place_patch(plane, 4, random);
    EXPECT_EQ(random.draws, 4u);
    for (int x = 0; x < GRID_COLUMNS; ++x)
        for (int y = 0; y < GRID_ROWS; ++y) {
            const bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
            EXPECT_EQ(plane[x][y], inside ? 4 : 0) << "cell " << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Clamping, PlacePatch,
    ::testing::Values(PatchCase{"RowEightTallMovesUp", {3, 8, 0, 4}, 3, 5, 3, 9},
                      PatchCase{"ColumnTwentyFiveWideMovesLeft", {25, 1, 9, 0}, 20, 1, 29, 1},
                      PatchCase{"FittingPatchStays", {7, 2, 9, 3}, 7, 2, 16, 5},
                      PatchCase{"EndingOnTheEdgesStays", {20, 5, 9, 4}, 20, 5, 29, 9},
                      PatchCase{"CornerMovesBothWays", {29, 9, 9, 4}, 20, 5, 29, 9},
                      PatchCase{"SingleCellInTheCorner", {29, 9, 0, 0}, 29, 9, 29, 9},
                      PatchCase{"LargestValuesTakeTheirRemainders", {32767, 32767, 32767, 32767}, 7, 7, 14, 9}),
    [](const ::testing::TestParamInfo<PatchCase>& test) { return std::string(test.param.name); });

} // namespace
} // namespace tarvell

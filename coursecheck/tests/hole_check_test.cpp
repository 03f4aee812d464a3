// The faults of one hole: which kinds, which cells, and their texts; and
// that every hole the real coursegen lays out is sound.

#include "coursecheck/fault_text.hpp"
#include "coursecheck/hole_check.hpp"
#include "coursecheck/tests/test_holes.hpp"
#include "coursegen/hole_layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tarvell {
namespace {

struct ExpectedFault {
    FaultKind kind;
    std::vector<FaultCell> cells; // x, y and the code there
    std::string text;
};

struct BrokenHoleCase {
    const char* name;
    std::function<void(HoleMap&)> change; // applied to sound_hole()
    std::vector<ExpectedFault> faults;
};

std::ostream& operator<<(std::ostream& out, const BrokenHoleCase& c)
{
    return out << c.name;
}

std::string fault_text(const HoleFault& fault, std::int16_t par)
{
    char* bytes = nullptr;
    std::size_t length = 0;
    std::FILE* out = open_memstream(&bytes, &length);
    write_fault_text(out, fault, par);
    std::fclose(out);
    std::string text(bytes, length);
    std::free(bytes);
    return text;
}

// clang-format off
const BrokenHoleCase BROKEN_HOLES[] = {
    {"Sound", [](HoleMap&) {}, {}},
    {"TwoTees", [](HoleMap& h) { h.terrain[5][4] = TERRAIN_TEE; },
     {{FaultKind::TEES, {{5, 4, 0}, {2, 5, 0}}, "2 tees, at (5,4) and (2,5)"}}},
    {"ThreeTees", [](HoleMap& h) { h.terrain[5][4] = TERRAIN_TEE; h.terrain[0][9] = TERRAIN_TEE; },
     {{FaultKind::TEES, {{5, 4, 0}, {2, 5, 0}, {0, 9, 0}}, "3 tees, at (5,4), (2,5) and (0,9)"}}},
    {"NoTee", [](HoleMap& h) { h.terrain[TEE_X][TEE_Y] = TERRAIN_FAIRWAY; },
     {{FaultKind::TEES, {}, "no tee"}}},
    {"NoCup", [](HoleMap& h) { h.slope[CUP_X][CUP_Y] = SLOPE_LEVEL; },
     {{FaultKind::CUPS, {}, "no cup"}}},
    {"TwoCups", [](HoleMap& h) { h.slope[0][0] = SLOPE_CUP; },
     {{FaultKind::CUPS, {{0, 0, 4}, {25, 5, 4}}, "2 cups, at (0,0) and (25,5)"}}},
    {"RingMissingACell", [](HoleMap& h) { h.terrain[21][6] = TERRAIN_POND; },
     {{FaultKind::RING_MISSING, {{21, 6, 4}}, "green centre at (20,5) lacks the ring cell at (21,6)"}}},
    // The tee moved onto the ring: one tee still, but the ring is broken.
    {"TeeOnTheRing", [](HoleMap& h) { h.terrain[TEE_X][TEE_Y] = TERRAIN_ROUGH; h.terrain[19][4] = TERRAIN_TEE; },
     {{FaultKind::RING_MISSING, {{19, 4, 0}}, "green centre at (20,5) lacks the ring cell at (19,4)"}}},
    {"StrayRingCell", [](HoleMap& h) { h.terrain[5][5] = TERRAIN_GREEN_RING; },
     {{FaultKind::STRAY_RING, {{5, 5, 7}}, "ring cell next to no green centre, at (5,5)"}}},
    // A centre on the edge, as only a loaded file can have it: the ring
    // cells inside the grid are all there.
    {"GreenAtTheEdge", [](HoleMap& h) {
         for (int x = 19; x <= 21; ++x) for (int y = 4; y <= 6; ++y) h.terrain[x][y] = TERRAIN_ROUGH;
         lay_green(h, 0, 4); },
     {{FaultKind::GREEN_AT_EDGE, {{0, 4, 6}}, "green centre on the edge, its ring off the grid, at (0,4)"}}},
    // coursegen lays such greens: the ring touches the edge, and fits.
    {"RingTouchingTheEdge", [](HoleMap& h) {
         for (int x = 19; x <= 21; ++x) for (int y = 4; y <= 6; ++y) h.terrain[x][y] = TERRAIN_ROUGH;
         lay_green(h, 28, 8); },
     {}},
    {"CentreGoneRingLeft", [](HoleMap& h) { h.terrain[GREEN_X][GREEN_Y] = TERRAIN_GREEN_RING; },
     {{FaultKind::GREENS, {}, "no green centre"},
      {FaultKind::STRAY_RING, {{19, 4, 7}, {20, 4, 7}, {21, 4, 7}, {19, 5, 7}, {20, 5, 7}, {21, 5, 7},
                               {19, 6, 7}, {20, 6, 7}, {21, 6, 7}},
       "9 ring cells next to no green centre, at (19,4), (20,4), (21,4), (19,5), (20,5), (21,5), (19,6), "
       "(20,6) and (21,6)"}}},
    // Two whole greens: the centres are the fault, their rings are not.
    {"TwoGreens", [](HoleMap& h) { lay_green(h, 10, 2); },
     {{FaultKind::GREENS, {{10, 2, 6}, {20, 5, 6}}, "2 green centres, at (10,2) and (20,5)"}}},
    {"Par6", [](HoleMap& h) { h.par = 6; }, {{FaultKind::PAR, {}, "par 6, not 3 to 5"}}},
    {"Par2", [](HoleMap& h) { h.par = 2; }, {{FaultKind::PAR, {}, "par 2, not 3 to 5"}}},
    {"UnknownTerrainCode", [](HoleMap& h) { h.terrain[3][3] = 12; },
     {{FaultKind::TERRAIN_CODE, {{3, 3, 12}}, "terrain code outside 0 to 9: 12 at (3,3)"}}},
    {"UnknownTerrainCodes", [](HoleMap& h) { h.terrain[3][3] = 10; h.terrain[29][9] = 255; },
     {{FaultKind::TERRAIN_CODE, {{3, 3, 10}, {29, 9, 255}}, "terrain codes outside 0 to 9: 10 at (3,3), 255 at (29,9)"}}},
    {"UnknownSlopeCode", [](HoleMap& h) { h.slope[4][4] = 6; },
     {{FaultKind::SLOPE_CODE, {{4, 4, 6}}, "slope code outside 0 to 5: 6 at (4,4)"}}},
    // Faults of several kinds come in one order, whatever the cells.
    {"SeveralKinds", [](HoleMap& h) { h.par = 9; h.slope[CUP_X][CUP_Y] = SLOPE_UP; h.terrain[TEE_X][TEE_Y] = 200; },
     {{FaultKind::PAR, {}, "par 9, not 3 to 5"},
      {FaultKind::TEES, {}, "no tee"},
      {FaultKind::CUPS, {}, "no cup"},
      {FaultKind::TERRAIN_CODE, {{2, 5, 200}}, "terrain code outside 0 to 9: 200 at (2,5)"}}},
};
// clang-format on

class BrokenHole : public ::testing::TestWithParam<BrokenHoleCase> {};

TEST_P(BrokenHole, FaultsAndTheirCells)
{
    const BrokenHoleCase& c = GetParam();
    HoleMap hole = sound_hole();
    c.change(hole);
    HoleCheck check{};
    EXPECT_EQ(check_hole(hole, check), c.faults.empty() ? 1 : 0);
    ASSERT_EQ(check.fault_count, static_cast<int>(c.faults.size()));
    for (int i = 0; i < check.fault_count; ++i) {
        const HoleFault& got = check.faults[i];
        const ExpectedFault& wanted = c.faults[static_cast<std::size_t>(i)];
        EXPECT_EQ(fault_kind_name(got.kind), std::string(fault_kind_name(wanted.kind)));
        ASSERT_EQ(got.cell_count, static_cast<int>(wanted.cells.size())) << fault_kind_name(got.kind);
        for (int j = 0; j < got.cell_count; ++j) {
            const FaultCell& cell = wanted.cells[static_cast<std::size_t>(j)];
            EXPECT_EQ(got.cells[j].x, cell.x);
            EXPECT_EQ(got.cells[j].y, cell.y);
            EXPECT_EQ(got.cells[j].code, cell.code);
        }
        EXPECT_EQ(fault_text(got, check.par), wanted.text);
    }
}

INSTANTIATE_TEST_SUITE_P(Holes, BrokenHole, ::testing::ValuesIn(BROKEN_HOLES),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A hole of nothing but one unknown code names every cell, and the names
// stay inside the fault's table.
TEST(HoleCheck, EveryCellFaultyFitsTheTables)
{
    HoleMap hole{};
    fill_hole(hole, 99, 99);
    hole.par = 0;
    HoleCheck check{};
    EXPECT_EQ(check_hole(hole, check), 0);
    ASSERT_EQ(check.fault_count, 6); // par, tees, greens, cups, terrain and slope codes
    EXPECT_EQ(check.faults[4].cell_count, PLANE_CELLS);
    EXPECT_EQ(check.faults[5].cell_count, PLANE_CELLS);
}

// A hole broken in every way a hole can be at once is reported whole, each
// kind once and in order: one green centre on the edge (whose ring is then
// checked), or two centres (whose rings are not); between them every kind.
TEST(HoleCheck, EveryFaultAtOnceIsReportedWhole)
{
    HoleMap one_centre = sound_hole();
    one_centre.par = 9;
    one_centre.terrain[TEE_X][TEE_Y] = TERRAIN_ROUGH;
    one_centre.terrain[GREEN_X][GREEN_Y] = TERRAIN_ROUGH; // its ring is now stray
    lay_green(one_centre, 0, 0);
    one_centre.terrain[1][1] = TERRAIN_ROUGH;
    one_centre.slope[CUP_X][CUP_Y] = SLOPE_LEVEL;
    one_centre.terrain[15][8] = 99;
    one_centre.slope[15][8] = 99;
    HoleMap two_centres = one_centre;
    lay_green(two_centres, 10, 5);

    const std::vector<FaultKind> one_centre_kinds = {
        FaultKind::PAR,        FaultKind::TEES, FaultKind::GREEN_AT_EDGE, FaultKind::RING_MISSING,
        FaultKind::STRAY_RING, FaultKind::CUPS, FaultKind::TERRAIN_CODE,  FaultKind::SLOPE_CODE};
    const std::vector<FaultKind> two_centres_kinds = {FaultKind::PAR,        FaultKind::TEES, FaultKind::GREENS,
                                                      FaultKind::STRAY_RING, FaultKind::CUPS, FaultKind::TERRAIN_CODE,
                                                      FaultKind::SLOPE_CODE};
    std::vector<bool> seen(HOLE_FAULT_KINDS, false);
    for (const auto& [hole, kinds] :
         {std::pair{one_centre, one_centre_kinds}, std::pair{two_centres, two_centres_kinds}}) {
        HoleCheck check{};
        EXPECT_EQ(check_hole(hole, check), 0);
        std::vector<FaultKind> got;
        for (int i = 0; i < check.fault_count; ++i)
            got.push_back(check.faults[static_cast<std::size_t>(i)].kind);
        EXPECT_EQ(got, kinds);
        for (const FaultKind kind : got)
            seen[static_cast<std::size_t>(kind)] = true;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), HOLE_FAULT_KINDS);
}

// coursegen's own layout, with many generator states and every par.
TEST(HoleCheck, EveryHoleCoursegenLaysOutIsSound)
{
    LcgRandom random;
    for (int seed = 0; seed < 2000; ++seed) {
        random.seed(static_cast<std::uint16_t>(seed * 31));
        for (std::int16_t par = LOWEST_PAR; par <= HIGHEST_PAR; ++par) {
            HoleMap hole{};
            lay_out_hole(hole, par, random);
            HoleCheck check{};
            ASSERT_EQ(check_hole(hole, check), 1)
                << "seed " << seed << " par " << par << ": " << fault_text(check.faults[0], check.par);
        }
    }
}

} // namespace
} // namespace tarvell

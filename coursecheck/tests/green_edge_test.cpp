// A green centre on each edge of the grid, whose ring would leave it, is a
// fault, named at the centre; one cell further in, with the ring touching
// the edge, the hole is sound.

#include "coursecheck/hole_check.hpp"
#include "coursecheck/tests/test_holes.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace tarvell {
namespace {

struct GreenCase {
    const char* name;
    int x, y;
    bool at_edge;
};

std::ostream& operator<<(std::ostream& out, const GreenCase& c)
{
    return out << c.name;
}

class GreenPosition : public ::testing::TestWithParam<GreenCase> {};

TEST_P(GreenPosition, CentreOnAnEdgeIsTheOneFault)
{
    const GreenCase& c = GetParam();
    HoleMap hole = sound_hole();
    for (int x = GREEN_X - 1; x <= GREEN_X + 1; ++x)
        for (int y = GREEN_Y - 1; y <= GREEN_Y + 1; ++y)
            hole.terrain[x][y] = TERRAIN_ROUGH;
    lay_green(hole, c.x, c.y);
    HoleCheck check{};
    EXPECT_EQ(check_hole(hole, check), c.at_edge ? 0 : 1);
    if (!c.at_edge) {
        EXPECT_EQ(check.fault_count, 0);
        return;
    }
    ASSERT_EQ(check.fault_count, 1);
    const HoleFault& fault = check.faults[0];
    EXPECT_EQ(std::string(fault_kind_name(fault.kind)), "green-at-edge");
    ASSERT_EQ(fault.cell_count, 1);
    EXPECT_EQ(fault.cells[0].x, c.x);
    EXPECT_EQ(fault.cells[0].y, c.y);
    EXPECT_EQ(fault.cells[0].code, TERRAIN_GREEN);
}

// No green laid here covers the tee at (2, 5).
INSTANTIATE_TEST_SUITE_P(
    Edges, GreenPosition,
    ::testing::Values(GreenCase{"BottomRow", 10, 9, true}, GreenCase{"TopRow", 10, 0, true},
                      GreenCase{"LeftColumn", 0, 7, true}, GreenCase{"RightColumn", 29, 4, true},
                      GreenCase{"TopLeftCorner", 0, 0, true}, GreenCase{"BottomRightCorner", 29, 9, true},
                      GreenCase{"AboveTheBottomRow", 10, 8, false}, GreenCase{"BelowTheTopRow", 10, 1, false},
                      GreenCase{"RightOfTheLeftColumn", 1, 7, false}, GreenCase{"LeftOfTheRightColumn", 28, 4, false}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace tarvell

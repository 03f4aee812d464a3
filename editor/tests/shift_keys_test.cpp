// Either Shift key drags: the shift-state byte's bit 0 (right Shift) and
// bit 1 (left Shift) each start the copy, alone or together.

#include "editor/tests/editor_session.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace tarvell::editor_testing {
namespace {

using testing::ScratchDirectory;

struct ShiftCase {
    const char* what;
    std::uint8_t shift_state; // held while moving right
    bool drags;
};

void PrintTo(const ShiftCase& c, std::ostream* out)
{
    *out << c.what;
}

class ShiftKeys : public ::testing::TestWithParam<ShiftCase> {};

// The file holds woods at (0, 2). The cursor goes there without Shift, which copies nothing, and
// then three columns to the right with the case's shift state held.
TEST_P(ShiftKeys, DragWoodsOverRough)
{
    EditorSession session;
    HoleMap start = plain_hole();
    start.terrain[0][2] = TERRAIN_WOODS;
    ScratchDirectory::write_file("hole.dat", course_bytes({start}));
    session.move(0, 2);
    session.move(3, 0, GetParam().shift_state);
    session.run({"hole.dat"});
    // A drag copies the cell the cursor leaves into the one it enters, so woods spread over
    // columns 1 to 3; without a drag the file's rough stays.
    const std::int16_t dragged = GetParam().drags ? TERRAIN_WOODS : TERRAIN_ROUGH;
    for (int x = 1; x <= 3; ++x)
        EXPECT_EQ(session.state.edited.hole.terrain[x][2], dragged) << "column " << x;
    // One column past the last step: no copy may run ahead of the cursor.
    EXPECT_EQ(session.state.edited.hole.terrain[4][2], TERRAIN_ROUGH);
}

// Num Lock is set in cases of both outcomes, so its bit is seen neither to start a copy nor to
// stop one.
INSTANTIATE_TEST_SUITE_P(ShiftStates, ShiftKeys,
                         ::testing::Values(ShiftCase{"RightShiftAlone", SHIFT_RIGHT, true},
                                           ShiftCase{"RightShiftWithNumLock", SHIFT_RIGHT | SHIFT_NUM_LOCK, true},
                                           ShiftCase{"LeftShiftAlone", SHIFT_LEFT, true},
                                           ShiftCase{"BothShifts", SHIFT_LEFT | SHIFT_RIGHT | SHIFT_NUM_LOCK, true},
                                           ShiftCase{"NoShift", SHIFT_NUM_LOCK, false}),
                         [](const auto& test) { return std::string(test.param.what); });

} // namespace
} // namespace tarvell::editor_testing

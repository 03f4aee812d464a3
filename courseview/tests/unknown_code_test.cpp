// A code that has no picture (a damaged or foreign file) shows as a
// crossed box, in either plane, and its neighbours are drawn as ever.

#include "courseview/tests/courseview_run.hpp"
#include "editor/tests/editor_session.hpp"

#include <gtest/gtest.h>

namespace tarvell::courseview_testing {
namespace {

using testing::ScratchDirectory;

// Whether cell (x, y) of plane p of the only panel shows the crossed box:
// both diagonals and the outline inside the cell lit, the cell's edge not.
void expect_marker(const testing::PngPixels& picture, int p, int x, int y)
{
    const int left = PICTURE_MARGIN_PX + p * PLANE_STEP_PX + cell_left_px(x);
    const int top = PICTURE_MARGIN_PX + LABEL_HEIGHT_PX + cell_top_px(y);
    for (int k = 1; k < CELL_SIZE_PX - 1; ++k) {
        EXPECT_TRUE(picture.at(left + k, top + k)) << "diagonal at " << k;
        EXPECT_TRUE(picture.at(left + CELL_SIZE_PX - 1 - k, top + k)) << "other diagonal at " << k;
        EXPECT_TRUE(picture.at(left + k, top + 1) && picture.at(left + 1, top + k)) << "outline at " << k;
        EXPECT_FALSE(picture.at(left + k, top) || picture.at(left, top + k)) << "edge at " << k;
    }
}

TEST(UnknownCode, ShowsAsACrossedBoxInEitherPlane)
{
    ScratchDirectory scratch;
    ScratchDirectory::write_file(PICTURE_FILE_NAME, editor_testing::picture_file_bytes());
    HoleMap hole = editor_testing::complete_hole();
    hole.terrain[3][2] = TERRAIN_CODES; // the first code past the table
    hole.slope[4][5] = 255;
    ScratchDirectory::write_file("odd.dat", editor_testing::course_bytes({hole}));
    const ViewRun run = run_view({"odd.dat", "--view", "both", "--aspect", "square"});
    ASSERT_EQ(run.status, COURSEVIEW_DRAWN) << run.errors;
    const testing::PngPixels picture = read_picture("odd.png");
    ASSERT_EQ(picture.width_px, 1000);
    expect_marker(picture, 0, 3, 2);
    expect_marker(picture, 1, 4, 5);
}

} // namespace
} // namespace tarvell::courseview_testing

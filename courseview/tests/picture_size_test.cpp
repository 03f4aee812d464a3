// The size of the picture for each choice of planes, pixel shape, scale
// and columns, for one hole and for many, a last row full or not.

#include "courseview/tests/courseview_run.hpp"
#include "editor/tests/editor_session.hpp"

#include <gtest/gtest.h>

#include <ostream>

namespace tarvell::courseview_testing {
namespace {

using testing::ScratchDirectory;

struct SizeCase {
    const char* test_name;
    int holes;                      // in the course
    std::vector<std::string> extra; // options after the course's name
    int width_px;
    int height_px;
};

void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.test_name;
}

class PictureSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PictureSize, FollowsTheOptions)
{
    const SizeCase& c = GetParam();
    ScratchDirectory scratch;
    ScratchDirectory::write_file(PICTURE_FILE_NAME, editor_testing::picture_file_bytes());
    ScratchDirectory::write_file("c.dat", course_of(c.holes));
    std::vector<std::string> arguments{"c.dat"};
    arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
    const ViewRun run = run_view(arguments);
    ASSERT_EQ(run.status, COURSEVIEW_DRAWN) << run.errors;
    EXPECT_EQ(run.errors, "");
    const testing::PngPixels picture = read_picture("c.png");
    EXPECT_EQ(picture.width_px, c.width_px);
    EXPECT_EQ(picture.height_px, c.height_px);
}

// A panel is a label line (12) over a grid (482 x 162); panels step 512
// across (1008 with both planes) and 192 down, with a margin of 8 round
// the picture, whose width is rounded up to whole bytes. A 4:3 picture
// has 12 lines for every 5 (rounded up).
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Options, PictureSize,
    ::testing::Values(
        SizeCase{"OneHole", 1, {}, 504, 456},
        SizeCase{"OneHoleSquare", 1, {"--aspect", "square"}, 504, 190},
        SizeCase{"OneHoleSlope", 1, {"--view", "slope"}, 504, 456},
        SizeCase{"OneHoleBoth", 1, {"--view", "both"}, 1000, 456},
        SizeCase{"OneHoleScaled", 1, {"--scale", "3"}, 1512, 1368},
        SizeCase{"OneHoleSquareScaled", 1, {"--aspect", "square", "--scale", "8"}, 4032, 1520},
        SizeCase{"FullCourse", 18, {}, 3064, 1378},
        SizeCase{"FullCourseBothSquare", 18, {"--view", "both", "--aspect", "square"}, 6040, 574},
        SizeCase{"FullCourseBothScaled", 18, {"--view", "both", "--scale", "2"}, 12080, 2756},
        SizeCase{"FourAcrossLastRowNotFull", 18, {"--columns", "4"}, 2040, 2300},
        SizeCase{"OneAcross", 3, {"--columns", "1", "--aspect", "square"}, 504, 574},
        SizeCase{"SevenHolesLastRowOfOne", 7, {}, 3064, 917},
        SizeCase{"FewerHolesThanColumns", 2, {"--aspect", "square"}, 1016, 190},
        SizeCase{"OneHoleOfMany", 18, {"--hole", "18", "--view", "both"}, 1000, 456}),
    [](const ::testing::TestParamInfo<SizeCase>& test) { return std::string(test.param.test_name); });
// clang-format on

// --best makes a smaller file of the same picture than the fast default,
// in both shapes.
TEST(Compression, BestIsSmallerAndTheSamePicture)
{
    ScratchDirectory scratch;
    ScratchDirectory::write_file(PICTURE_FILE_NAME, editor_testing::picture_file_bytes());
    ScratchDirectory::write_file("c.dat", course_of(18));
    for (const char* aspect : {"4:3", "square"}) {
        ASSERT_EQ(run_view({"c.dat", "--aspect", aspect, "-o", "fast.png"}).status, COURSEVIEW_DRAWN);
        ASSERT_EQ(run_view({"c.dat", "--aspect", aspect, "--best", "-o", "best.png"}).status, COURSEVIEW_DRAWN);
        EXPECT_LT(ScratchDirectory::read_file("best.png").size(), ScratchDirectory::read_file("fast.png").size())
            << aspect;
        const testing::PngPixels fast = read_picture("fast.png");
        const testing::PngPixels best = read_picture("best.png");
        EXPECT_EQ(fast.width_px, best.width_px);
        EXPECT_EQ(fast.height_px, best.height_px);
        EXPECT_EQ(fast.lit, best.lit) << aspect;
    }
}

} // namespace
} // namespace tarvell::courseview_testing

/*
 * Checks the window's arithmetic on plain numbers, with no display open: the logical area, the
 * first window size and the largest scale a desktop can hold. In the tables a scale of 0 leaves
 * the choice to the desktop and a positive one is a request. A desktop with a side of 0 or less
 * counts as unknown.
 */
#include "platform/window/window_layout.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tarvell {
namespace {

constexpr PixelAspect TALL = PixelAspect::MONITOR_4_3;
constexpr PixelAspect SQUARE = PixelAspect::SQUARE;

TEST(LogicalSize, TallPixelsMakeAFourByThreeArea)
{
    EXPECT_EQ(logical_size(PixelAspect::MONITOR_4_3).width_px, 640);
    EXPECT_EQ(logical_size(PixelAspect::MONITOR_4_3).height_px, 480);
    EXPECT_EQ(logical_size(PixelAspect::SQUARE).width_px, 640);
    EXPECT_EQ(logical_size(PixelAspect::SQUARE).height_px, 200);
}

// One row of the first-size table: usable is the desktop's free area and expected the window's
// size, both in pixels.
struct SizeCase {
    PixelAspect aspect;
    int scale;
    SizePx usable;
    SizePx expected;
};

class FirstWindowSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(FirstWindowSize, FitsTheDesktopWithAMarginAndKeepsTheShape)
{
    const SizeCase& c = GetParam();
    const SizePx size = initial_window_size({c.aspect, c.scale}, c.usable);
    EXPECT_EQ(size.width_px, c.expected.width_px);
    EXPECT_EQ(size.height_px, c.expected.height_px);
}

// With 1040 rows, twice 480 leaves 80 spare and is taken; with 1000 it leaves 40 and is not. A
// desktop below one area gets a fraction, 448 x 336 being 0.7 of 640 x 480, and 320 x 240 is the
// floor. The largest int gives 16 times, so the scale is capped and the sums must not overflow.
INSTANTIATE_TEST_SUITE_P(
    Table, FirstWindowSize,
    ::testing::Values(SizeCase{TALL, 0, {1920, 1040}, {1280, 960}},  // full HD with a task bar
                      SizeCase{TALL, 0, {1920, 1000}, {640, 480}},   // 960 rows would leave no margin
                      SizeCase{TALL, 0, {3840, 2120}, {2560, 1920}}, // 4K
                      SizeCase{SQUARE, 0, {1920, 1040}, {1280, 400}},
                      // the scale of the 4:3 window on the same desktop, not the 2 that 200 rows would fit
                      SizeCase{SQUARE, 0, {1920, 1000}, {640, 200}}, SizeCase{SQUARE, 0, {600, 400}, {448, 140}},
                      SizeCase{TALL, 0, {600, 400}, {448, 336}}, // smaller than one area
                      SizeCase{TALL, 0, {100, 100}, {320, 240}}, // but not tiny
                      SizeCase{TALL, 0, {0, 0}, {640, 480}},     // no desktop size known
                      SizeCase{TALL, 0, {-5, 900}, {640, 480}},
                      SizeCase{SQUARE, 0, {2147483647, 2147483647}, {10240, 3200}},
                      SizeCase{SQUARE, 1, {1920, 1040}, {640, 200}}, // a set scale ignores the desktop
                      SizeCase{TALL, 3, {0, 0}, {1920, 1440}}));

struct ScaleCase {
    const char* name;
    PixelAspect aspect;
    int scale;
    SizePx usable;
    int expected;
};

// A requested scale passes through fitted_scale before the first size is worked out, which is why
// initial_window_size need not look at the desktop for it.
class FittedScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(FittedScale, IsTheLargestUpToTheRequestedThatFitsTheDesktop)
{
    const ScaleCase& c = GetParam();
    EXPECT_EQ(fitted_scale(c.scale, c.aspect, c.usable), c.expected);
}

// The tighter side decides: 1280 x 1024 holds five times 200 rows but only twice 640 columns, so
// the square case gives 2. No margin is kept here, so an exact fit passes and one column less
// drops to 1. The result stays at 1 even where one area is too big, and an unknown desktop leaves
// the request as it is.
INSTANTIATE_TEST_SUITE_P(Table, FittedScale,
                         // clang-format off
    ::testing::Values(
        ScaleCase{"fits_as_asked", TALL, 2, {1920, 1080}, 2},
        ScaleCase{"exactly_the_desktop", TALL, 2, {1280, 960}, 2},
        ScaleCase{"too_tall", TALL, 16, {1280, 1024}, 2},
        ScaleCase{"too_wide", SQUARE, 16, {1280, 1024}, 2},
        ScaleCase{"one_pixel_short", TALL, 2, {1279, 960}, 1},
        ScaleCase{"smaller_than_one_area", TALL, 4, {600, 400}, 1},
        ScaleCase{"desktop_not_known", TALL, 16, {0, 0}, 16},
        ScaleCase{"nonsense_desktop", SQUARE, 5, {-5, 900}, 5}),
                         // clang-format on
                         [](const ::testing::TestParamInfo<ScaleCase>& test) { return std::string(test.param.name); });

} // namespace
} // namespace tarvell

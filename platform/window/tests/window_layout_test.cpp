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

INSTANTIATE_TEST_SUITE_P(
    Table, FirstWindowSize,
    ::testing::Values(SizeCase{TALL, 0, {1920, 1040}, {1280, 960}},  // full HD with a task bar
                      SizeCase{TALL, 0, {1920, 1000}, {640, 480}},   // 960 rows would leave no margin
                      SizeCase{TALL, 0, {3840, 2120}, {2560, 1920}}, // 4K
                      SizeCase{SQUARE, 0, {1920, 1040}, {1280, 400}},
                      SizeCase{TALL, 0, {600, 400}, {448, 336}}, // smaller than one area
                      SizeCase{TALL, 0, {100, 100}, {320, 240}}, // but not tiny
                      SizeCase{TALL, 0, {0, 0}, {640, 480}},     // no desktop size known
                      SizeCase{TALL, 0, {-5, 900}, {640, 480}},
                      SizeCase{SQUARE, 0, {2147483647, 2147483647}, {10240, 3200}},
                      SizeCase{SQUARE, 1, {1920, 1040}, {640, 200}}, // a set scale ignores the desktop
                      SizeCase{TALL, 3, {0, 0}, {1920, 1440}}));

} // namespace
} // namespace tarvell

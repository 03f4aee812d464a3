// The screen pixel under a point of the window, with bars beside the
// picture and at any scale.

#include "platform/window/window_pointer.hpp"

#include <gtest/gtest.h>

namespace tarvell {
namespace {

struct PointerCase {
    WindowArea placement;
    int x, y;
    bool inside;
    int screen_x, screen_y;
};

TEST(ScreenPixelAt, MapsTheWindowOntoTheScreen)
{
    const WindowArea logical_4_3{0, 0, 640, 480};
    const WindowArea barred{100, 0, 1280, 960}; // bars of 100 at each side
    const PointerCase cases[] = {
        {logical_4_3, 0, 0, true, 0, 0},
        {logical_4_3, 639, 479, true, 639, 199},
        {logical_4_3, 320, 240, true, 320, 100},
        {logical_4_3, 10, 2, true, 10, 0},
        {logical_4_3, 10, 3, true, 10, 1}, // 2.4 window rows a screen row
        {barred, 100, 0, true, 0, 0},
        {barred, 101, 4, true, 0, 0},
        {barred, 102, 5, true, 1, 1},
        {barred, 1379, 959, true, 639, 199},
        {barred, 99, 10, false, 0, 2},     // the left bar: the edge nearest
        {barred, 1380, 10, false, 639, 2}, // the right bar
        {barred, 500, -7, false, 200, 0},  // above the window
        {barred, 500, 2000, false, 200, 199},
        {WindowArea{}, 5, 5, false, 0, 0}, // a window of no size
    };
    for (const PointerCase& c : cases) {
        std::int16_t sx = -1;
        std::int16_t sy = -1;
        EXPECT_EQ(screen_pixel_at(c.placement, c.x, c.y, sx, sy), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(sx, c.screen_x) << c.x << "," << c.y;
        EXPECT_EQ(sy, c.screen_y) << c.x << "," << c.y;
    }
}

} // namespace
} // namespace tarvell

/*
 * Works on a frame buffer one pixel at a time, through its x and y rather than its raw bytes.
 * Whole-screen calls pass the full box to the box versions, and comparisons go through lit, so
 * bytes no pixel maps to cannot affect a result.
 */
#include "platform/testing/screen_pixels.hpp"

#include <cstddef>
#include <cstdint>

namespace tarvell::testing {

void light(FrameBuffer& screen, int x, int y)
{
    // The leftmost pixel is the top bit of its byte: x = 10 gives 10 & 7 = 2 and the mask 0x20.
    screen.bytes[static_cast<std::size_t>(video_offset(x, y))] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
}

int lit_count(const FrameBuffer& screen)
{
    return lit_count(screen, 0, 0, SCREEN_WIDTH_PX - 1, SCREEN_HEIGHT_PX - 1);
}

int lit_count(const FrameBuffer& screen, int x1, int y1, int x2, int y2)
{
    int count = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            count += lit(screen, x, y) ? 1 : 0;
    return count;
}

bool same_pixels(const FrameBuffer& a, const FrameBuffer& b)
{
    return same_pixels(a, b, 0, 0, SCREEN_WIDTH_PX - 1, SCREEN_HEIGHT_PX - 1);
}

bool same_pixels(const FrameBuffer& a, const FrameBuffer& b, int x1, int y1, int x2, int y2)
{
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (lit(a, x, y) != lit(b, x, y))
                return false;
    return true;
}

int differing_pixels(const FrameBuffer& a, const FrameBuffer& b)
{
    int differing = 0;
    for (int y = 0; y < SCREEN_HEIGHT_PX; ++y)
        for (int x = 0; x < SCREEN_WIDTH_PX; ++x)
            differing += lit(a, x, y) != lit(b, x, y) ? 1 : 0;
    return differing;
}

} // namespace tarvell::testing

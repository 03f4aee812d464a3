#pragma once
// Setting, counting and comparing the shown pixels of a test screen, the
// whole 640 x 200 screen or a box of it given by inclusive corners.

#include "platform/machine/video_memory.hpp"

namespace tarvell::testing {

// Whether pixel (x, y) is lit.
inline bool lit(const FrameBuffer& screen, int x, int y)
{
    return video_pixel(screen, x, y);
}

// Lights pixel (x, y), leaving the other pixels of its byte as they are.
void light(FrameBuffer& screen, int x, int y);

// Number of lit pixels on the screen, or in the box.
int lit_count(const FrameBuffer& screen);
int lit_count(const FrameBuffer& screen, int x1, int y1, int x2, int y2);

// Whether both screens show the same pixels, everywhere or in the box; the
// unshown bank tails do not count.
bool same_pixels(const FrameBuffer& a, const FrameBuffer& b);
bool same_pixels(const FrameBuffer& a, const FrameBuffer& b, int x1, int y1, int x2, int y2);

// Number of pixels lit on one screen and dark on the other.
int differing_pixels(const FrameBuffer& a, const FrameBuffer& b);

} // namespace tarvell::testing

#pragma once
// The drawing operations worked one pixel at a time, straight from what
// each operation means: the slow reference the byte-wise drawing of the
// screen library is checked against.

#include "screenlib/frame_buffer.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tarvell::testing {

// Applies op to pixel (x, y) when it lies on the screen.
inline void pixel_rule_plot(FrameBuffer& screen, int x, int y, PixelOp op)
{
    if (x < 0 || x >= SCREEN_WIDTH_PX || y < 0 || y >= SCREEN_HEIGHT_PX)
        return;
    std::uint8_t& byte = screen.bytes[static_cast<std::size_t>(video_offset(x, y))];
    const auto bit = static_cast<std::uint8_t>(0x80u >> (x & 7));
    if (op == PIXEL_SET)
        byte = static_cast<std::uint8_t>(byte | bit);
    else if (op == PIXEL_TOGGLE)
        byte = static_cast<std::uint8_t>(byte ^ bit);
    else
        byte = static_cast<std::uint8_t>(byte & ~bit);
}

// A loaded picture: opaque sets or clears each of a row's width pixels;
// OR-ed lights every set bit of its whole data bytes. Drawing stops at a
// width of 0 or above 640 and at a row the array cuts short.
inline void pixel_rule_picture(FrameBuffer& screen, std::span<const std::uint16_t> picture, int x, int y, bool opaque)
{
    std::size_t next = 0;
    for (int row = 0; next < picture.size(); ++row) {
        const int width_px = picture[next++];
        if (width_px == 0 || width_px > SCREEN_WIDTH_PX)
            return;
        const int words = (width_px + 7) / 8;
        if (picture.size() - next < static_cast<std::size_t>(words))
            return;
        const int drawn_px = opaque ? width_px : 8 * words;
        for (int i = 0; i < drawn_px; ++i) {
            const std::uint16_t word = picture[next + static_cast<std::size_t>(i / 8)];
            const bool bit = ((word >> (7 - i % 8)) & 1) != 0;
            if (bit)
                pixel_rule_plot(screen, x + i, y + row, PIXEL_SET);
            else if (opaque)
                pixel_rule_plot(screen, x + i, y + row, PIXEL_CLEAR);
        }
        next += static_cast<std::size_t>(words);
    }
}

// Coordinates are walked only from one pixel before the screen to one
// after it, so that boxes spanning the 16-bit range take no longer.
inline int from_edge(int first)
{
    return std::max(first, -1);
}
inline int to_edge(int last, int limit)
{
    return std::min(last, limit);
}

// Every pixel of the box (inclusive corners) gets op once.
inline void pixel_rule_fill(FrameBuffer& screen, int x1, int y1, int x2, int y2, PixelOp op)
{
    for (int y = from_edge(y1), last_y = to_edge(y2, SCREEN_HEIGHT_PX); y <= last_y; ++y)
        for (int x = from_edge(x1), last_x = to_edge(x2, SCREEN_WIDTH_PX); x <= last_x; ++x)
            pixel_rule_plot(screen, x, y, op);
}

// The outline: top and bottom edges whole, the sides between them; a pixel
// passed twice gets op twice.
inline void pixel_rule_box(FrameBuffer& screen, int x1, int y1, int x2, int y2, PixelOp op)
{
    for (int x = from_edge(x1), last_x = to_edge(x2, SCREEN_WIDTH_PX); x <= last_x; ++x) {
        pixel_rule_plot(screen, x, y1, op);
        pixel_rule_plot(screen, x, y2, op);
    }
    for (int y = from_edge(y1 + 1), last_y = to_edge(y2 - 1, SCREEN_HEIGHT_PX); y <= last_y; ++y) {
        pixel_rule_plot(screen, x1, y, op);
        pixel_rule_plot(screen, x2, y, op);
    }
}

} // namespace tarvell::testing

#pragma once
// Drawing on the 640 x 200 one-bit screen: the address rule, one pixel,
// clearing, filled boxes and box outlines. Coordinates outside the screen
// are never written; boxes are inclusive of both corners.

#include "platform/machine/video_memory.hpp"

#include <cstdint>

namespace tarvell {

using PixelOp = std::int16_t;
inline constexpr PixelOp PIXEL_SET = 0;
inline constexpr PixelOp PIXEL_TOGGLE = 1;
inline constexpr PixelOp PIXEL_CLEAR = 2; // as is every value other than 0 and 1

struct PixelAddress {
    std::uint16_t offset; // byte offset in video memory
    std::uint8_t mask;    // 80h >> (x mod 8)
};

// The byte and bit of pixel (x, y) by the address rule; x and y unchecked.
PixelAddress pixel_address(std::int16_t x, std::int16_t y);
// Applies op to the bits of mask in one byte; an offset past video memory
// is ignored.
void apply_pixel_op(FrameBuffer& screen, std::uint16_t offset, std::uint8_t mask, PixelOp op);

// Sets every pixel to 0; the 192 bytes after each bank's picture are kept.
void clear_screen(FrameBuffer& screen);
void plot_pixel(FrameBuffer& screen, std::int16_t x, std::int16_t y, PixelOp op);
// 0 when the pixel is unlit, otherwise its bit mask (1..128).
std::uint16_t read_pixel(const FrameBuffer& screen, std::int16_t x, std::int16_t y);
// Applies op to every pixel of the box, row by row, each row left to right.
void fill_box(FrameBuffer& screen, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, PixelOp op);
// Applies op to the outline: top edge, bottom edge, then the left and right
// edges without the corners.
void draw_box(FrameBuffer& screen, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, PixelOp op);

} // namespace tarvell

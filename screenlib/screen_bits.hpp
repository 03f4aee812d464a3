#pragma once
// Small helpers shared by the drawing files: whether a pixel lies on the
// screen, and a PixelOp applied to several bits of one byte at once.

#include "screenlib/frame_buffer.hpp"

#include <cstdint>

namespace tarvell {

// Bytes of a bank that hold picture lines (100 lines of 80 bytes).
inline constexpr int BANK_PICTURE_BYTES = VIDEO_LINE_BYTES * (SCREEN_HEIGHT_PX / 2);

constexpr bool on_screen(int x, int y)
{
    return x >= 0 && x < SCREEN_WIDTH_PX && y >= 0 && y < SCREEN_HEIGHT_PX;
}

// The byte after op has been applied to each bit set in mask: PIXEL_SET
// lights them, PIXEL_TOGGLE inverts them, every other value clears them.
constexpr std::uint8_t apply_mask_op(std::uint8_t byte, std::uint8_t mask, PixelOp op)
{
    if (op == PIXEL_SET)
        return static_cast<std::uint8_t>(byte | mask);
    if (op == PIXEL_TOGGLE)
        return static_cast<std::uint8_t>(byte ^ mask);
    return static_cast<std::uint8_t>(byte & ~mask);
}

// The byte with the bits of mask taken from pattern and the others kept.
constexpr std::uint8_t merge_bits(std::uint8_t byte, std::uint8_t pattern, std::uint8_t mask)
{
    return static_cast<std::uint8_t>((byte & ~mask) | (pattern & mask));
}

} // namespace tarvell

#pragma once
// Small helpers shared by the drawing files: whether a pixel lies on the
// screen, a PixelOp applied to several bits of one byte at once, and a run
// of screen bytes read and written as one number.

#include "screenlib/frame_buffer.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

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

// The first byte of the line that holds row y (0..199).
inline std::uint8_t* line_bytes(FrameBuffer& screen, int y)
{
    return &screen.bytes[static_cast<std::size_t>(video_offset(0, y))];
}

// sizeof(Word) screen bytes from bytes on as one number whose top bit is the
// leftmost pixel, so that shifting it right moves pixels right across bytes.
template <typename Word>
Word load_pixels(const std::uint8_t* bytes)
{
    Word word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::little) {
        if constexpr (sizeof word == 8)
            word = __builtin_bswap64(word);
        else
            word = __builtin_bswap32(word);
    }
    return word;
}

// Writes back what load_pixels read, in the same byte order.
template <typename Word>
void store_pixels(std::uint8_t* bytes, Word word)
{
    if constexpr (std::endian::native == std::endian::little) {
        if constexpr (sizeof word == 8)
            word = __builtin_bswap64(word);
        else
            word = __builtin_bswap32(word);
    }
    std::memcpy(bytes, &word, sizeof word);
}

} // namespace tarvell

// The 640 x 200 screen in two interleaved banks: even lines from 0000h, odd
// lines from 2000h, 80 bytes a line, the most significant bit leftmost.
// Every operation here skips pixels that lie off the screen, so no byte
// outside the 16 KB (nor the unshown bank tails) is ever written by a stray
// coordinate.

#include "screenlib/frame_buffer.hpp"

#include "screenlib/screen_bits.hpp"

#include <algorithm>

namespace tarvell {

PixelAddress pixel_address(std::int16_t x, std::int16_t y)
{
    // The coordinates taken as unsigned 16-bit values and the offset cut to
    // 16 bits: the same result as the rule worked in 16-bit arithmetic.
    const auto ux = static_cast<std::uint16_t>(x);
    const auto uy = static_cast<std::uint16_t>(y);
    return PixelAddress{static_cast<std::uint16_t>(video_offset(ux, uy)),
                        static_cast<std::uint8_t>(0x80u >> (ux & 7u))};
}

void apply_pixel_op(FrameBuffer& screen, std::uint16_t offset, std::uint8_t mask, PixelOp op)
{
    if (offset >= VIDEO_MEMORY_BYTES)
        return;
    std::uint8_t& byte = screen.bytes[offset];
    byte = apply_mask_op(byte, mask, op);
}

void clear_screen(FrameBuffer& screen)
{
    // Only the shown part of each bank; its last 192 bytes keep their value.
    std::fill_n(screen.bytes.begin(), BANK_PICTURE_BYTES, std::uint8_t{0});
    std::fill_n(screen.bytes.begin() + VIDEO_BANK_OFFSET, BANK_PICTURE_BYTES, std::uint8_t{0});
}

void plot_pixel(FrameBuffer& screen, std::int16_t x, std::int16_t y, PixelOp op)
{
    if (!on_screen(x, y))
        return;
    const PixelAddress address = pixel_address(x, y);
    apply_pixel_op(screen, address.offset, address.mask, op);
}

std::uint16_t read_pixel(const FrameBuffer& screen, std::int16_t x, std::int16_t y)
{
    if (!on_screen(x, y))
        return 0;
    const PixelAddress address = pixel_address(x, y);
    return static_cast<std::uint16_t>(screen.bytes[address.offset] & address.mask);
}

void fill_box(FrameBuffer& screen, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, PixelOp op)
{
    // Each pixel is visited once, so the whole run of a row's pixels within
    // one byte can be changed at once with a wider mask.
    const int left = std::max<int>(x1, 0);
    const int right = std::min<int>(x2, SCREEN_WIDTH_PX - 1);
    const int top = std::max<int>(y1, 0);
    const int bottom = std::min<int>(y2, SCREEN_HEIGHT_PX - 1);
    if (left > right || top > bottom)
        return;
    const int first_byte = left >> 3;
    const int last_byte = right >> 3;
    const auto first_mask = static_cast<std::uint8_t>(0xFFu >> (left & 7));
    const auto last_mask = static_cast<std::uint8_t>(0xFF00u >> ((right & 7) + 1));
    for (int y = top; y <= bottom; ++y) {
        std::uint8_t* line = &screen.bytes[video_offset(0, y)];
        for (int b = first_byte; b <= last_byte; ++b) {
            std::uint8_t mask = 0xFF;
            if (b == first_byte)
                mask &= first_mask;
            if (b == last_byte)
                mask &= last_mask;
            line[b] = apply_mask_op(line[b], mask, op);
        }
    }
}

void draw_box(FrameBuffer& screen, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, PixelOp op)
{
    // Top and bottom edges own the corners; the sides run between them.
    // The counters are int so that a corner at either end of the 16-bit
    // range cannot make a loop run forever.
    for (int x = x1; x <= x2; ++x)
        plot_pixel(screen, static_cast<std::int16_t>(x), y1, op);
    for (int x = x1; x <= x2; ++x)
        plot_pixel(screen, static_cast<std::int16_t>(x), y2, op);
    for (int y = y1 + 1; y <= y2 - 1; ++y)
        plot_pixel(screen, x1, static_cast<std::int16_t>(y), op);
    for (int y = y1 + 1; y <= y2 - 1; ++y)
        plot_pixel(screen, x2, static_cast<std::int16_t>(y), op);
}

} // namespace tarvell

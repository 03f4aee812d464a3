// The 640 x 200 screen in two interleaved banks: even lines from 0000h, odd
// lines from 2000h, 80 bytes a line, the most significant bit leftmost.
// Every operation here skips pixels that lie off the screen, so no byte
// outside the 16 KB (nor the unshown bank tails) is ever written by a stray
// coordinate.

#include "screenlib/frame_buffer.hpp"

#include "screenlib/screen_bits.hpp"

#include <algorithm>
#include <cstring>

namespace tarvell {

namespace {

// Applies op to pixels left..right (both on the screen, left <= right) of
// one line: the bytes at either end under masks, those between whole.
void apply_op_to_run(std::uint8_t* line, int left, int right, PixelOp op)
{
    const int first_byte = left >> 3;
    const int last_byte = right >> 3;
    const auto first_mask = static_cast<std::uint8_t>(0xFFu >> (left & 7));
    const auto last_mask = static_cast<std::uint8_t>(0xFF00u >> ((right & 7) + 1));
    if (first_byte == last_byte) {
        line[first_byte] = apply_mask_op(line[first_byte], static_cast<std::uint8_t>(first_mask & last_mask), op);
        return;
    }
    line[first_byte] = apply_mask_op(line[first_byte], first_mask, op);
    line[last_byte] = apply_mask_op(line[last_byte], last_mask, op);
    std::uint8_t* middle = line + first_byte + 1;
    const auto middle_bytes = static_cast<std::size_t>(last_byte - first_byte - 1);
    if (op == PIXEL_SET) {
        std::memset(middle, 0xFF, middle_bytes);
    } else if (op == PIXEL_TOGGLE) {
        for (std::size_t i = 0; i < middle_bytes; ++i)
            middle[i] = static_cast<std::uint8_t>(~middle[i]);
    } else {
        std::memset(middle, 0x00, middle_bytes);
    }
}

} // namespace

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
    // Each pixel is visited once whatever the order, so the box is changed
    // a row at a time: two edge bytes under masks and whole bytes between.
    const int left = std::max<int>(x1, 0);
    const int right = std::min<int>(x2, SCREEN_WIDTH_PX - 1);
    const int top = std::max<int>(y1, 0);
    const int bottom = std::min<int>(y2, SCREEN_HEIGHT_PX - 1);
    if (left > right)
        return;
    for (int y = top; y <= bottom; ++y)
        apply_op_to_run(line_bytes(screen, y), left, right, op);
}

void draw_box(FrameBuffer& screen, std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, PixelOp op)
{
    // Top and bottom edges own the corners; the sides run between them. A
    // pixel the outline passes twice (a box one pixel high or wide) gets op
    // twice, as when the outline was drawn pixel by pixel; since every pixel
    // gets the same op, the order in which they are changed does not matter.
    const int left = std::max<int>(x1, 0);
    const int right = std::min<int>(x2, SCREEN_WIDTH_PX - 1);
    if (left <= right) {
        for (const int y : {int{y1}, int{y2}})
            if (y >= 0 && y < SCREEN_HEIGHT_PX)
                apply_op_to_run(line_bytes(screen, y), left, right, op);
    }
    const int top = std::max(y1 + 1, 0);
    const int bottom = std::min(y2 - 1, SCREEN_HEIGHT_PX - 1);
    for (const int x : {int{x1}, int{x2}}) {
        if (x < 0 || x >= SCREEN_WIDTH_PX)
            continue;
        const auto mask = static_cast<std::uint8_t>(0x80u >> (x & 7));
        for (int y = top; y <= bottom; ++y) {
            std::uint8_t& byte = line_bytes(screen, y)[x >> 3];
            byte = apply_mask_op(byte, mask, op);
        }
    }
}

} // namespace tarvell

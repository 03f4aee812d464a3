#pragma once
// Helpers for looking at a test screen.

#include "video_memory.hpp"

#include <cstdint>

namespace tarvell::testing {

inline bool lit(const FrameBuffer& screen, int x, int y)
{
    return video_pixel(screen, x, y);
}

inline int lit_count(const FrameBuffer& screen)
{
    int count = 0;
    for (int y = 0; y < SCREEN_HEIGHT_PX; ++y)
        for (int x = 0; x < SCREEN_WIDTH_PX; ++x)
            count += lit(screen, x, y) ? 1 : 0;
    return count;
}

// Every byte of video memory, the unshown bank tails included.
inline FrameBuffer filled_screen(std::uint8_t value)
{
    FrameBuffer screen;
    screen.bytes.fill(value);
    return screen;
}

// Whether the 192 bytes after each bank's picture all hold value.
inline bool tails_hold(const FrameBuffer& screen, std::uint8_t value)
{
    for (int bank = 0; bank < 2; ++bank)
        for (int offset = 8000; offset < VIDEO_BANK_OFFSET; ++offset)
            if (screen.bytes[bank * VIDEO_BANK_OFFSET + offset] != value)
                return false;
    return true;
}

} // namespace tarvell::testing

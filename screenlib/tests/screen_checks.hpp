#pragma once
// Whole video memory for the screen library's tests, the 192 unshown bytes
// at the end of each bank included: filling it and checking those tails.

#include "platform/machine/video_memory.hpp"

#include <cstdint>

namespace tarvell::testing {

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

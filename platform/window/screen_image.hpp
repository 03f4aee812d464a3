#pragma once
// The picture the window shows: video memory as 640 x 200 pixels, lit
// pixels white on black, with the console cursor drawn over it. The cursor
// is never written into video memory; it lives only in this picture.

#include "platform/video_memory.hpp"

#include <array>
#include <cstdint>

namespace tarvell {

inline constexpr std::uint32_t SCREEN_LIT_ARGB = 0xFFFFFFFFu;
inline constexpr std::uint32_t SCREEN_DARK_ARGB = 0xFF000000u;
// The cursor block covers a whole 8 x 8 console cell.
inline constexpr int CURSOR_CELL_PX = 8;

// Where the blinking cursor stands, and whether it is lit at this moment.
struct CursorMark {
    bool shown = false;
    int column = 0;
    int row = 0;
};

struct ScreenImage {
    // Row by row, 32-bit ARGB.
    std::array<std::uint32_t, SCREEN_WIDTH_PX * SCREEN_HEIGHT_PX> pixels{};
};

// Paints video memory into image, and the cursor as an inverted block over
// its cell when it is shown and its cell lies on the screen.
void paint_screen_image(const FrameBuffer& video, const CursorMark& cursor, ScreenImage& image);

} // namespace tarvell

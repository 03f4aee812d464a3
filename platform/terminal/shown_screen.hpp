#pragma once
// What the terminal shows of the machine: video memory, with the console
// cursor's 8 x 8 cell inverted while the cursor is on. Video memory itself
// is never changed for the cursor.

#include "platform/video_memory.hpp"

namespace tarvell {

inline constexpr int CURSOR_CELL_PX = 8;

struct ConsoleCursor {
    bool visible = false;
    int column = 0; // 0..79
    int row = 0;    // 0..24
};

inline bool operator==(const ConsoleCursor& a, const ConsoleCursor& b)
{
    return a.visible == b.visible && (!a.visible || (a.column == b.column && a.row == b.row));
}

// Whether pixel (x, y), x 0..639 and y 0..199, is lit on the terminal.
inline bool shown_pixel(const FrameBuffer& video, const ConsoleCursor& cursor, int x, int y)
{
    const bool lit = video_pixel(video, x, y);
    const bool in_cursor = cursor.visible && x / CURSOR_CELL_PX == cursor.column && y / CURSOR_CELL_PX == cursor.row;
    return lit != in_cursor;
}

} // namespace tarvell

#include <cstdint>
#include <vector>

namespace tarvell {

// The window's shape: each screen pixel 2.4 times as tall as wide, the
// 200 lines stretched to 480.
inline constexpr int WINDOW_SHAPED_WIDTH_PX = 640;
inline constexpr int WINDOW_SHAPED_HEIGHT_PX = 480;

// The shown screen in the window's shape, one byte a pixel (1 lit, 0 not),
// row by row; each image line takes the screen line it falls on.
inline std::vector<std::uint8_t> window_shaped_pixels(const FrameBuffer& video, const ConsoleCursor& cursor)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(WINDOW_SHAPED_WIDTH_PX * WINDOW_SHAPED_HEIGHT_PX));
    for (int image_y = 0; image_y < WINDOW_SHAPED_HEIGHT_PX; ++image_y) {
        const int y = image_y * SCREEN_HEIGHT_PX / WINDOW_SHAPED_HEIGHT_PX;
        for (int x = 0; x < WINDOW_SHAPED_WIDTH_PX; ++x)
            pixels[static_cast<std::size_t>(image_y * WINDOW_SHAPED_WIDTH_PX + x)] = shown_pixel(video, cursor, x, y) ? 1 : 0;
    }
    return pixels;
}

} // namespace tarvell

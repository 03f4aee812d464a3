#include "platform/window/screen_image.hpp"

namespace tarvell {

void paint_screen_image(const FrameBuffer& video, const CursorMark& cursor, ScreenImage& image)
{
    for (int y = 0; y < SCREEN_HEIGHT_PX; ++y) {
        std::uint32_t* line = &image.pixels[static_cast<std::size_t>(y * SCREEN_WIDTH_PX)];
        const std::uint8_t* bytes = &video.bytes[static_cast<std::size_t>(video_offset(0, y))];
        for (int x = 0; x < SCREEN_WIDTH_PX; ++x)
            line[x] = (bytes[x >> 3] & (0x80 >> (x & 7))) != 0 ? SCREEN_LIT_ARGB : SCREEN_DARK_ARGB;
    }
    constexpr int COLUMNS = SCREEN_WIDTH_PX / CURSOR_CELL_PX;
    constexpr int ROWS = SCREEN_HEIGHT_PX / CURSOR_CELL_PX;
    if (!cursor.shown || cursor.column < 0 || cursor.column >= COLUMNS || cursor.row < 0 || cursor.row >= ROWS)
        return;
    // Inverting keeps the character under the cursor readable, as a block
    // cursor over text does.
    for (int dy = 0; dy < CURSOR_CELL_PX; ++dy) {
        const int y = cursor.row * CURSOR_CELL_PX + dy;
        for (int dx = 0; dx < CURSOR_CELL_PX; ++dx) {
            std::uint32_t &pixel =
                image.pixels[static_cast<std::size_t>(y * SCREEN_WIDTH_PX + cursor.column * CURSOR_CELL_PX + dx)];
            pixel = pixel == SCREEN_LIT_ARGB ? SCREEN_DARK_ARGB : SCREEN_LIT_ARGB;
        }
    }
}

} // namespace tarvell

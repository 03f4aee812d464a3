/*
 * Brings a 32-bit picture up to date with the screen in place, so the picture itself is the record
 * of what was last painted.
 */
#include "platform/window/screen_image.hpp"

namespace tarvell {

ImageArea paint_screen_image(const ScreenView& screen, ScreenImage& image)
{
    // The bounds start inverted: a first change at (5, 3) sets left and right to 5, top and bottom
    // to 3.
    int left = SCREEN_WIDTH_PX, right = -1, top = SCREEN_HEIGHT_PX, bottom = -1;
    for (int y = 0; y < SCREEN_HEIGHT_PX; ++y) {
        std::uint32_t* line = &image.pixels[static_cast<std::size_t>(y * SCREEN_WIDTH_PX)];
        for (int x = 0; x < SCREEN_WIDTH_PX; ++x) {
            const std::uint32_t pixel = shown_pixel(screen, x, y) ? SCREEN_LIT_ARGB : SCREEN_DARK_ARGB;
            if (line[x] == pixel)
                continue;
            line[x] = pixel;
            if (x < left)
                left = x;
            if (x > right)
                right = x;
            if (y < top)
                top = y;
            bottom = y;
        }
    }
    if (right < 0)
        return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

} // namespace tarvell

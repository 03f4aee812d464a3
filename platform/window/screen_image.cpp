#include "platform/window/screen_image.hpp"

namespace tarvell {

void paint_screen_image(const ScreenView& screen, ScreenImage& image)
{
    for (int y = 0; y < SCREEN_HEIGHT_PX; ++y) {
        std::uint32_t* line = &image.pixels[static_cast<std::size_t>(y * SCREEN_WIDTH_PX)];
        for (int x = 0; x < SCREEN_WIDTH_PX; ++x)
            line[x] = shown_pixel(screen, x, y) ? SCREEN_LIT_ARGB : SCREEN_DARK_ARGB;
    }
}

} // namespace tarvell

#pragma once
// The shown screen in the window's shape, for the terminal's sixel and
// kitty images: each screen pixel 2.4 times as tall as wide, the 200 lines
// stretched to 480.

#include "platform/machine/monitor_shape.hpp"
#include "platform/machine/screen_view.hpp"

#include <cstdint>
#include <vector>

namespace tarvell {

inline constexpr int WINDOW_SHAPED_WIDTH_PX = 640;
inline constexpr int WINDOW_SHAPED_HEIGHT_PX = monitor_shaped_lines(SCREEN_HEIGHT_PX); // 480

// One byte a pixel (1 lit, 0 not), row by row; each image line takes the
// screen line it falls on.
inline std::vector<std::uint8_t> window_shaped_pixels(const ScreenView& screen)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(WINDOW_SHAPED_WIDTH_PX * WINDOW_SHAPED_HEIGHT_PX));
    for (int image_y = 0; image_y < WINDOW_SHAPED_HEIGHT_PX; ++image_y) {
        const int y = monitor_source_line(image_y);
        for (int x = 0; x < WINDOW_SHAPED_WIDTH_PX; ++x)
            pixels[static_cast<std::size_t>(image_y * WINDOW_SHAPED_WIDTH_PX + x)] = shown_pixel(screen, x, y) ? 1 : 0;
    }
    return pixels;
}

} // namespace tarvell

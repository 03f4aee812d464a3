#pragma once
// The picture the window shows: the shown screen (screen_view.hpp) as
// 640 x 200 pixels, lit pixels white on black, the cursor's cell inverted
// while the cursor is shown. The cursor lives only in this picture.

#include "platform/machine/screen_view.hpp"

#include <array>
#include <cstdint>

namespace tarvell {

inline constexpr std::uint32_t SCREEN_LIT_ARGB = 0xFFFFFFFFu;
inline constexpr std::uint32_t SCREEN_DARK_ARGB = 0xFF000000u;

struct ScreenImage {
    // Row by row, 32-bit ARGB.
    std::array<std::uint32_t, SCREEN_WIDTH_PX * SCREEN_HEIGHT_PX> pixels{};
};

// A rectangle of the picture, in pixels; empty when width_px is 0.
struct ImageArea {
    int x_px = 0;
    int y_px = 0;
    int width_px = 0;
    int height_px = 0;
};

// Paints the screen, each pixel as shown_pixel has it, into image, and
// returns the smallest rectangle that holds every pixel it changed (empty
// when the picture was already the screen's), so that only that part need
// go to the display.
ImageArea paint_screen_image(const ScreenView& screen, ScreenImage& image);

} // namespace tarvell

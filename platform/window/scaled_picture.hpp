#pragma once
// The picture (screen_image.hpp) drawn at the window's size without a
// renderer: where it lies in the window, black bars around it, and each
// window pixel taking the picture pixel under its centre (nearest pixels,
// as a renderer with nearest scaling samples it), so that a window drawn
// here shows what one drawn by SDL's renderer on the same logical area
// (window_layout.hpp) shows.

#include "platform/startup/settings.hpp"
#include "platform/window/screen_image.hpp"
#include "platform/window/window_layout.hpp"

#include <cstdint>
#include <vector>

namespace tarvell {

// A rectangle of the window, in pixels; empty when width_px or height_px
// is 0.
struct WindowArea {
    int x_px = 0;
    int y_px = 0;
    int width_px = 0;
    int height_px = 0;
};

// Where the picture lies in a window of that size: the logical area
// scaled to fit, centred, with bars at the sides or above and below
// (the rule of SDL_RenderSetLogicalSize).
WindowArea picture_placement(PixelAspect aspect, SizePx window);

// Window pixels of 32 bits, row by row, pitch_px apart.
struct WindowPixels {
    std::uint32_t* pixels = nullptr;
    int pitch_px = 0;
    int width_px = 0;
    int height_px = 0;
};

class ScaledPicture {
public:
    // Lays the picture out for a window of that size; the colours are the
    // window's own values for lit and dark pixels (the bars are dark).
    void lay_out(PixelAspect aspect, SizePx window, std::uint32_t lit, std::uint32_t dark);

    // The smallest window rectangle that holds every window pixel taken
    // from the picture's area (empty for an empty area).
    WindowArea window_area(const ImageArea& area) const;

    // Draws that rectangle of the window (clipped to it) from the picture.
    void draw(const ScreenImage& image, const WindowArea& area, WindowPixels target) const;

    WindowArea whole() const { return {0, 0, window_.width_px, window_.height_px}; }

private:
    SizePx window_;
    WindowArea placement_;
    std::uint32_t lit_ = 0;
    std::uint32_t dark_ = 0;
    // For each window column and row, the picture's column and row under
    // it; -1 in the bars.
    std::vector<std::int16_t> source_x_;
    std::vector<std::int16_t> source_y_;
};

} // namespace tarvell

#pragma once
// The shape and size of the window. The screen is 640 x 200 pixels; on the
// 4:3 monitors it was made for, each pixel was 2.4 times as tall as it was
// wide, so by default the picture is laid out on a 640 x 480 logical area;
// square pixels lay it out on 640 x 200. The window may be resized at will:
// the picture keeps its shape, with black bars at the sides.
//
// Taken from the settings (settings.hpp) when the window opens:
//   TARVELL_ASPECT        "4:3" (the default; "crt" too) or "square";
//   TARVELL_WINDOW_SCALE  a whole number 1..16: the window is that many
//                         times the logical area (with "square" and 1, a
//                         640 x 200 window that shows each screen pixel as
//                         one window pixel, for screenshots); without it the
//                         window fits the desktop with a margin, at the
//                         scale the 4:3 area fits at in either aspect. A scale
//                         that would make the window larger than the
//                         desktop's usable area is brought down to the
//                         largest that fits (fitted_scale).

#include "platform/settings.hpp"

namespace tarvell {

struct WindowOptions {
    PixelAspect aspect = PixelAspect::MONITOR_4_3;
    int scale = 0; // 0: fit the desktop
};

struct SizePx {
    int width_px = 0;
    int height_px = 0;
};

// The area the 640 x 200 screen is laid out on.
SizePx logical_size(PixelAspect aspect);

// The scale to open the window at, for a requested scale of 1 or more:
// the requested one when its window fits in the desktop's usable area (or
// that area is not known), otherwise the largest that fits, at least 1.
int fitted_scale(int scale, PixelAspect aspect, SizePx usable);

// The window's size when it first opens, given the desktop's usable area
// (any values, also none or nonsense: then the plain logical size).
// Without a scale: the largest whole multiple of the logical size that
// leaves a margin, or a smaller size of the same shape on a small desktop.
SizePx initial_window_size(const WindowOptions& options, SizePx usable);

} // namespace tarvell

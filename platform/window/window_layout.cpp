#include "platform/window/window_layout.hpp"

#include "platform/monitor_shape.hpp"
#include "platform/video_memory.hpp"

#include <algorithm>

namespace tarvell {

namespace {

// Room left around the window on the desktop for its frame and the
// desktop's own bars.
constexpr int DESKTOP_MARGIN_PX = 64;
// The smallest first size, however small the desktop claims to be.
constexpr int MIN_WIDTH_PX = 320;

} // namespace

SizePx logical_size(PixelAspect aspect)
{
    // 2.4 window rows for each screen line: 200 lines fill a 4:3 area.
    if (aspect == PixelAspect::SQUARE)
        return {SCREEN_WIDTH_PX, SCREEN_HEIGHT_PX};
    return {SCREEN_WIDTH_PX, monitor_shaped_lines(SCREEN_HEIGHT_PX)};
}

int fitted_scale(int scale, PixelAspect aspect, SizePx usable)
{
    if (usable.width_px <= 0 || usable.height_px <= 0)
        return scale;
    const SizePx logical = logical_size(aspect);
    const int widest = usable.width_px / logical.width_px;
    const int tallest = usable.height_px / logical.height_px;
    return std::max(1, std::min({scale, widest, tallest}));
}

SizePx initial_window_size(const WindowOptions& options, SizePx usable)
{
    const SizePx logical = logical_size(options.aspect);
    if (options.scale > 0)
        return {logical.width_px * options.scale, logical.height_px * options.scale};
    if (usable.width_px <= 0 || usable.height_px <= 0)
        return logical;
    // The scale is the one at which the 4:3 area fits, in either aspect:
    // square pixels show the screen at the same width, only less tall.
    const SizePx fitted = logical_size(PixelAspect::MONITOR_4_3);
    const long room_width = static_cast<long>(usable.width_px) - DESKTOP_MARGIN_PX;
    const long room_height = static_cast<long>(usable.height_px) - DESKTOP_MARGIN_PX;
    const long whole =
        std::min({room_width / fitted.width_px, room_height / fitted.height_px, static_cast<long>(MAX_WINDOW_SCALE)});
    if (whole >= 1)
        return {static_cast<int>(logical.width_px * whole), static_cast<int>(logical.height_px * whole)};
    // A desktop smaller than one 4:3 area: the width at which it would fit,
    // but not below a usable minimum.
    long width = std::min(room_width, room_height * fitted.width_px / fitted.height_px);
    width = std::max(width, static_cast<long>(MIN_WIDTH_PX));
    return {static_cast<int>(width), static_cast<int>(width * logical.height_px / logical.width_px)};
}

} // namespace tarvell

/*
 * Maps a window point to a screen pixel, scaling each axis separately and clamping to the
 * picture's edge.
 */
#include "platform/window/window_pointer.hpp"

#include "platform/video_memory.hpp"

#include <algorithm>

namespace tarvell {

namespace {

// Position within length window pixels mapped onto count screen pixels,
// and whether it lies inside.
bool scale_into(int position, int start, int length, int count, std::int16_t& pixel)
{
    if (length <= 0) {
        pixel = 0;
        return false;
    }
    const long long offset = static_cast<long long>(position) - start;
    // In a picture 1280 wide, offset 1279 gives 1279 * 640 / 1280 = 639, the last column.
    const long long scaled = offset * count / length - (offset < 0 && offset * count % length != 0 ? 1 : 0);
    pixel = static_cast<std::int16_t>(std::clamp<long long>(scaled, 0, count - 1));
    return offset >= 0 && offset < length;
}

} // namespace

bool screen_pixel_at(const WindowArea& placement, int x, int y, std::int16_t& screen_x, std::int16_t& screen_y)
{
    // Both axes are worked out before the results are joined, so screen_y is set even when x is
    // outside.
    const bool inside_x = scale_into(x, placement.x_px, placement.width_px, SCREEN_WIDTH_PX, screen_x);
    const bool inside_y = scale_into(y, placement.y_px, placement.height_px, SCREEN_HEIGHT_PX, screen_y);
    return inside_x && inside_y;
}

} // namespace tarvell

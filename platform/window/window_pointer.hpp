#pragma once
// The pointer over the window as the programs see it: the screen pixel
// (640 x 200) under a point of the window, from where the picture is
// placed in it (picture_placement), and the buttons held.

#include "platform/mouse_queue.hpp"
#include "platform/window/scaled_picture.hpp"

namespace tarvell {

// The screen pixel under window point (x, y) of a picture placed there.
// False for a point in the bars beside the picture or outside the window;
// the pixel is then the nearest one of the picture's edge.
bool screen_pixel_at(const WindowArea& placement, int x, int y, std::int16_t& screen_x, std::int16_t& screen_y);

} // namespace tarvell

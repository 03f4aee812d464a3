#pragma once
// Reads a screenshot back, so that tests can compare what a program showed
// (platform/headless/screenshot_file.hpp writes them).

#include "platform/video_memory.hpp"

#include <string>

namespace tarvell {

// Reads any 640 x 200 PNG (any colour type and depth) into out: a pixel is
// lit when it is bright, its grey level over black above one half. The
// bytes that no screen pixel shows are cleared. Returns false, with the
// reason in error, when the file cannot be read, is not a PNG or has
// another size; out is then left as it was.
bool read_screen_png(const char* path, FrameBuffer& out, std::string& error);

// Reads a 640 x 480 PNG of the screen at the 4:3 monitor's shape (the
// window's screenshots) into out: each screen line from the shown lines it
// was repeated into (monitor_shape.hpp), which must all be the same.
// False, with the reason in error, as read_screen_png.
bool read_monitor_shaped_screen_png(const char* path, FrameBuffer& out, std::string& error);

} // namespace tarvell

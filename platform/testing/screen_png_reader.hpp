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

} // namespace tarvell

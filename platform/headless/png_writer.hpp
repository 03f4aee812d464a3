#pragma once
// Screenshots: the 640 x 200 screen as a PNG file of exactly that size, one
// pixel per screen pixel, lit pixels white and the others black; and the
// reader that tests use to compare what a program showed.

#include "platform/video_memory.hpp"

#include <string>

namespace tarvell {

// Writes the shown part of video memory to path as a one-bit greyscale PNG.
// Returns false, with the reason in error, when the file cannot be written
// (a partly written regular file is removed).
bool write_screen_png(const FrameBuffer& screen, const char* path, std::string& error);

// Reads any 640 x 200 PNG (any colour type and depth) into out: a pixel is
// lit when it is bright, its grey level over black above one half. The
// bytes that no screen pixel shows are cleared. Returns false, with the
// reason in error, when the file cannot be read, is not a PNG or has
// another size; out is then left as it was.
bool read_screen_png(const char* path, FrameBuffer& out, std::string& error);

} // namespace tarvell

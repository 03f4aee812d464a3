#pragma once
// Screenshots: the 640 x 200 screen as a PNG file of exactly that size, one
// pixel per screen pixel, lit pixels white and the others black. Tests read
// them back with platform/testing/screen_png_reader.hpp.

#include "platform/video_memory.hpp"

#include <string>

namespace tarvell {

// Writes the shown part of video memory to path as a one-bit greyscale PNG.
// Returns false, with the reason in error, when the file cannot be written
// (a partly written regular file is removed).
bool write_screen_png(const FrameBuffer& screen, const char* path, std::string& error);

} // namespace tarvell

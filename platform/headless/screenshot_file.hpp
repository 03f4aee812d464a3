#pragma once
// Screenshots: the 640 x 200 screen as a PNG file of exactly that size, one
// pixel per screen pixel, lit pixels white and the others black. Tests read
// them back with platform/testing/screen_png_reader.hpp.

#include "platform/video_memory.hpp"

#include <string>

namespace tarvell {

// Writes the shown part of video memory to path as a one-bit greyscale PNG.
// A file, or a new name, gets the picture only once it is whole, as every
// file the programs write (platform/output_file.hpp): a failure leaves what
// was there as it was, and a picture replaced keeps its mode, owner and
// links. A device or a pipe gets the picture written straight into it.
// Returns false, with the reason in error, when it cannot be written.
bool write_screen_png(const FrameBuffer& screen, const char* path, std::string& error);

} // namespace tarvell

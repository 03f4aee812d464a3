#pragma once
// Screenshots: the 640 x 200 screen as a PNG file of exactly that size, one
// pixel per screen pixel, lit pixels white and the others black. Tests read
// them back with platform/testing/screen_png_reader.hpp.

#include "platform/file_calls.hpp"
#include "platform/video_memory.hpp"

#include <string>

namespace tarvell {

// Writes the shown part of video memory to path as a one-bit greyscale PNG,
// through calls, as every picture file is written (platform/png/png_file.hpp):
// a regular file or a new name gets the picture only once it is whole, a
// failure leaves what was there as it was, and a name that is no regular
// file (a FIFO, a device, a folder) is refused untouched; "-" is standard
// output. Returns false, with the reason in error, when it cannot be written.
bool write_screen_png(FileCalls& calls, const FrameBuffer& screen, const char* path, std::string& error);

} // namespace tarvell

#pragma once
// The course picture written as a PNG file: each source pixel shaped (2.4
// times as tall as wide, or square) and scaled, and the file written as
// every picture file is (platform/png/png_file.hpp): a temporary file
// renamed over the name, or refused when the name is no regular file, so
// that an existing picture is never torn; "-" is standard output.

#include "courseview/course_picture.hpp"
#include "courseview/courseview_options.hpp"
#include "platform/file_calls.hpp"
#include "platform/png/one_bit_png.hpp"

#include <string>

namespace tarvell {

// Writes picture to name, shaped and scaled; 1, or 0 with a one-line
// reason (the name escaped) in problem, the name then as it was.
std::int16_t write_picture_file(FileCalls& calls, const std::string& name, const CoursePicture& picture,
                                PixelShape shape, int scale, std::string& problem,
                                PngCompression compression = PngCompression::FAST);

} // namespace tarvell

#pragma once
// The course picture written as a PNG file, its lines made while it is
// written (course_picture.hpp), and the file written as every picture file
// is (platform/png/png_file.hpp): a temporary file renamed over the name,
// or refused when the name is no regular file, so that an existing picture
// is never torn; "-" is standard output.

#include "courseview/course_picture.hpp"
#include "courseview/courseview_options.hpp"
#include "platform/files/file_calls.hpp"
#include "platform/png/one_bit_png.hpp"

#include <string>

namespace tarvell {

enum class PictureFileResult : std::int16_t {
    WRITTEN,
    NOT_WRITTEN, // the file could not be written; the name is as it was
    NOT_DRAWN,   // a hole could no longer be read; the name is as it was
};

// Writes the picture that lines makes, of layout's size shaped and scaled,
// to name. Anything but WRITTEN comes with a one-line reason (the name
// escaped) in problem.
PictureFileResult write_picture_file(FileCalls& calls, const std::string& name, CourseLines& lines,
                                     const CourseLayout& layout, PixelShape shape, int scale, std::string& problem,
                                     PngCompression compression = PngCompression::FAST);

} // namespace tarvell

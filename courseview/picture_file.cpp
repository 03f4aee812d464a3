/*
 * Joins the line source of the course picture to the PNG writer and sorts a failure into one of
 * two kinds. The writer pulls its lines from the CourseLines object during the write, so a failed
 * write can come from the course as well as from the output file.
 */
#include "courseview/picture_file.hpp"

#include "platform/text/escaped_text.hpp"
#include "platform/png/png_file.hpp"

namespace tarvell {

PictureFileResult write_picture_file(FileCalls& calls, const std::string& name, CourseLines& lines,
                                     const CourseLayout& layout, PixelShape shape, int scale, std::string& problem,
                                     PngCompression compression)
{
    const PictureSize size = shown_size(layout.width_px, layout.height_px, shape, scale);
    OneBitPicture png;
    png.width_px = static_cast<int>(size.width_px);
    png.height_px = static_cast<int>(size.height_px);
    png.made_lines = &lines;
    png.compression = compression;
    std::string reason;
    if (write_png_file(calls, name.c_str(), png, PictureName::ANY_FILE, reason) == PictureWrite::WRITTEN)
        return PictureFileResult::WRITTEN;
    // Asked before the writer's reason is used, because a hole that could not be read is the real
    // cause and must not be reported as a fault of the output name.
    if (!lines.problem().empty()) {
        problem = lines.problem();
        return PictureFileResult::NOT_DRAWN;
    }
    problem = "cannot write " + quoted_text(name) + ": " + reason;
    return PictureFileResult::NOT_WRITTEN;
}

} // namespace tarvell

#pragma once
// The course picture in source pixels, one bit a pixel, and the drawing of
// one hole's panel into it. Each plane is drawn by the screen library on a
// screen of its own, exactly as the editor draws its grid, and then copied
// into the picture byte by byte.

#include "course/hole_record.hpp"
#include "courseview/cell_pictures.hpp"
#include "courseview/course_layout.hpp"
#include "platform/machine/video_memory.hpp"

#include <cstdint>
#include <vector>

namespace tarvell {

struct CoursePicture {
    std::int32_t width_px = 0;
    std::int32_t height_px = 0;
    std::int32_t line_bytes = 0;
    std::vector<std::uint8_t> bytes; // line by line, 1 lit, the leftmost pixel in the top bit
};

// Gives the picture the layout's size, every pixel unlit; false when that
// much memory cannot be had.
bool make_course_picture(const CourseLayout& layout, CoursePicture& picture);

// The label over a panel: "Hole 3  Par 4", with the plane's name where the
// panel does not show only the terrain. label must hold LABEL_BYTES.
inline constexpr int LABEL_BYTES = 48;
void panel_label(char* label, std::int32_t hole_number, std::int16_t par, PlaneChoice planes, std::int32_t plane);

// Draws hole hole_number (from 1) as panel i of the layout, using screen
// as the scratch screen.
void draw_hole_panel(CoursePicture& picture, const CourseLayout& layout, std::int32_t i, std::int32_t hole_number,
                     const HoleMap& hole, PlaneChoice planes, const CellPictures& pictures, FrameBuffer& screen);

// Draws the marker of a code without a picture (from a damaged or foreign
// file) at the cell whose top left pixel is (left, top): a crossed box.
void draw_unknown_code(FrameBuffer& screen, std::int16_t left, std::int16_t top);

} // namespace tarvell

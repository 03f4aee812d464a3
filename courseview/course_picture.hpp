#pragma once
// The course picture, made a row of panels at a time while its PNG is
// written, so that the whole picture is never in memory: each plane of a
// hole is drawn by the screen library on a screen of its own, exactly as
// the editor draws its grid, and copied byte by byte into the strip that
// holds the panels' row; each line is handed to the encoder shaped (2.4
// times as tall as wide, or square) and scaled as it is asked for.

#include "course/course_reader.hpp"
#include "course/hole_record.hpp"
#include "courseview/cell_pictures.hpp"
#include "courseview/course_layout.hpp"
#include "platform/machine/video_memory.hpp"
#include "platform/png/one_bit_png.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvell {

// The label over a panel: "Hole 3  Par 4", with the plane's name where the
// panel does not show only the terrain. label must hold LABEL_BYTES.
inline constexpr int LABEL_BYTES = 48;
void panel_label(char* label, std::int32_t hole_number, std::int16_t par, PlaneChoice planes, std::int32_t plane);

// Draws the marker of a code without a picture (from a damaged or foreign
// file) at the cell whose top left pixel is (left, top): a crossed box.
void draw_unknown_code(FrameBuffer& screen, std::int16_t left, std::int16_t top);

// What the picture is drawn from and with: the open course, whose holes
// first_hole on were found whole, the cell pictures, and the run's record,
// hole and scratch screen.
struct CourseDrawing {
    CourseReader* course = nullptr;
    const std::string* course_name = nullptr;
    const CellPictures* pictures = nullptr;
    CourseLayout layout{};
    std::int32_t first_hole = 1;
    PlaneChoice planes = PlaneChoice::TERRAIN;
    PixelShape shape = PixelShape::CRT;
    int scale = 1;
    HoleRecord* record = nullptr;
    HoleMap* hole = nullptr;
    FrameBuffer* screen = nullptr;
};

// The written picture's lines: shown line y is source line y / scale,
// through the 4:3 shape where it is on. A source line in a margin or a gap
// is the blank line; one in a row of panels is drawn with the rest of its
// row the first time it is asked for. Each source line gives the same
// pointer every time it is asked for, so the encoder sees a repeat.
class CourseLines final : public PictureLines {
public:
    explicit CourseLines(const CourseDrawing& drawing) : drawing_(drawing) {}

    // Makes the strip and the blank line; false when that much memory
    // cannot be had.
    bool make();

    const std::uint8_t* line(int y) override;

    // Why a line was not given: a hole that can no longer be read.
    const std::string& problem() const { return problem_; }

private:
    bool draw_row(std::int32_t row);
    void draw_panel(std::int32_t i, std::int32_t hole_number);
    void widen();

    CourseDrawing drawing_;
    std::size_t line_bytes_ = 0;      // of a source line
    std::vector<std::uint8_t> strip_; // PANEL_HEIGHT_PX source lines
    std::vector<std::uint8_t> wide_;  // the strip scaled across, above scale 1
    std::vector<std::uint8_t> blank_;
    std::array<std::array<std::uint8_t, MAX_SCALE>, 256> widened_{}; // each byte value's scale bytes
    std::int32_t strip_row_ = -1;                                    // the row of panels the strip holds
    std::string problem_;
};

} // namespace tarvell

#pragma once
// courseview: draws the holes of a course file into one PNG picture, each
// hole's planes with the editor's cell pictures in the editor's layout.
//
// Exit statuses: 0 the picture was written (also when the file ended
// inside a hole: the whole holes are drawn and the rest is reported on
// standard error); 1 the picture could not be written (the name is then as
// it was); 2 nothing to draw: a bad argument, a course or picture file that
// cannot be read, a hole out of range, a picture too large to make.

#include "course/course_reader.hpp"
#include "course/hole_record.hpp"
#include "courseview/cell_pictures.hpp"
#include "courseview/course_layout.hpp"
#include "courseview/course_picture.hpp"
#include "courseview/courseview_options.hpp"
#include "platform/files/file_calls.hpp"
#include "platform/machine/video_memory.hpp"

#include <cstdint>
#include <cstdio>
#include <string>

namespace tarvell {

inline constexpr int COURSEVIEW_DRAWN = 0;
inline constexpr int COURSEVIEW_NOT_WRITTEN = 1;
inline constexpr int COURSEVIEW_BAD_INPUT = 2;

// The largest picture courseview makes, in bytes of its source lines
// times the scale (what it once held in memory; it now holds one row of
// panels at a time, but the limit keeps the written file within reason).
inline constexpr std::int64_t MAX_PICTURE_BYTES = std::int64_t{256} * 1024 * 1024;

// Where a run reads and writes besides its arguments.
struct CourseviewSetting {
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    FileCalls* calls = nullptr; // nullptr: the host's
};

// Everything a run keeps.
struct Courseview {
    CourseviewOptions options{};
    CellPictures pictures{};
    CourseReader course{};
    CourseLayout layout{};
    HoleRecord record{};
    HoleMap hole{};
    FrameBuffer screen{}; // the scratch screen each plane is drawn on
    std::string output_name;
    std::int32_t first_hole = 1;
    std::int32_t drawn_holes = 0;
};

// The default picture name: the course's with a final .dat (any case)
// replaced by .png, or with .png added.
std::string default_output_name(const std::string& course);

int run_courseview(int argc, const char* const* argv, const CourseviewSetting& setting, Courseview& state);
int run_courseview(int argc, const char* const* argv, const CourseviewSetting& setting);

} // namespace tarvell

#pragma once
// The course file courseview reads: opened without ever waiting (a FIFO
// or a device is refused, not read), counted in whole hole records, and
// read a record at a time.

#include "course/hole_record.hpp"

#include <cstdint>
#include <string>

namespace tarvell {

// Most holes drawn from one file, as the editor counts them.
inline constexpr std::int32_t MAX_DRAWN_HOLES = 32767;

struct CourseInput {
    int fd = -1;
    std::int64_t size_bytes = 0;
    std::int32_t holes = 0;          // whole records, at most MAX_DRAWN_HOLES
    std::int64_t left_out_bytes = 0; // past the last hole counted
};

// Opens the course file; 1, or 0 with a one-line reason (the name escaped)
// in problem when it cannot be opened, is no regular file, or holds no
// whole hole.
std::int16_t open_course(const std::string& name, CourseInput& course, std::string& problem);

// Reads hole n (from 1) into hole; 1, or 0 when it could not be read whole.
std::int16_t read_course_hole(const CourseInput& course, std::int32_t n, HoleMap& hole);

void close_course(CourseInput& course);

} // namespace tarvell

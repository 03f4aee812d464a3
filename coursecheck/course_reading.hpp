#pragma once
// Reading a course file record by record, whatever the name leads to: only
// a regular file is read; a directory, FIFO, device or socket is refused
// after an open that never waits (a FIFO without a writer would block a
// plain open), and a file of any size is read in one record's room.

#include "course/hole_record.hpp"

#include <cstdint>

namespace tarvell {

struct CourseInput {
    int fd = -1;
    // Counted in 64 bits: a course file may be larger than 2 GB.
    std::int64_t size_bytes = 0; // read so far
};

// Opens the course for reading: 1, or 0 with why it cannot be read in
// reason ("No such file or directory", "is a directory", ...).
std::int16_t open_course(const char* name, CourseInput& input, const char*& reason);

// Reads the next record: the number of bytes got, HOLE_RECORD_SIZE for a
// whole record, fewer when the file ends inside one, 0 at its end; -1 when
// a read fails, with why in reason.
std::int32_t read_course_record(CourseInput& input, HoleRecord& record, const char*& reason);

void close_course(CourseInput& input);

} // namespace tarvell

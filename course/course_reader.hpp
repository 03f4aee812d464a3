#pragma once
// Reading a course file that is not edited, hole by hole, through the
// FileSystem seam: by number (any hole up to the file's count, which is
// counted in 32 bits) or in order from the first. Every failure is a
// value: an open that fails says why, and a last record that the file
// cuts off is told apart from the end and from a failed read.

#include "course/hole_record.hpp"
#include "platform/file_system.hpp"

#include <cstdint>

namespace tarvell {

// Why a course could not be opened.
enum class CourseProblem : std::int16_t {
    NONE,
    CANNOT_OPEN, // the system's words in reason ("No such file or directory")
    DIRECTORY,   // the name is a directory
    NOT_REGULAR, // a device, FIFO or socket: refused without being read
};

struct CourseOpening {
    CourseProblem problem = CourseProblem::NONE;
    const char* reason = ""; // CANNOT_OPEN: why, as the system says it
};

// An open course.
struct CourseReader {
    FileSystem* files = nullptr;
    FileHandle file = NO_FILE;
    std::int64_t size_bytes = 0; // the file's size when it was opened
    std::int32_t holes = 0;      // whole records in that size
    std::int32_t tail_bytes = 0; // bytes after the last whole record
    std::int64_t read_bytes = 0; // read in order so far (not those of a failed read)
};

// What a read of one record got.
enum class RecordStatus : std::int16_t {
    WHOLE,   // the record, all HOLE_RECORD_SIZE bytes
    CUT_OFF, // the file ends inside it: bytes of it, fewer than a record
    END,     // no such record: the file ends before it
    FAILED,  // a seek or read failed
};

struct RecordRead {
    RecordStatus status = RecordStatus::END;
    std::int32_t bytes = 0; // of the record got (WHOLE: HOLE_RECORD_SIZE)
};

// Opens the course for reading; NONE, or why not (and course stays closed).
CourseOpening open_course(FileSystem& files, const char* name, CourseReader& course);

// Reads hole n (from 1) into record: WHOLE for 1..holes, CUT_OFF for the
// record that the file's last bytes begin, END for any other n.
RecordRead read_course_hole(CourseReader& course, std::int32_t n, HoleRecord& record);

// Reads the next record of the file, from the first on, and adds its bytes
// to read_bytes unless the read FAILED. After a CUT_OFF, END or FAILED read, the next
// one is not to be asked for.
RecordRead read_next_record(CourseReader& course, HoleRecord& record);

void close_course(CourseReader& course);

} // namespace tarvell

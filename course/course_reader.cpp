/*
 * Opens a course for reading, takes its hole count from the file size once, and then reads records
 * by number or in sequence. Both ways end in the same read loop and share the file's position, so
 * a read by number also moves where the next sequential read starts. The reader holds the open
 * handle until it is closed.
 */
#include "course/course_reader.hpp"

namespace tarvell {

namespace {

// Reads up to one record from the file's position, through short reads.
RecordRead read_record(CourseReader& course, HoleRecord& record)
{
    std::int32_t got = 0;
    while (got < HOLE_RECORD_SIZE) {
        // Asks only for what is still lacking: after a short read of 200 bytes, the next asks for
        // 402 at byte 200.
        const std::int32_t count =
            course.files->read_block(course.file, record.bytes.data() + got, HOLE_RECORD_SIZE - got);
        if (count < 0)
            return RecordRead{RecordStatus::FAILED, got};
        if (count == 0)
            break;
        got += count;
    }
    if (got == HOLE_RECORD_SIZE)
        return RecordRead{RecordStatus::WHOLE, got};
    return RecordRead{got > 0 ? RecordStatus::CUT_OFF : RecordStatus::END, got};
}

} // namespace

CourseOpening open_course(FileSystem& files, const char* name, CourseReader& course)
{
    // Drops any handle still held without closing it, so close an open course before reusing its
    // reader.
    course = CourseReader{};
    const FileHandle file = files.open(name, OpenMode::READ);
    if (file == NO_FILE) {
        const OpenRefusal refusal = files.why_not_readable(name);
        switch (refusal.kind) {
        case ReadRefusal::DIRECTORY: return CourseOpening{CourseProblem::DIRECTORY, ""};
        case ReadRefusal::NOT_REGULAR: return CourseOpening{CourseProblem::NOT_REGULAR, ""};
        case ReadRefusal::SYSTEM:
        case ReadRefusal::NONE: break;
        }
        return CourseOpening{CourseProblem::CANNOT_OPEN, refusal.reason};
    }
    const std::int64_t size_bytes = files.size(file);
    course.files = &files;
    course.file = file;
    // An unknown size counts as 0: no hole can then be read by number, but sequential reads still
    // work.
    course.size_bytes = size_bytes > 0 ? size_bytes : 0;
    const std::int64_t holes = course.size_bytes / HOLE_RECORD_SIZE;
    course.holes = holes > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(holes);
    // A file of 1,300 bytes gives 2 holes and a tail of 96.
    course.tail_bytes = static_cast<std::int32_t>(course.size_bytes % HOLE_RECORD_SIZE);
    return CourseOpening{};
}

RecordRead read_course_hole(CourseReader& course, std::int32_t n, HoleRecord& record)
{
    const bool cut_off = n == course.holes + 1 && course.tail_bytes > 0;
    if (n < 1 || (n > course.holes && !cut_off))
        return RecordRead{};
    // The seek takes a 32-bit offset: a hole beyond it cannot be reached.
    const std::int64_t offset_bytes = static_cast<std::int64_t>(n - 1) * HOLE_RECORD_SIZE;
    // The last reachable hole is 3,567,249, at offset 2,147,483,296.
    if (offset_bytes > INT32_MAX || !course.files->seek(course.file, static_cast<std::int32_t>(offset_bytes)))
        return RecordRead{RecordStatus::FAILED, 0};
    return read_record(course, record);
}

RecordRead read_next_record(CourseReader& course, HoleRecord& record)
{
    const RecordRead read = read_record(course, record);
    if (read.status != RecordStatus::FAILED)
        course.read_bytes += read.bytes;
    return read;
}

void close_course(CourseReader& course)
{
    if (course.files != nullptr && course.file != NO_FILE)
        course.files->close(course.file);
    // Makes a second close do nothing.
    course.file = NO_FILE;
}

} // namespace tarvell

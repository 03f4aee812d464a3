/*
 * Opens a course file, checks it and hands out its holes one decoded record at a time. A
 * successful open_course leaves the descriptor in the CourseInput, where read_course_hole uses it
 * until close_course releases it. Every refusal after the open closes the descriptor first and
 * leaves the CourseInput as it was.
 */
#include "courseview/course_input.hpp"

#include "platform/escaped_text.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvell {

std::int16_t open_course(const std::string& name, CourseInput& course, std::string& problem)
{
    // Non-blocking, so that a FIFO never holds the open; it is refused below.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        problem = "cannot open " + quoted_text(name) + ": " + std::strerror(errno);
        return 0;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        problem = "cannot read " + quoted_text(name) + ": " + std::strerror(errno);
        ::close(fd);
        return 0;
    }
    if (S_ISDIR(status.st_mode)) {
        problem = quoted_text(name) + " is a directory, not a course file";
        ::close(fd);
        return 0;
    }
    if (!S_ISREG(status.st_mode)) {
        problem = quoted_text(name) + " is not a regular file";
        ::close(fd);
        return 0;
    }
    // Past this check at least one whole record exists, so an opened course has a hole 1.
    if (status.st_size < HOLE_RECORD_SIZE) {
        problem = quoted_text(name) + (status.st_size == 0 ? " is empty" : " holds no whole hole") + " (" +
                  std::to_string(status.st_size) + " bytes; a hole is " + std::to_string(HOLE_RECORD_SIZE) + ")";
        ::close(fd);
        return 0;
    }
    course.fd = fd;
    course.size_bytes = status.st_size;
    // The cap is applied in 64 bits, before the cast, so a huge file cannot overflow the 32-bit
    // count.
    const std::int64_t whole = status.st_size / HOLE_RECORD_SIZE;
    course.holes = static_cast<std::int32_t>(whole < MAX_DRAWN_HOLES ? whole : MAX_DRAWN_HOLES);
    // Counts a partial record at the end and also any whole holes beyond the cap.
    course.left_out_bytes = status.st_size - static_cast<std::int64_t>(course.holes) * HOLE_RECORD_SIZE;
    return 1;
}

std::int16_t read_course_hole(const CourseInput& course, std::int32_t n, HoleMap& hole)
{
    HoleRecord record{};
    std::size_t done = 0;
    // Hole 1 starts at byte 0. pread takes its own offset, so holes can be read in any order.
    const off_t start = static_cast<off_t>(n - 1) * HOLE_RECORD_SIZE;
    while (done < record.bytes.size()) {
        const ssize_t got = ::pread(course.fd, record.bytes.data() + done, record.bytes.size() - done,
                                    start + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the file ended inside the record, as when it was shortened after the open;
        // hole is still untouched because decoding waits for all the bytes.
        if (got <= 0)
            return 0;
        done += static_cast<std::size_t>(got);
    }
    decode_hole_record(record, hole);
    return 1;
}

void close_course(CourseInput& course)
{
    if (course.fd >= 0)
        ::close(course.fd);
    // Resetting to -1 makes a second close harmless.
    course.fd = -1;
}

} // namespace tarvell

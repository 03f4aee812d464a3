/*
 * Wraps the POSIX descriptor calls as open, read and close steps over one CourseInput, which
 * carries the descriptor and the running byte total between them.
 */
#include "coursecheck/course_reading.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvell {

std::int16_t open_course(const char* name, CourseInput& input, const char*& reason)
{
    input = CourseInput{};
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return 0;
    }
    // The type is asked of the open descriptor, not of the name, so the file tested is the one
    // that will be read.
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        reason = std::strerror(errno);
        ::close(fd);
        return 0;
    }
    if (!S_ISREG(status.st_mode)) {
        reason = S_ISDIR(status.st_mode) ? "is a directory" : "not a regular file";
        ::close(fd);
        return 0;
    }
    input.fd = fd;
    return 1;
}

std::int32_t read_course_record(CourseInput& input, HoleRecord& record, const char*& reason)
{
    std::int32_t got = 0;
    // read may give fewer bytes than asked, so the loop goes on until the record is full; a short
    // result therefore means the file ended.
    while (got < HOLE_RECORD_SIZE) {
        const ssize_t count =
            ::read(input.fd, record.bytes.data() + got, static_cast<std::size_t>(HOLE_RECORD_SIZE - got));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            reason = std::strerror(errno);
            return -1;
        }
        if (count == 0)
            break;
        got += static_cast<std::int32_t>(count);
    }
    input.size_bytes += got;
    return got;
}

void close_course(CourseInput& input)
{
    if (input.fd >= 0)
        ::close(input.fd);
    // With -1 here a second close does nothing; size_bytes stays for the caller.
    input.fd = -1;
}

} // namespace tarvell

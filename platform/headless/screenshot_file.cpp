#include "platform/headless/screenshot_file.hpp"

#include "platform/escaped_text.hpp"
#include "platform/file_calls.hpp"
#include "platform/output_file.hpp"
#include "platform/png/one_bit_png.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tarvell {

namespace {

std::string failure(const char* path, const std::string& reason)
{
    return "cannot write screenshot " + quoted_text(path) + ": " + reason;
}

std::string errno_reason(int error_number, const char* otherwise)
{
    return error_number != 0 ? std::strerror(error_number) : otherwise;
}

// A screenshot sent to something that is not a file (a device, a pipe):
// written straight into it, and nothing is removed when that fails.
bool write_into(const FrameBuffer& screen, const char* path, std::string& error)
{
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        error = failure(path, std::strerror(errno));
        return false;
    }
    std::string reason;
    const bool written = write_one_bit_png(screen_picture(screen), file, reason);
    errno = 0;
    const bool closed = std::fclose(file) == 0;
    if (written && closed)
        return true;
    error = failure(path, written ? errno_reason(errno, "the file could not be closed") : reason);
    return false;
}

} // namespace

bool write_screen_png(const FrameBuffer& screen, const char* path, std::string& error)
{
    if (path == nullptr || path[0] == '\0') {
        error = "no screenshot file name given";
        return false;
    }
    struct stat status {};
    if (::stat(path, &status) == 0 && !S_ISREG(status.st_mode))
        return write_into(screen, path, error);

    // A file, or a new name: the picture takes the name only once it is
    // whole, so a full disk or a kill never leaves a torn picture, and a
    // picture it replaces keeps its mode, owner and links.
    std::vector<std::uint8_t> png;
    std::string reason;
    if (!encode_one_bit_png(screen_picture(screen), png, reason)) {
        error = failure(path, reason);
        return false;
    }
    FileCalls& calls = host_file_calls();
    OutputFile output;
    errno = 0;
    if (!open_output(calls, path, OutputKind::REPLACE, output)) {
        error = failure(path, errno_reason(errno, "refused"));
        return false;
    }
    errno = 0;
    if (!write_all(calls, output.fd, png.data(), png.size())) {
        const int write_errno = errno;
        discard_output(calls, output);
        error = failure(path, errno_reason(write_errno, "the write failed"));
        return false;
    }
    errno = 0;
    if (commit_output(calls, output) != 1) {
        error = failure(path, errno_reason(errno, "it could not be put in place"));
        return false;
    }
    return true;
}

} // namespace tarvell

#include "platform/png/png_file.hpp"

#include "platform/output_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvell {

namespace {

// The stream the PNG encoder writes to: every block goes to the descriptor
// through the file calls, so that a failing write (a full disk) fails the
// stream.
struct CallStream {
    FileCalls* calls;
    int fd;
    int error; // errno of the first failed write, 0 none
};

ssize_t write_to_calls(void* cookie, const char* bytes, std::size_t count)
{
    auto* stream = static_cast<CallStream*>(cookie);
    errno = 0;
    if (!write_all(*stream->calls, stream->fd, reinterpret_cast<const std::uint8_t*>(bytes), count)) {
        stream->error = errno != 0 ? errno : EIO;
        errno = stream->error;
        return -1;
    }
    return static_cast<ssize_t>(count);
}

// Encodes the picture into fd; true when every byte was written.
bool encode_into(FileCalls& calls, int fd, const OneBitPicture& picture, std::string& reason)
{
    CallStream stream{&calls, fd, 0};
    const cookie_io_functions_t functions{nullptr, write_to_calls, nullptr, nullptr};
    std::FILE* file = ::fopencookie(&stream, "w", functions);
    if (file == nullptr) {
        reason = std::strerror(errno);
        return false;
    }
    std::string encoder_reason;
    const bool written = write_one_bit_png(picture, file, encoder_reason);
    const bool flushed = std::fclose(file) == 0;
    if (written && flushed && stream.error == 0)
        return true;
    reason = stream.error != 0        ? std::strerror(stream.error)
             : encoder_reason.empty() ? "the write failed"
                                      : encoder_reason;
    return false;
}

PictureWrite write_to_standard_output(FileCalls& calls, const OneBitPicture& picture, std::string& reason)
{
    // A picture is no text for a terminal to show.
    if (::isatty(STDOUT_FILENO)) {
        reason = "standard output is a terminal";
        return PictureWrite::FAILED;
    }
    return encode_into(calls, STDOUT_FILENO, picture, reason) ? PictureWrite::WRITTEN : PictureWrite::FAILED;
}

// Whether anything is under the name, a dangling symlink included.
bool name_taken(const char* name)
{
    struct stat info {};
    return ::lstat(name, &info) == 0 || errno != ENOENT;
}

} // namespace

PictureWrite write_png_file(FileCalls& calls, const char* name, const OneBitPicture& picture, PictureName rule,
                            std::string& reason)
{
    if (name == nullptr || name[0] == '\0') {
        reason = "no file name given";
        return PictureWrite::FAILED;
    }
    if (rule == PictureName::ANY_FILE && std::strcmp(name, STANDARD_OUTPUT_NAME) == 0)
        return write_to_standard_output(calls, picture, reason);
    if (rule == PictureName::NEW_NAME && name_taken(name))
        return PictureWrite::NAME_TAKEN;

    OutputFile output;
    errno = 0;
    if (!open_output(calls, name, OutputKind::REPLACE, output)) {
        const int open_errno = errno;
        struct stat status {};
        const bool odd = ::stat(name, &status) == 0 && !S_ISREG(status.st_mode);
        reason = odd || open_errno == 0 ? "it is not a regular file" : std::strerror(open_errno);
        return PictureWrite::FAILED;
    }
    if (rule == PictureName::NEW_NAME && output.route != OutputRoute::NEW) {
        // Made by someone else since it was looked at: never replaced.
        discard_output(calls, output);
        return PictureWrite::NAME_TAKEN;
    }
    if (!encode_into(calls, output.fd, picture, reason)) {
        discard_output(calls, output);
        return PictureWrite::FAILED;
    }
    errno = 0;
    if (commit_output(calls, output) != 1) {
        const int commit_errno = errno;
        // A new name's rename never replaces: a name taken at the last
        // moment is left to whoever took it.
        if (rule == PictureName::NEW_NAME && (commit_errno == EEXIST || name_taken(name)))
            return PictureWrite::NAME_TAKEN;
        reason = commit_errno != 0 ? std::strerror(commit_errno) : "it could not be put in place";
        return PictureWrite::FAILED;
    }
    return PictureWrite::WRITTEN;
}

} // namespace tarvell

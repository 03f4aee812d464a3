#include "platform/headless/screenshot_file.hpp"

#include "platform/escaped_text.hpp"
#include "platform/png/one_bit_png.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tarvell {

bool write_screen_png(const FrameBuffer& screen, const char* path, std::string& error)
{
    if (path == nullptr || path[0] == '\0') {
        error = "no screenshot file name given";
        return false;
    }
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        error = "cannot write screenshot " + quoted_text(path) + ": " + std::strerror(errno);
        return false;
    }
    // Only a regular file is removed when the write fails, never a device
    // or a pipe that the screenshot was sent to.
    struct stat status {};
    const bool regular_file = ::fstat(::fileno(file), &status) == 0 && S_ISREG(status.st_mode);
    OneBitPicture picture;
    picture.width_px = SCREEN_WIDTH_PX;
    picture.height_px = SCREEN_HEIGHT_PX;
    for (int y = 0; y < SCREEN_HEIGHT_PX; ++y)
        picture.lines.push_back(&screen.bytes[static_cast<std::size_t>(video_offset(0, y))]);
    std::string reason;
    const bool written = write_one_bit_png(picture, file, reason);
    errno = 0;
    const bool closed = std::fclose(file) == 0;
    if (written && closed)
        return true;
    if (written)
        reason = errno != 0 ? std::strerror(errno) : "the file could not be closed";
    error = "cannot write screenshot " + quoted_text(path) + ": " + reason;
    if (regular_file)
        std::remove(path);
    return false;
}

} // namespace tarvell

/*
 * Refuses a null or empty name, then hands the screen's picture to the PNG writer and puts the
 * quoted path in front of whatever reason it gives for failing.
 */
#include "platform/headless/screenshot_file.hpp"

#include "platform/escaped_text.hpp"
#include "platform/png/png_file.hpp"

namespace tarvell {

bool write_screen_png(FileCalls& calls, const FrameBuffer& screen, const char* path, std::string& error)
{
    if (path == nullptr || path[0] == '\0') {
        error = "no screenshot file name given";
        return false;
    }
    std::string reason;
    if (write_png_file(calls, path, screen_picture(screen), PictureName::ANY_FILE, reason) == PictureWrite::WRITTEN)
        return true;
    error = "cannot write screenshot " + quoted_text(path) + ": " + reason;
    return false;
}

} // namespace tarvell

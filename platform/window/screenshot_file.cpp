/*
 * Turns a course path into a name stem and saves the screen under the first free number after it.
 * The picture is shaped once, before the search, and offered to one name after another. Whether a
 * name is free is learnt only from the write itself.
 */
#include "platform/window/screenshot_file.hpp"

#include "platform/escaped_text.hpp"
#include "platform/png/png_file.hpp"

#include <string_view>

namespace tarvell {

std::string screenshot_stem(const char* program_name, const char* document_name)
{
    std::string_view name = document_name != nullptr ? document_name : "";
    // Folders go before the extension: with the dot cut first, old.v2/DEMO would shrink to old.
    const std::size_t slash = name.rfind('/');
    if (slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos)
        name = name.substr(0, dot);
    if (name.empty())
        name = program_name != nullptr && program_name[0] != '\0' ? program_name : "tarvell";
    return std::string(name);
}

std::string screenshot_name(const std::string& stem, int number)
{
    return stem + "-" + std::to_string(number) + ".png";
}

bool save_screenshot(FileCalls& calls, const FrameBuffer& screen, const std::string& stem, std::string& saved_name,
                     std::string& error, PixelAspect aspect)
{
    const OneBitPicture picture = shaped_screen_picture(screen, aspect);
    for (int number = 1; number <= MAX_SCREENSHOT_NUMBER; ++number) {
        const std::string name = screenshot_name(stem, number);
        std::string reason;
        // A taken name continues the for loop with the next number. The break leaves only the
        // switch, so a failed write ends the search at once and saved_name stays as the caller had
        // it.
        switch (write_png_file(calls, name.c_str(), picture, PictureName::NEW_NAME, reason)) {
        case PictureWrite::WRITTEN: saved_name = name; return true;
        case PictureWrite::NAME_TAKEN: continue;
        case PictureWrite::FAILED: break;
        }
        error = "cannot write screenshot " + quoted_text(name) + ": " + reason;
        return false;
    }
    error = "cannot write a screenshot: " + screenshot_name(stem, 1) + " to " +
            screenshot_name(stem, MAX_SCREENSHOT_NUMBER) + " are all taken";
    return false;
}

} // namespace tarvell

#include "platform/window/screenshot_file.hpp"

#include "platform/escaped_text.hpp"
#include "platform/output_file.hpp"
#include "platform/png/one_bit_png.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

namespace tarvell {

namespace {

// Whether anything is under the name, a dangling symlink included.
bool name_taken(const std::string& name)
{
    struct stat info {};
    return ::lstat(name.c_str(), &info) == 0 || errno != ENOENT;
}

std::string failure(const std::string& name, const char* reason)
{
    return "cannot write screenshot " + quoted_text(name) + ": " + reason;
}

} // namespace

std::string screenshot_stem(const char* program_name, const char* document_name)
{
    std::string_view name = document_name != nullptr ? document_name : "";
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
    std::vector<std::uint8_t> png;
    std::string reason;
    if (!encode_one_bit_png(shaped_screen_picture(screen, aspect), png, reason)) {
        error = "cannot make a screenshot: " + reason;
        return false;
    }
    for (int number = 1; number <= MAX_SCREENSHOT_NUMBER; ++number) {
        const std::string name = screenshot_name(stem, number);
        if (name_taken(name))
            continue;
        OutputFile output;
        errno = 0;
        if (!open_output(calls, name.c_str(), OutputKind::REPLACE, output)) {
            error = failure(name, errno != 0 ? std::strerror(errno) : "refused");
            return false;
        }
        if (output.route != OutputRoute::NEW) {
            // Made by someone else since it was looked at: never replaced.
            discard_output(calls, output);
            continue;
        }
        errno = 0;
        if (!write_all(calls, output.fd, png.data(), png.size())) {
            const int write_errno = errno;
            discard_output(calls, output);
            error = failure(name, write_errno != 0 ? std::strerror(write_errno) : "the write failed");
            return false;
        }
        errno = 0;
        if (commit_output(calls, output) != 1) {
            const int commit_errno = errno;
            if (commit_errno == EEXIST || name_taken(name))
                continue; // taken at the last moment; the rename did not replace it
            errno = commit_errno;
            error = failure(name, errno != 0 ? std::strerror(errno) : "it could not be put in place");
            return false;
        }
        saved_name = name;
        return true;
    }
    error = "cannot write a screenshot: " + screenshot_name(stem, 1) + " to " +
            screenshot_name(stem, MAX_SCREENSHOT_NUMBER) + " are all taken";
    return false;
}

} // namespace tarvell

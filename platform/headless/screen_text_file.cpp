/*
 * Renders the screen's text as lines and puts them at path by opening, writing and committing an
 * output, with errno cleared before each step so that a message names that step's own cause.
 */
#include "platform/headless/screen_text_file.hpp"

#include "platform/escaped_text.hpp"
#include "platform/file_calls.hpp"
#include "platform/output_file.hpp"
#include "platform/screen_text.hpp"

#include <cerrno>
#include <cstring>
#include <memory>

namespace tarvell {

namespace {

// An error_number of 0 means that no system call left a reason, so the caller's own words in
// otherwise stand in its place.
std::string failure(const char* path, int error_number, const char* otherwise)
{
    return "cannot write screen text " + quoted_text(path) + ": " +
           (error_number != 0 ? std::strerror(error_number) : otherwise);
}

} // namespace

bool write_screen_text(const FrameBuffer& video, const TextLayer& layer, const char* path, std::string& error)
{
    if (path == nullptr || path[0] == '\0') {
        error = "no screen text file name given";
        return false;
    }
    const auto text = std::make_unique<ScreenText>();
    read_screen_text(video, layer, *text);
    const std::string lines = screen_text_lines(*text);

    FileCalls& calls = host_file_calls();
    OutputFile output;
    errno = 0;
    if (!open_output(calls, path, OutputKind::REPLACE, output)) {
        error = failure(path, errno, "not a regular file");
        return false;
    }
    errno = 0;
    if (!write_all(calls, output.fd, reinterpret_cast<const std::uint8_t*>(lines.data()), lines.size())) {
        // Saved before discard_output, whose own file calls may change errno and so hide why the
        // write failed.
        const int write_errno = errno;
        discard_output(calls, output);
        error = failure(path, write_errno, "the write failed");
        return false;
    }
    errno = 0;
    if (commit_output(calls, output) != 1) {
        error = failure(path, errno, "it could not be put in place");
        return false;
    }
    return true;
}

} // namespace tarvell

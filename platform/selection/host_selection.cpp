#include "platform/selection/host_selection.hpp"

#include "platform/console/console_host.hpp"
#include "platform/escaped_text.hpp"
#include "platform/headless/headless_host.hpp"
#include "platform/terminal/terminal_host.hpp"
#include "platform/window/window_host.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace tarvell {

namespace {

// Every reason is escaped once more as it is written: the hosts' messages
// quote settings and names (DISPLAY, TARVELL_WINDOW_SCALE, what the window
// system says) that may hold control characters, and escaping is
// idempotent, so one that was escaped where it was made stays the same.
std::unique_ptr<Host> refuse(const std::string& reason)
{
    const std::string line = escaped_text(reason) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return nullptr;
}

// Longest piece of a setting's value quoted in a message.
constexpr std::size_t QUOTED_VALUE_MAX_BYTES = 40;

} // namespace

std::unique_ptr<Host> open_graphics_host(const HostRequest& request)
{
    const char* chosen = std::getenv("TARVELL_DISPLAY");
    std::string error;
    if (chosen != nullptr && chosen[0] != '\0') {
        std::unique_ptr<Host> host;
        if (std::strcmp(chosen, "headless") == 0)
            host = open_headless_host(request, error);
        else if (std::strcmp(chosen, "window") == 0)
            host = open_window_host(request, error);
        else if (std::strcmp(chosen, "terminal") == 0)
            host = open_terminal_host(request, error);
        else
            return refuse(std::string(request.program_name) +
                          ": TARVELL_DISPLAY must be headless, window or terminal, not " +
                          quoted_text(chosen, QUOTED_VALUE_MAX_BYTES));
        if (!host)
            return refuse(std::string(request.program_name) + ": " + error);
        return host;
    }
    if (auto host = open_window_host(request, error))
        return host;
    const std::string window_error = error;
    if (::isatty(0) && ::isatty(1)) {
        if (auto host = open_terminal_host(request, error))
            return host;
        return refuse(std::string(request.program_name) + ": " + error);
    }
    return refuse(std::string(request.program_name) + ": no display to open a window on (" + window_error +
                  ") and no terminal; set TARVELL_DISPLAY=headless to run without a screen");
}

std::unique_ptr<Host> open_text_host(const char* program_name)
{
    return open_console_host(program_name);
}

} // namespace tarvell

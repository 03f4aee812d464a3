#include "platform/selection/host_selection.hpp"

#include "platform/escaped_text.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tarvell {

namespace {

// Every reason is escaped once more as it is written: the hosts' messages
// quote settings and names (DISPLAY, TARVELL_WINDOW_SCALE, what the window
// system or the dynamic loader says) that may hold control characters, and
// escaping is idempotent, so one that was escaped where it was made stays
// the same.
std::unique_ptr<Host> refuse(const std::string& reason)
{
    const std::string line = escaped_text(reason) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return nullptr;
}

// Longest piece of a setting's value quoted in a message.
constexpr std::size_t QUOTED_VALUE_MAX_BYTES = 40;

// "headless, window or terminal".
std::string names_of(std::span<const GraphicsHost> hosts)
{
    std::string names;
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        if (i > 0)
            names += i + 1 == hosts.size() ? " or " : ", ";
        names += hosts[i].name;
    }
    return names;
}

} // namespace

std::unique_ptr<Host> open_graphics_host(const HostRequest& request)
{
    return open_graphics_host(request, built_graphics_hosts());
}

std::unique_ptr<Host> open_graphics_host(const HostRequest& request, std::span<const GraphicsHost> hosts)
{
    const std::string program = request.program_name;
    const char* chosen = std::getenv("TARVELL_DISPLAY");
    std::string error;
    if (chosen != nullptr && chosen[0] != '\0') {
        for (const GraphicsHost& host : hosts) {
            if (std::strcmp(chosen, host.name) != 0)
                continue;
            if (auto opened = host.open(request, error))
                return opened;
            return refuse(program + ": " + error);
        }
        return refuse(program + ": TARVELL_DISPLAY must be " + names_of(hosts) + ", not " +
                      quoted_text(chosen, QUOTED_VALUE_MAX_BYTES));
    }
    std::string reasons;
    for (const GraphicsHost& host : hosts) {
        if (host.open_automatically == nullptr)
            continue;
        error.clear();
        if (auto opened = host.open_automatically(request, error))
            return opened;
        reasons += (reasons.empty() ? "" : "; ") + std::string(host.name) + ": " + error;
    }
    return refuse(program + ": no screen to show on (" + reasons +
                  "); set TARVELL_DISPLAY=headless to run without a screen");
}

} // namespace tarvell

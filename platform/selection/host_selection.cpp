#include "platform/selection/host_selection.hpp"

#include "platform/escaped_text.hpp"
#include "platform/settings.hpp"

#include <cstdio>
#include <string>
#include <vector>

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

// The hosts' own settings, in the order they are checked: those of the
// hosts chosen automatically by place, then those asked for by name only.
std::vector<HostSettingRules> settings_of_hosts(std::span<const HostEntry> hosts)
{
    std::vector<HostSettingRules> settings;
    for (const bool automatic : {true, false})
        for (const HostEntry& host : hosts)
            if ((host.place > 0) == automatic && host.settings != nullptr)
                settings.push_back(host.settings());
    return settings;
}

} // namespace

bool read_settings(std::span<const char* const> display_names, Settings& settings, std::string& error,
                   std::span<const HostEntry> hosts)
{
    return read_settings(display_names, settings_of_hosts(hosts), settings, error);
}

std::unique_ptr<Host> open_graphics_host(const HostRequest& request)
{
    return open_graphics_host(request, built_graphics_hosts());
}

std::unique_ptr<Host> open_graphics_host(const HostRequest& asked, std::span<const HostEntry> hosts)
{
    const std::string program = asked.program_name;
    std::vector<const char*> names;
    for (const HostEntry& host : hosts)
        names.push_back(host.name);
    // Every setting is checked, whichever host it is for.
    Settings settings;
    std::string error;
    if (!read_settings(names, settings, error, hosts))
        return refuse(program + ": " + error);
    HostRequest request = asked;
    request.settings = &settings;
    if (!settings.display.empty()) {
        for (const HostEntry& host : hosts) {
            if (settings.display != host.name)
                continue;
            if (auto opened = host.open(request, error))
                return opened;
            return refuse(program + ": " + error);
        }
    }
    std::string reasons;
    for (const HostEntry& host : hosts) {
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

#pragma once
// Picks the host a graphics program runs on, among the graphics hosts the
// build has (host_table.hpp).

#include "platform/host.hpp"
#include "platform/host_request.hpp"
#include "platform/selection/host_table.hpp"

#include <memory>
#include <span>
#include <string>

namespace tarvell {

// The settings are read and checked first, all of them (settings.hpp, and
// each host's own): a bad value ends the choice, whichever host it is for; the host opened
// gets them in its request, and reads them only while it opens.
// TARVELL_DISPLAY names the host ("headless", "window" or "terminal");
// without it, the hosts that can be chosen automatically are tried in the
// table's order, which is by place: a window when a display is named and
// opens, else the terminal when standard input and output are one.
// Returns nullptr after saying why in one line on standard error, its
// control characters escaped (escaped_text.hpp): the reason of the host
// asked for, or that of every host tried.
std::unique_ptr<Host> open_graphics_host(const HostRequest& request);

// The same among the given hosts.
std::unique_ptr<Host> open_graphics_host(const HostRequest& request, std::span<const HostEntry> hosts);

// Reads and checks every setting as open_graphics_host does, those of the
// given hosts (the build's by default), TARVELL_DISPLAY against
// display_names; false with a one-line message in error at the first that
// is set and wrong.
bool read_settings(std::span<const char* const> display_names, Settings& settings, std::string& error,
                   std::span<const HostEntry> hosts = built_graphics_hosts());

} // namespace tarvell

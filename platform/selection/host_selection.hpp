#pragma once
// Picks the host a graphics program runs on, among the graphics hosts the
// build has (graphics_host_table.hpp). The console programs have one host
// only: platform/console/text_host.hpp.

#include "platform/host.hpp"
#include "platform/host_request.hpp"
#include "platform/selection/graphics_host_table.hpp"

#include <memory>
#include <span>

namespace tarvell {

// The settings are read and checked first, all of them (settings.hpp): a
// bad value ends the choice, whichever host it is for; the host opened
// gets them in its request, and reads them only while it opens.
// TARVELL_DISPLAY names the host ("headless", "window" or "terminal");
// without it, the hosts that can be chosen automatically are tried in the
// table's order: a window when a display is named and opens, else the
// terminal when standard input and output are one.
// Returns nullptr after saying why in one line on standard error, its
// control characters escaped (escaped_text.hpp): the reason of the host
// asked for, or that of every host tried.
std::unique_ptr<Host> open_graphics_host(const HostRequest& request);

// The same among the given hosts.
std::unique_ptr<Host> open_graphics_host(const HostRequest& request, std::span<const GraphicsHost> hosts);

} // namespace tarvell

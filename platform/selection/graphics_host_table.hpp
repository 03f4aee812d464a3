#pragma once
// The graphics hosts a build has, one entry each. The build writes the
// table (graphics_host_table.cpp.in) from the host libraries registered
// with tarvell_graphics_host (platform/CMakeLists.txt), in the order they
// are registered: a new host is one library and one entry.

#include "platform/host.hpp"
#include "platform/host_request.hpp"

#include <memory>
#include <span>
#include <string>

namespace tarvell {

// Opens a host; nullptr with the reason in error when it cannot.
using HostOpener = std::unique_ptr<Host> (*)(const HostRequest& request, std::string& error);

struct GraphicsHost {
    const char* name;              // the value of TARVELL_DISPLAY that asks for it
    HostOpener open;               // when it is asked for
    HostOpener open_automatically; // when the program chooses; nullptr: never chosen so
};

// The graphics hosts of this build, in the order the automatic choice
// tries them.
std::span<const GraphicsHost> built_graphics_hosts();

} // namespace tarvell

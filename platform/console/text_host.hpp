#pragma once
// The host of the console programs (coursegen, perlomat): what their main
// opens. It links neither SDL2 nor zlib.

#include "platform/machine/host.hpp"
#include "platform/machine/host_request.hpp"

#include <memory>
#include <string>

namespace tarvell {

// The console host on the process's standard streams: the terminal in
// single-key mode, or the pipes the program is given; program_name heads
// its messages.
std::unique_ptr<Host> open_text_host(const char* program_name);

// The same as the console host's entry in the host table opens it, for the
// request's program; it always opens.
std::unique_ptr<Host> open_text_host_entry(const HostRequest& request, std::string& error);

} // namespace tarvell

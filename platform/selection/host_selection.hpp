#pragma once
// Picks the host a program runs on.

#include "platform/host.hpp"
#include "platform/host_request.hpp"

#include <memory>

namespace tarvell {

// For the graphics programs: TARVELL_DISPLAY chooses "headless", "window" or
// "terminal"; without it, a window when a display can be opened, else the
// terminal when standard input and output are one.
// Returns nullptr after saying why in one line on standard error, its
// control characters escaped (escaped_text.hpp).
std::unique_ptr<Host> open_graphics_host(const HostRequest& request);

// For the console programs: the terminal, or the pipes they are given;
// program_name is for its messages.
std::unique_ptr<Host> open_text_host(const char* program_name);

} // namespace tarvell

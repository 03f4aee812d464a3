#pragma once
// The host of the console programs (coursegen, perlomat): what their main
// opens. It links neither SDL2 nor libpng.

#include "platform/host.hpp"

#include <memory>

namespace tarvell {

// The console host on the process's standard streams: the terminal in
// single-key mode, or the pipes the program is given; program_name heads
// its messages.
std::unique_ptr<Host> open_text_host(const char* program_name);

} // namespace tarvell

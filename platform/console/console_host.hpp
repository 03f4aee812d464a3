#pragma once
// The host of the console programs: keys from the terminal, read one at a
// time without echo and without waiting for Enter, or bytes from a pipe or
// a file; text to standard output.

#include "host.hpp"

#include <memory>

namespace tarvell {

std::unique_ptr<Host> open_console_host(const char* program_name);

} // namespace tarvell

#pragma once
// The host of the console programs (coursegen, perlomat), from the text
// hosts of the build's host table (host_table.hpp): the console.

#include "platform/host.hpp"

#include <memory>

namespace tarvell {

// nullptr, after saying why on standard error, when none opens.
std::unique_ptr<Host> open_text_program_host(const char* program_name);

} // namespace tarvell

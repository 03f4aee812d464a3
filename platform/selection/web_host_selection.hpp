#pragma once
// The host of the web page's programs, from the web hosts of the build's
// host table (host_table.hpp): the web host.

#include "platform/host.hpp"
#include "platform/host_request.hpp"

#include <memory>

namespace tarvell {

// nullptr, after saying why on standard error, when none opens.
std::unique_ptr<Host> open_web_program_host(const HostRequest& request);

} // namespace tarvell

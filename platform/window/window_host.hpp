#pragma once

#include "host.hpp"
#include "host_request.hpp"

#include <memory>
#include <string>

namespace tarvell {

// Opens the window host; nullptr with the reason in error when it cannot.
std::unique_ptr<Host> open_window_host(const HostRequest& request, std::string& error);

} // namespace tarvell

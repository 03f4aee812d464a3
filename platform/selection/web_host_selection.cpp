/*
 * Passes the caller's request unchanged to the build's web hosts and opens the first that accepts.
 */
#include "platform/selection/web_host_selection.hpp"

#include "platform/selection/first_host.hpp"

namespace tarvell {

std::unique_ptr<Host> open_web_program_host(const HostRequest& request)
{
    return open_first_host(request, built_web_hosts());
}

} // namespace tarvell

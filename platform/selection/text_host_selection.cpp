/*
 * Wraps a program's name in a request and opens the first text host that accepts it.
 */
#include "platform/selection/text_host_selection.hpp"

#include "platform/selection/first_host.hpp"

namespace tarvell {

std::unique_ptr<Host> open_text_program_host(const char* program_name)
{
    HostRequest request;
    request.program_name = program_name;
    return open_first_host(request, built_text_hosts());
}

} // namespace tarvell

/*
 * Both openers hand a program name to open_console_host; the entry form never writes to its error
 * string.
 */
#include "platform/console/text_host.hpp"

#include "platform/console/console_host.hpp"

namespace tarvell {

std::unique_ptr<Host> open_text_host(const char* program_name)
{
    return open_console_host(program_name);
}

std::unique_ptr<Host> open_text_host_entry(const HostRequest& request, std::string& /*error*/)
{
    return open_console_host(request.program_name);
}

} // namespace tarvell

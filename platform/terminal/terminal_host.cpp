// Not built yet: the terminal host reports that it is unavailable.
#include "terminal_host.hpp"

namespace tarvell {

std::unique_ptr<Host> open_terminal_host(const HostRequest&, std::string& error)
{
    error = "the terminal display is not available in this build";
    return nullptr;
}

} // namespace tarvell

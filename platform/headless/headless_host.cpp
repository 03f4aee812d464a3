// Not built yet: the headless host reports that it is unavailable.
#include "headless_host.hpp"

namespace tarvell {

std::unique_ptr<Host> open_headless_host(const HostRequest&, std::string& error)
{
    error = "the headless display is not available in this build";
    return nullptr;
}

} // namespace tarvell

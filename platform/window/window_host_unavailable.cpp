// Built instead of the SDL window host when the build leaves it out
// (TARVELL_WINDOW_HOST=OFF): the window host reports that it is unavailable.
#include "platform/window/window_host.hpp"

namespace tarvell {

std::unique_ptr<Host> open_window_host(const HostRequest&, std::string& error)
{
    error = "the window display is not available in this build";
    return nullptr;
}

} // namespace tarvell

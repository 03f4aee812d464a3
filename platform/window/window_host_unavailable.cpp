// Built instead of the window host loader when the build leaves the window
// host out (TARVELL_WINDOW_HOST=OFF): asked for a window, it says that
// this build has none.
#include "platform/window/window_host_loader.hpp"

namespace tarvell {

std::unique_ptr<Host> load_window_host(const HostRequest&, std::string& error)
{
    error = "this build has no window host (it was configured with TARVELL_WINDOW_HOST=OFF)";
    return nullptr;
}

std::unique_ptr<Host> load_window_host_for_display(const HostRequest& request, std::string& error)
{
    return load_window_host(request, error);
}

} // namespace tarvell

// The window host module's two entry points (window_module.hpp).
#include "platform/window/window_module.hpp"

#include "platform/window/window_host.hpp"
#include "platform/window/window_module_interface.hpp"

extern "C" {

const char* tarvell_window_module_interface()
{
    return tarvell::WINDOW_MODULE_INTERFACE;
}

tarvell::Host* tarvell_open_window_host(const tarvell::HostRequest* request, std::string* error)
{
    return tarvell::open_window_host(*request, *error).release();
}

} // extern "C"

// A stand-in module that needs a library the loader cannot find.
#include "platform/window/window_module.hpp"

extern "C" int tarvell_missing_library();

const char* tarvell_window_module_interface()
{
    return tarvell_missing_library() != 0 ? "" : "-";
}

tarvell::Host* tarvell_open_window_host(const tarvell::HostRequest*, std::string*)
{
    return nullptr;
}

// Stand-ins for the window host module, for the programs' refusals. Built
// with STAND_IN_INTERFACE: a module with both entry points, built for other
// programs. Without it: a shared library with neither.
#include "platform/window/window_module.hpp"

#ifdef STAND_IN_INTERFACE

const char* tarvell_window_module_interface()
{
    return STAND_IN_INTERFACE;
}

tarvell::Host* tarvell_open_window_host(const tarvell::HostRequest*, std::string* error)
{
    *error = "a stand-in opens no window";
    return nullptr;
}

#else

extern "C" __attribute__((visibility("default"))) int tarvell_stand_in_module()
{
    return 0;
}

#endif

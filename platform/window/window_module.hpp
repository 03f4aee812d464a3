#pragma once
// What passes between a program and the window host module
// (tarvell-window.so), the one part of the system that links SDL2. The
// module is built with hidden visibility and exports these two functions
// only; the programs find them by name (window_host_loader.cpp).
//
// The host the module makes is a C++ object that the program drives, on
// the program's Machine: both sides must be built from the same platform
// headers. The module tells which ones it was built from by its interface,
// a hash of those headers that the build writes into
// window_module_interface.hpp, and the programs refuse a module whose
// interface is not theirs.
//
// Machine::halt, called by the host inside a wait, throws MachineHalt from
// the module's code into the program's run_program: the module shares the
// C++ runtime (libstdc++, libgcc_s) with the program, and an exception type
// of the same name is the same type on both sides.

#include <string>

namespace tarvell {

class Host;
struct HostRequest;

inline constexpr const char* WINDOW_MODULE_INTERFACE_SYMBOL = "tarvell_window_module_interface";
inline constexpr const char* WINDOW_MODULE_OPEN_SYMBOL = "tarvell_open_window_host";

using WindowModuleInterface = const char* (*)();
using WindowModuleOpen = Host* (*)(const HostRequest* request, std::string* error);

} // namespace tarvell

extern "C" {

// The interface the module was built for (WINDOW_MODULE_INTERFACE).
__attribute__((visibility("default"))) const char* tarvell_window_module_interface();

// Opens the window host (window_host.hpp): a host made with new, which the
// caller deletes, or nullptr with the reason in *error.
__attribute__((visibility("default"))) tarvell::Host* tarvell_open_window_host(const tarvell::HostRequest* request,
                                                                               std::string* error);

} // extern "C"

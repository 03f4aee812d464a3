#pragma once
// The programs' side of the window host. The host itself, and SDL2 with
// it, is in a module (tarvell-window.so, window_module.hpp) that is loaded
// only when a window is to open: a program that runs on another host never
// loads SDL2, and runs where SDL2 is not installed.
//
// The module is looked for in the program's own folder (that of
// /proc/self/exe: bin/ of the build tree), then where it is installed
// beside the programs (<prefix>/<libdir>/tarvell/, reached from the
// program's folder, so that an installed tree can be moved).
// A build without the window host (TARVELL_WINDOW_HOST=OFF) has these two
// functions all the same; they say that it has none.

#include "platform/machine/host.hpp"
#include "platform/machine/host_request.hpp"

#include <memory>
#include <string>

namespace tarvell {

// Loads the module and opens the window host through it; nullptr with the
// reason in error when the module cannot be loaded (the file that could
// not be, and why) or the host cannot open (window_host.hpp).
std::unique_ptr<Host> load_window_host(const HostRequest& request, std::string& error);

// The same for the automatic choice, which loads nothing when no display
// is named (neither DISPLAY nor WAYLAND_DISPLAY is set).
std::unique_ptr<Host> load_window_host_for_display(const HostRequest& request, std::string& error);

} // namespace tarvell

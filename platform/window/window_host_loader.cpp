// Finds, loads and checks the window host module (window_host_loader.hpp).
// A module of the right interface stays loaded until the process ends,
// whether its host opened or not: the host it made runs its code until
// then, and SDL2, once initialised, is not unloaded under its own feet.
#include "platform/window/window_host_loader.hpp"

#include "platform/startup/desktop_notice.hpp"
#include "platform/startup/environment.hpp"
#include "platform/text/escaped_text.hpp"
#include "platform/startup/program_folder.hpp"
#include "platform/window/window_module.hpp"
#include "platform/window/window_module_interface.hpp"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <unistd.h>

namespace tarvell {

namespace {

// The Debian package that holds the module (cmake/packaging.cmake).
constexpr const char* WINDOW_PACKAGE = "tarvell-window";

// The folder of the running program, "" when it cannot be read.
std::string running_program_folder()
{
    std::array<char, PATH_MAX> folder{};
    return program_folder(folder) == 1 ? std::string(folder.data()) : std::string();
}

// The last error of the dynamic loader, escaped for a message.
std::string loader_error()
{
    const char* error = ::dlerror();
    return escaped_text(error != nullptr ? error : "unknown error");
}

// Checks the loaded module's interface and opens the host through it.
std::unique_ptr<Host> open_through(void* module, const std::string& path, const HostRequest& request,
                                   std::string& error)
{
    const std::string where = "cannot load the window host " + escaped_text(path) + ": ";
    ::dlerror();
    const auto interface = reinterpret_cast<WindowModuleInterface>(::dlsym(module, WINDOW_MODULE_INTERFACE_SYMBOL));
    const auto open =
        interface != nullptr ? reinterpret_cast<WindowModuleOpen>(::dlsym(module, WINDOW_MODULE_OPEN_SYMBOL)) : nullptr;
    if (open == nullptr) {
        error = where + loader_error();
        ::dlclose(module);
        return nullptr;
    }
    const std::string built_for = interface();
    if (built_for != WINDOW_MODULE_INTERFACE) {
        error = where + "it was built for other programs (interface " + escaped_text(built_for) + ", not " +
                WINDOW_MODULE_INTERFACE + ")";
        ::dlclose(module);
        return nullptr;
    }
    return std::unique_ptr<Host>(open(&request, &error));
}

} // namespace

namespace {

// Finds the module, loads it and opens the host; missing is set when the
// module is in neither folder, and where holds those folders then.
std::unique_ptr<Host> load_found_module(const HostRequest& request, std::string& error, bool& missing,
                                        std::string& where)
{
    missing = false;
    const std::string folder = running_program_folder();
    if (folder.empty()) {
        error = "cannot load the window host: the program's folder is unknown (/proc/self/exe cannot be read)";
        return nullptr;
    }
    const std::array<std::filesystem::path, 2> folders = {
        folder,
        (std::filesystem::path(folder) / TARVELL_WINDOW_MODULE_FROM_PROGRAMS).lexically_normal(),
    };
    // A folder without the file passes the search on to the next; a file
    // that is there but cannot be loaded (SDL2 missing, a broken file)
    // ends it.
    std::string first_missing;
    for (const std::filesystem::path& place : folders) {
        const std::string path = (place / TARVELL_WINDOW_MODULE_FILE).string();
        ::dlerror();
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module != nullptr)
            return open_through(module, path, request, error);
        const std::string why = loader_error();
        if (::access(path.c_str(), F_OK) == 0 || errno != ENOENT) {
            error = "cannot load the window host " + escaped_text(path) + ": " + why;
            return nullptr;
        }
        if (first_missing.empty())
            first_missing = why;
    }
    missing = true;
    where = escaped_text(folders[0].string()) + " nor " + escaped_text(folders[1].string());
    error = "cannot load the window host: " + first_missing + " (nor is it in " + escaped_text(folders[1].string()) +
            "); the package " + WINDOW_PACKAGE + " brings it";
    // Started from the menu, with no terminal to run in and none to show
    // this on: the desktop is told.
    if (::isatty(STDIN_FILENO) != 1 || ::isatty(STDOUT_FILENO) != 1)
        tell_the_desktop(request.program_name,
                         std::string(request.program_name != nullptr ? request.program_name : "tarvell") +
                             " cannot open its window",
                         std::string("Install the package ") + WINDOW_PACKAGE + " (sudo apt install " + WINDOW_PACKAGE +
                             "), or run the program in a terminal.");
    return nullptr;
}

} // namespace

std::unique_ptr<Host> load_window_host(const HostRequest& request, std::string& error)
{
    bool missing = false;
    std::string where;
    return load_found_module(request, error, missing, where);
}

std::unique_ptr<Host> load_window_host_for_display(const HostRequest& request, std::string& error)
{
    if (environment("DISPLAY").empty() && environment("WAYLAND_DISPLAY").empty()) {
        error = "DISPLAY is not set";
        return nullptr;
    }
    bool missing = false;
    std::string where;
    auto host = load_found_module(request, error, missing, where);
    // A display is there and the program runs in a terminal, where it goes
    // on: one line says what would bring the window, before the terminal
    // takes the screen. (Elsewhere the reason is in the message that no
    // host opened, and the desktop is told.)
    if (host == nullptr && missing && ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1) {
        const std::string line =
            escaped_text(std::string(request.program_name != nullptr ? request.program_name : "") +
                         ": no window: " + TARVELL_WINDOW_MODULE_FILE + " not found in " + where + "; the package " +
                         WINDOW_PACKAGE + " brings it; showing the screen in the terminal") +
            "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }
    return host;
}

} // namespace tarvell

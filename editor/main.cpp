/*
 * Answers a help request first, then opens the screen and runs the editor on it; the exit status
 * is 1 when no screen opens.
 */
#include "editor/editor.hpp"
#include "editor/editor_help.hpp"
#include "platform/files/host_file_system.hpp"
#include "platform/selection/host_selection.hpp"
#include "platform/machine/machine.hpp"

int main(int argc, char** argv)
{
    using namespace tarvell;
    if (int status = 0; asked_for_help(argc, argv, VENDRALL_HELP, status))
        return status;
    auto host = open_graphics_host({"vendrall", argc > 1 ? argv[1] : ""});
    if (!host)
        return 1;
    HostFileSystem files;
    // Declared after host and files, so it is destroyed before them.
    Machine machine(*host, files, ConsoleKind::GRAPHICS);
    return run_program(machine, [&] { return run_editor(machine, argc, argv); });
}

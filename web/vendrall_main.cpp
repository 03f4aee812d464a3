// The editor of the page, on the web host; the page passes the course
// file's name as the one argument.
#include "editor/editor.hpp"
#include "platform/host_file_system.hpp"
#include "platform/machine.hpp"
#include "platform/selection/web_host_selection.hpp"

int main(int argc, char** argv)
{
    using namespace tarvell;
    auto host = open_web_program_host({"vendrall", argc > 1 ? argv[1] : ""});
    HostFileSystem files;
    Machine machine(*host, files, ConsoleKind::GRAPHICS);
    return run_program(machine, [&] { return run_editor(machine, argc, argv); });
}

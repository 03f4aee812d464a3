#include "course_utility.hpp"
#include "host_file_system.hpp"
#include "host_selection.hpp"
#include "machine.hpp"

int main()
{
    auto host = tarvell::open_graphics_host({"courseutil", ""});
    if (!host)
        return 1;
    tarvell::HostFileSystem files;
    tarvell::Machine machine(*host, files, tarvell::ConsoleKind::GRAPHICS);
    return tarvell::run_program(machine, [&machine] { return tarvell::run_course_utility(machine); });
}

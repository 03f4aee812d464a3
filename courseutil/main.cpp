/*
 * Answers the help options, or else opens the graphics host and runs the utility on a machine
 * built from it and the host's files.
 */
#include "courseutil/courseutil.hpp"
#include "courseutil/courseutil_help.hpp"
#include "platform/files/host_file_system.hpp"
#include "platform/selection/host_selection.hpp"
#include "platform/machine/machine.hpp"

int main(int argc, char** argv)
{
    // Comes before the host is opened, so help needs no screen.
    if (int status = 0; tarvell::asked_for_help(argc, argv, tarvell::COURSEUTIL_HELP, status))
        return status;
    auto host = tarvell::open_graphics_host({"courseutil", ""});
    if (!host)
        return 1;
    tarvell::HostFileSystem files;
    tarvell::Machine machine(*host, files, tarvell::ConsoleKind::GRAPHICS);
    return tarvell::run_program(machine, [&machine] { return tarvell::run_courseutil(machine); });
}

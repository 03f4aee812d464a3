/*
 * Answers a help request before any host is opened; otherwise runs the conversion on a text
 * console machine and exits with what run_program returns.
 */
#include "platform/host_file_system.hpp"
#include "platform/machine.hpp"
#include "platform/selection/text_host_selection.hpp"
#include "perlomat/perlomat.hpp"
#include "perlomat/perlomat_help.hpp"

int main(int argc, char** argv)
{
    if (int status = 0; tarvell::asked_for_help(argc, argv, tarvell::PERLOMAT_HELP, status))
        return status;
    auto host = tarvell::open_text_program_host("perlomat");
    // Without a host, nothing has been converted or opened.
    if (!host)
        return 1;
    tarvell::HostFileSystem files;
    tarvell::Machine machine(*host, files, tarvell::ConsoleKind::TEXT);
    return tarvell::run_program(machine, [&] { return tarvell::run_perlomat(machine, argc, argv); });
}

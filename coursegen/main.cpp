// coursegen: writes a new course file of 18 or 9 random holes.

#include "coursegen/coursegen.hpp"
#include "coursegen/coursegen_help.hpp"
#include "platform/host_file_system.hpp"
#include "platform/machine.hpp"
#include "platform/selection/text_host_selection.hpp"

int main(int argc, char** argv)
{
    // The help check comes before the host is opened, so a request for help ends the program with
    // status, still 0 unless asked_for_help changes it.
    if (int status = 0; tarvell::asked_for_help(argc, argv, tarvell::COURSEGEN_HELP, status))
        return status;
    std::unique_ptr<tarvell::Host> host = tarvell::open_text_program_host("coursegen");
    if (!host)
        return 1;
    tarvell::HostFileSystem files;
    tarvell::Machine machine(*host, files, tarvell::ConsoleKind::TEXT);
    // Starts from state 1 until run_coursegen seeds it from the clock.
    tarvell::LcgRandom random;
    return tarvell::run_program(machine, [&] { return tarvell::run_coursegen(machine, random); });
}

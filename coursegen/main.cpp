// coursegen: writes a new course file of 18 or 9 random holes.

#include "coursegen/coursegen.hpp"
#include "platform/console/text_host.hpp"
#include "platform/host_file_system.hpp"
#include "platform/machine.hpp"

int main()
{
    std::unique_ptr<tarvell::Host> host = tarvell::open_text_host("coursegen");
    if (!host)
        return 1;
    tarvell::HostFileSystem files;
    tarvell::Machine machine(*host, files, tarvell::ConsoleKind::TEXT);
    tarvell::LcgRandom random;
    return tarvell::run_program(machine, [&] { return tarvell::run_coursegen(machine, random); });
}

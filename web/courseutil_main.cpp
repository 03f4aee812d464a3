// The course file utility of the page, on the web host: it works on the
// course files kept in the browser.
#include "courseutil/courseutil.hpp"
#include "platform/host_file_system.hpp"
#include "platform/machine.hpp"
#include "platform/selection/web_host_selection.hpp"

int main()
{
    using namespace tarvell;
    auto host = open_web_program_host({"courseutil", ""});
    HostFileSystem files;
    Machine machine(*host, files, ConsoleKind::GRAPHICS);
    return run_program(machine, [&machine] { return run_courseutil(machine); });
}

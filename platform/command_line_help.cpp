/*
 * Answers --help or --version from the first argument alone; for any other command line
 * exit_status is left untouched.
 */
#include "platform/command_line_help.hpp"

#include <cstdio>
#include <cstring>

namespace tarvell {

std::int16_t asked_for_help(int argc, const char* const* argv, const ProgramHelp& help, int& exit_status)
{
    if (argc < 2 || argv[1] == nullptr)
        return 0;
    const bool wants_help = std::strcmp(argv[1], "--help") == 0;
    const bool wants_version = std::strcmp(argv[1], "--version") == 0;
    if (!wants_help && !wants_version)
        return 0;
    const int written = wants_help ? std::printf("%s\n%s\n%s", help.usage, help.settings, help.files)
                                   : std::printf("%s %s\n", help.name, TARVELL_VERSION);
    // Output may sit in a buffer, so a full disk can first show at the flush.
    exit_status = written >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
    return 1;
}

} // namespace tarvell

/*
 * Answers the help and version options on standard output and turns the outcome of the writing
 * into the exit status.
 */
#include "platform/command_line_help.hpp"

#include <cstring>

namespace tarvell {

std::int16_t write_help(std::FILE* out, const ProgramHelp& help)
{
    // The format ends only the first two parts with a newline, so help.files must bring its own.
    return std::fprintf(out, "%s\n%s\n%s", help.usage, help.settings, help.files) >= 0 ? 1 : 0;
}

std::int16_t write_version(std::FILE* out, const char* program_name)
{
    return std::fprintf(out,
                        "%s (TARVELL course tools) %s\n"
                        "Copyright (C) 2027 The TARVELL course tools authors.\n"
                        "License MIT: <https://opensource.org/licenses/MIT>.\n"
                        "This is free software: you are free to change and redistribute it.\n"
                        "There is NO WARRANTY, to the extent permitted by law.\n",
                        program_name, TARVELL_VERSION) >= 0
               ? 1
               : 0;
}

std::int16_t asked_for_help(int argc, const char* const* argv, const ProgramHelp& help, int& exit_status)
{
    // strcmp must not be given a null pointer, so a missing argument leaves here first.
    if (argc < 2 || argv[1] == nullptr)
        return 0;
    const bool wants_help = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
    const bool wants_version = std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-V") == 0;
    if (!wants_help && !wants_version)
        return 0;
    const std::int16_t written = wants_help ? write_help(stdout, help) : write_version(stdout, help.name);
    // Buffered text may fail only when it is flushed, on a full disk for example, so status 0
    // needs both steps to succeed.
    exit_status = written == 1 && std::fflush(stdout) == 0 ? 0 : 1;
    return 1;
}

} // namespace tarvell

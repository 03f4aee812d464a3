/*
 * Holds the help text as one compile-time constant, which read_arguments hands to write_help.
 */
#pragma once
// coursecheck's answer to -h and --help (platform/command_line_help.hpp).

#include "platform/command_line_help.hpp"

namespace tarvell {

// Adjacent literals join into one string, so TARVELL_HELP_OPTION_LINES must follow without a
// comma; a comma would shift every later member. The exit statuses described here repeat the
// COURSECHECK_ constants and have to change with them.
inline constexpr ProgramHelp COURSECHECK_HELP = {
    "coursecheck",
    "Usage: coursecheck [--json] COURSE...\n"
    "  or:  coursecheck -h | --help | -V | --version\n"
    "Say which holes of TARVELL course files are broken, and where: the par (3\n"
    "to 5), one tee, one green centre with its eight ring cells, one cup, every\n"
    "code within its table, and a cut-off last record. One line a fault, or one\n"
    "line for a sound file.\n"
    "\n"
    "  --json         write one JSON document instead of lines\n"
    "  --             every argument after it is a file name\n" TARVELL_HELP_OPTION_LINES,
    NO_SETTINGS_HELP,
    "Files:\n"
    "  COURSE  read to its end; only regular files are read\n"
    "\n"
    "Exit status: 0 when every hole of every file is sound; 1 when a file or a\n"
    "hole has a fault; 2 when a file cannot be read, an option is wrong, or the\n"
    "report cannot be written.\n"
    "See coursecheck(1).\n",
};

} // namespace tarvell

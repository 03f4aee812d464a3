/*
 * Holds constant text alone, which main passes to asked_for_help before a conversion can start.
 * What it says of exit statuses and "$$$.$$$" has to keep matching run_perlomat.
 */
#pragma once
// perlomat's answer to -h and --help (platform/command_line_help.hpp).

#include "platform/command_line_help.hpp"

namespace tarvell {

// TARVELL_HELP_OPTION_LINES is joined to the literal before it, so it must expand to string
// literals; the comma after it ends that field.
inline constexpr ProgramHelp PERLOMAT_HELP = {
    "perlomat",
    "Usage: perlomat FILENAME\n"
    "  or:  perlomat -h | --help | -V | --version\n"
    "Convert a course file of the previous 601-byte record format to the\n"
    "current 602-byte format, under the same name.\n"
    "\n"
    "  FILENAME       the old course file\n" TARVELL_HELP_OPTION_LINES,
    NO_SETTINGS_HELP,
    "Files:\n"
    "  FILENAME   replaced by the converted course only once every record is\n"
    "             converted\n"
    "  $$$.$$$    the converted course, in the current folder, until it takes\n"
    "             the old name; kept, and named, when that fails\n"
    "\n"
    "Exit status: 0 when the file was converted; 1 after the usage text or any\n"
    "failure (the old file then stays as it was, unless a message says so).\n"
    "See perlomat(1).\n",
};

} // namespace tarvell

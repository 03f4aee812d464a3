/*
 * Holds the fixed help text that main passes to asked_for_help, kept apart from the code that acts
 * on the keys and files it describes.
 */
#pragma once
// courseutil's answer to -h and --help (platform/command_line_help.hpp).

#include "platform/command_line_help.hpp"

namespace tarvell {

// The initialisers go by position, and neighbouring string literals join into one, so a comma lost
// or added shifts the later fields. The key list repeats the cases of run_key_loop and the exit
// statuses those of run_courseutil and main; change them together.
inline constexpr ProgramHelp COURSEUTIL_HELP = {
    "courseutil",
    "Usage: courseutil\n"
    "  or:  courseutil -h | --help | -V | --version\n"
    "List the course files (*.dat) of the current folder, join chosen ones into\n"
    "one (Connect) or split one into one file per hole (Divide).\n"
    "\n" TARVELL_HELP_OPTION_LINES "Other arguments are ignored.\n"
    "\n"
    "Keys: the arrows move the cursor and turn pages, A adds the file to the\n"
    "chosen list, D drops the last one, Space turns the chosen list's page,\n"
    "C connects the chosen files, E divides the file at the cursor, Esc or Q\n"
    "leaves.\n",
    GRAPHICS_SETTINGS_HELP,
    "Files:\n"
    "  *.dat          the course files listed, in the current folder\n"
    "  NAME           Connect's output: Overwrite writes it whole beside its\n"
    "                 name and renames it over it; Add appends whole records\n"
    "  COURSEn.DAT    Divide's pieces, one hole each, each written whole\n"
    "\n"
    "Exit status: 0 when left with Esc or Q, or when no *.dat file is there;\n"
    "1 after Connect or Divide, or when no screen can be shown; 3 when a\n"
    "headless key script ran out.\n"
    "See courseutil(1) for every key.\n",
};

} // namespace tarvell

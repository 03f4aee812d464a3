/*
 * Keeps coursegen's usage, files and exit status text in one compile-time constant.
 */
#pragma once
// coursegen's answer to -h and --help (platform/command_line_help.hpp).

#include "platform/command_line_help.hpp"

namespace tarvell {

// The initializers fill the fields by position, so their order matters. The 255 is
// COURSEGEN_FAILED, -1, cut to eight bits by the shell; declining to overwrite gives it too.
inline constexpr ProgramHelp COURSEGEN_HELP = {
    "coursegen",
    "Usage: coursegen\n"
    "  or:  coursegen -h | --help | -V | --version\n"
    "Write a new TARVELL course of 18 or 9 random holes. It asks on the console\n"
    "(a terminal or a pipe): 1 for 18 holes, 2 for 9, then the file name, and\n"
    "whether to overwrite a file of that name.\n"
    "\n" TARVELL_HELP_OPTION_LINES "Other arguments are ignored.\n",
    NO_SETTINGS_HELP,
    "Files:\n"
    "  NAME  the new course: written whole beside its name, then renamed over it\n"
    "\n"
    "Exit status: 0 when the course was written; 255 when nothing, or not all\n"
    "of it, was written.\n"
    "See coursegen(1).\n",
};

} // namespace tarvell

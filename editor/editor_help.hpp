/*
 * Constant data that main hands to asked_for_help before it opens a graphics host, so help needs
 * no screen.
 */
#pragma once
// vendrall's answer to -h and --help (platform/command_line_help.hpp).

#include "platform/command_line_help.hpp"

namespace tarvell {

// The fields are filled by position. TARVELL_HELP_OPTION_LINES stands between string literals and
// is joined to them at compile time, so it must expand to a literal itself. The keys repeat by
// hand what run_command and the painting rules do; a key changed there has to be changed here as
// well.
inline constexpr ProgramHelp VENDRALL_HELP = {
    "vendrall",
    "Usage: vendrall [COURSE-FILE]\n"
    "  or:  vendrall -h | --help | -V | --version\n"
    "Edit the holes of a TARVELL course file on a 640 x 200 screen, one hole at\n"
    "a time, from the keyboard.\n"
    "\n"
    "  COURSE-FILE    the course to open; without it, or when it holds no hole,\n"
    "                 the editor starts on a new hole without a name\n" TARVELL_HELP_OPTION_LINES "\n"
    "Keys: the arrows move, a to j paint, Shift+arrow drags a cell, Space\n"
    "changes the view, * the par, / the hole, N starts a new course, Enter\n"
    "saves once the hole has a tee, a green and a cup, Esc then y leaves.\n",
    GRAPHICS_SETTINGS_HELP,
    "Files:\n"
    "  vendrall.cg2  the cell pictures: read from the current folder, else from\n"
    "                ../share/tarvell/ beside the program\n"
    "  COURSE-FILE   a saved hole changes its own 602 bytes only; a new file is\n"
    "                written whole beside its name and then renamed over it\n"
    "\n"
    "Exit status: 0 when left with Esc and y; 1 when vendrall.cg2 cannot be read\n"
    "or no screen can be shown; 3 when a headless key script ran out.\n"
    "See vendrall(1) for every key.\n",
};

} // namespace tarvell

/*
 * Holds the fixed text that parse_courseview_options prints through write_help when it meets -h or
 * --help. The text is a compile-time constant, so it does not follow the limits and defaults it
 * quotes: 8 for the scale, 64 and 6 for the columns are typed out here and stand as constants in
 * courseview_options.hpp.
 */
#pragma once
// courseview's answer to -h and --help (platform/command_line_help.hpp).

#include "platform/command_line_help.hpp"

namespace tarvell {

// Neighbouring string literals join into one, so the commas alone part the fields: the program's
// name, the usage text, NO_SETTINGS_HELP and the closing text. A comma lost or added between two
// lines would move text into another field or break the initializer.
inline constexpr ProgramHelp COURSEVIEW_HELP = {
    "courseview",
    "Usage: courseview COURSE [OPTION]...\n"
    "  or:  courseview -h | --help | -V | --version\n"
    "Draw the holes of a TARVELL course file into one PNG picture with the\n"
    "editor's cell pictures: one panel a hole, with its number and par, six\n"
    "panels across. The picture is COURSE with its .dat or .DAT replaced by .png\n"
    "(.png added to any other name) unless -o names it.\n"
    "\n"
    "  -o, --output OUT.png  the PNG file to write\n"
    "  --hole N              draw only hole N (from 1)\n"
    "  --view terrain|slope|both\n"
    "                        the plane each panel shows (default terrain)\n"
    "  --scale K             every pixel K x K, K from 1 (the default) to 8\n"
    "  --aspect 4:3|crt|square\n"
    "                        4:3 (the default, also crt): pixels 2.4 times as\n"
    "                        tall as wide, as on the old monitor; or square\n"
    "  --columns N           panels across, 1 to 64 (default 6)\n"
    "  --pictures FILE       the picture file (default: vendrall.cg2 in the\n"
    "                        current folder, else beside the installed data)\n"
    "  --best                the smallest PNG file, slower (default: fast)\n"
    "  -h, --help            show this help and exit\n"
    "  -V, --version         show the version and the licence, and exit\n",
    NO_SETTINGS_HELP,
    "Files:\n"
    "  vendrall.cg2  the cell pictures, unless --pictures names them\n"
    "  COURSE.png    the picture: written whole beside its name, then renamed\n"
    "\n"
    "Exit status: 0 when the picture was written; 1 when it could not be\n"
    "written; 2 when there is nothing to draw (a bad option, a course or\n"
    "picture file that cannot be read, a hole out of range).\n"
    "See courseview(1).\n",
};

} // namespace tarvell

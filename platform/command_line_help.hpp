#pragma once
// The questions every program answers before it opens its host: "-h" or
// "--help" (what the program takes, the settings it reads, where its files
// go, its exit statuses) and "-V" or "--version" (the program, its version
// and its licence, laid out as the GNU tools lay it out), asked as the
// first argument and spelled exactly so. Any other command line keeps its
// meaning: "vendrall ./--help" opens a course named "--help".

#include "platform/selection/host_list.hpp"

#include <cstdint>
#include <cstdio>

namespace tarvell {

// The --help text in three parts, written one after the other: what the
// program is and takes, the settings it reads, and its files and exit
// statuses. Every line is at most 80 columns.
struct ProgramHelp {
    const char* name;     // the program's name, as --version shows it
    const char* usage;    // the usage lines, what it does, its arguments
    const char* settings; // the TARVELL_* settings it reads
    const char* files;    // the files it reads and writes, its exit statuses
};

// The lines of the help and version options, the same in every program.
#define TARVELL_HELP_OPTION_LINES                \
    "  -h, --help     show this help and exit\n" \
    "  -V, --version  show the version and the licence, and exit\n"

// The settings of the graphics programs' hosts (vendrall, courseutil).
inline constexpr const char* GRAPHICS_SETTINGS_HELP =
    "Settings (environment):\n"
    "  TARVELL_DISPLAY=" TARVELL_GRAPHICS_HOST_NAMES "\n"
    "                  where the screen is shown; without it, a window when a\n"
    "                  display is there, else the terminal it runs in\n"
    "  TARVELL_ASPECT=4:3|crt|square  the window's pixels (crt is 4:3)\n"
    "  TARVELL_WINDOW_SCALE=1..16  a window of a fixed size\n"
    "  TARVELL_TERMINAL_GRAPHICS=auto|braille|sixel|kitty\n"
    "                  how the terminal shows the screen (asks it nothing)\n"
    "  TARVELL_KEYS=SCRIPT, TARVELL_KEYS_FILE=FILE\n"
    "                  the headless host's keys: a, {Up}, {Enter}, {Esc}, ...\n"
    "  TARVELL_SCREENSHOT=FILE.png the headless host's last screen\n";

// The console programs (coursegen, perlomat) and courseview and
// coursecheck read no setting.
inline constexpr const char* NO_SETTINGS_HELP = "It reads no TARVELL_* setting.\n";

// When argv[1] is exactly "-h", "--help", "-V" or "--version", writes the
// answer to standard output and returns 1 (the program then ends with
// status 0, or with 1 when the answer could not be written); 0 for any
// other command line, which the program then runs as always.
std::int16_t asked_for_help(int argc, const char* const* argv, const ProgramHelp& help, int& exit_status);

// The whole --help text, and the --version text of the program named; 1,
// or 0 when it could not be written.
std::int16_t write_help(std::FILE* out, const ProgramHelp& help);
std::int16_t write_version(std::FILE* out, const char* program_name);

} // namespace tarvell

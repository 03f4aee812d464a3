#pragma once
// The course checker: reads each course file named on the command line
// and says which of its holes are broken and where (see hole_check.hpp for
// what a sound hole is), as lines for people or one JSON document.

#include "course/course_reader.hpp"
#include "course/hole_record.hpp"
#include "coursecheck/fault_text.hpp"
#include "coursecheck/hole_check.hpp"

#include <cstdint>
#include <cstdio>

namespace tarvell {

// Exit statuses.
inline constexpr int COURSECHECK_SOUND = 0;      // every hole of every file sound
inline constexpr int COURSECHECK_FAULTY = 1;     // some file or hole has a fault
inline constexpr int COURSECHECK_UNREADABLE = 2; // a file could not be read, bad
                                                 // arguments, or the report not written

// Everything the program keeps during a run: the file being read, one
// record of it and what the check of its hole found.
struct Coursecheck {
    CourseReader input{};
    HoleRecord record{};
    HoleMap hole{};
    HoleCheck check{};
    FileCheck file{};
    bool json = false;
    int exit_status = COURSECHECK_SOUND;
};

// The whole program with its command line (argv[0] the program's name):
// the report and --help/--version on out, errors on err. Returns the exit
// status.
int run_coursecheck(Coursecheck& state, int argc, const char* const* argv, std::FILE* out, std::FILE* err);
int run_coursecheck(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

} // namespace tarvell

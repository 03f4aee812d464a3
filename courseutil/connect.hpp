#pragma once
// Connect: the chosen files, in list order, copied one after the other into
// one output file whose name the user types.

#include "courseutil/course_catalogue.hpp"
#include "platform/files/file_system.hpp"
#include "platform/machine/machine.hpp"

#include <cstdint>

namespace tarvell {

// How Connect writes an output that exists; NONE before it has asked (a
// value-initialised job).
enum class OutputMode : std::int16_t {
    NONE = 0,
    OVERWRITE = 1,
    ADD = 2,
};

inline constexpr int CONNECT_NAME_BYTES = 80;

struct ConnectJob {
    char name[CONNECT_NAME_BYTES]; // the output, as typed
    OutputMode mode;
    // 1 when the output is one of the chosen files: then even adding
    // builds a new whole file, which starts with the output's former
    // contents, so that nothing is copied into itself.
    std::int16_t output_is_source;
    FileHandle output;
};

// Asks for the output name and copies the count chosen catalogue entries
// into it; every outcome is reported on the console.
void connect_courses(Machine& machine, const CourseCatalogue& catalogue, ConnectJob& job, std::int16_t count,
                     const std::int16_t* entries);

// Opens the output the copy writes to for job.name in mode: a replacement
// of the output, which takes its name only when the copy is complete
// (OVERWRITE, or ADD into a chosen file, after its former contents), or
// the output itself, added to in place (ADD). 1 when it
// is open; 0 after printing "File Write Error" and a line end.
std::int16_t open_connect_output(Machine& machine, ConnectJob& job, OutputMode mode);

} // namespace tarvell

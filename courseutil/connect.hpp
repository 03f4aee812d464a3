#pragma once
// Connect: the chosen files, in list order, copied one after the other into
// one output file whose name the user types.

#include "course_catalogue.hpp"
#include "file_system.hpp"
#include "machine.hpp"
#include "temporary_file.hpp"

#include <cstdint>

namespace tarvell {

inline constexpr std::int16_t OUTPUT_OVERWRITE = 1;
inline constexpr std::int16_t OUTPUT_ADD = 2;
inline constexpr int CONNECT_NAME_BYTES = 80;

struct ConnectJob {
    char name[CONNECT_NAME_BYTES];   // the output, as typed
    std::int16_t mode;               // OUTPUT_OVERWRITE or OUTPUT_ADD
    // 1 when the result is built in a temporary file beside the output and
    // moved into place at the end: when adding to the output, or when the
    // output is one of the chosen files.
    std::int16_t through_temporary;
    char work_name[WORK_NAME_BYTES]; // the file being written
    FileHandle output;
};

// Asks for the output name and copies the count chosen catalogue entries
// into it; every outcome is reported on the console.
void connect_courses(Machine& machine, const CourseCatalogue& catalogue, ConnectJob& job, std::int16_t count,
                     const std::int16_t* entries);

// Opens the stream the copy writes to for job.name in mode: the output
// created or truncated (OUTPUT_OVERWRITE), or a temporary file that holds
// the output's former contents (OUTPUT_ADD) or starts empty. 1 when it is
// open; 0 after printing "File Write Error" and a line end.
std::int16_t open_connect_output(Machine& machine, ConnectJob& job, std::int16_t mode);

} // namespace tarvell

#pragma once
// The format updater: rewrites a course file of 601-byte old records as a
// course file of current records under the same name, through the
// temporary file "$$$.$$$" in the current directory.
//
// The old file is replaced only when every record has been converted and
// the temporary file has been closed without error; when that fails, the
// old file stays as it was, and when the replacement itself fails, the
// converted data stays in "$$$.$$$" and a message names it. A file the
// user may not replace is refused before anything is converted.

#include "course/hole_record.hpp"
#include "platform/machine/machine.hpp"
#include "perlomat/old_hole_record.hpp"

#include <array>
#include <cstdint>

namespace tarvell {

inline constexpr const char* PERLOMAT_TEMP_FILE = "$$$.$$$";

// The messages, each printed whole on standard output.
inline constexpr const char* PERLOMAT_USAGE = "Ver.1.02\nUsage: PERLOMAT filename\n";
inline constexpr const char* PERLOMAT_OPEN_FAILED = "file can't open\n";
inline constexpr const char* PERLOMAT_READ_ERROR = "Fileread Error\n";
inline constexpr const char* PERLOMAT_WRITE_ERROR = "Filewrite Error\n";
inline constexpr const char* PERLOMAT_COMPLETED = "\n%d Hole(s) Completed.";

// Everything the program keeps during one run.
struct Perlomat {
    const char* old_name = nullptr;
    FileHandle old_file = NO_FILE;
    FileHandle temp_file = NO_FILE;
    // Records converted so far; 32 bits, since an old file may hold any
    // number of them.
    std::int32_t count = 0;
    std::array<std::uint8_t, OLD_HOLE_RECORD_SIZE> old_record{}; // as read
    HoleRecord record{};                                         // the record being converted
    std::int16_t record_bytes = 0;                               // how much of it has been composed
};

// Runs the program with its command line (argv[0] the program's name) on a
// fresh state; returns 0 after a completed conversion, 1 after the usage
// text or any failure.
int run_perlomat(Machine& machine, Perlomat& state, int argc, const char* const* argv);
int run_perlomat(Machine& machine, int argc, const char* const* argv);

} // namespace tarvell

#pragma once
// The one-line texts of the faults, the same in both reports: "2 tees, at
// (3,4) and (5,4)", "no cup", "10 bytes after hole 18, a cut-off record".
// Cells are (column,row), both from 0, as in the hole map. The texts are
// plain ASCII, so they need no escaping for a terminal nor in JSON.

#include "coursecheck/hole_check.hpp"

#include <cstdint>
#include <cstdio>

namespace tarvell {

// What is known of a course file once it has been read to its end.
struct FileCheck {
    std::int64_t size_bytes = 0;
    std::int64_t holes = 0;      // whole records
    std::int32_t tail_bytes = 0; // of a cut-off record after them
    std::int64_t faulty_holes = 0;
};

// The faults of the file itself (CUT_OFF, NO_HOLES) in kinds, in that
// order; their number (0 to 2).
int file_faults(const FileCheck& file, FaultKind (&kinds)[2]);

// Whether the file has no fault, neither of its own nor in any hole.
bool file_sound(const FileCheck& file);

// Writes the text of a hole's fault.
void write_fault_text(std::FILE* out, const HoleFault& fault, std::int16_t par);
// Writes the text of a file's fault.
void write_file_fault_text(std::FILE* out, FaultKind kind, const FileCheck& file);

} // namespace tarvell

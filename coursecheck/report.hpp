#pragma once
// Where the findings go as the files are read: a report is told of every
// file, every whole hole and the end of each file, in that order, and
// writes them out as they come (a course of any length needs no more room
// than one hole).

#include "coursecheck/fault_text.hpp"
#include "coursecheck/hole_check.hpp"

#include <cstdint>

namespace tarvell {

class Report {
public:
    virtual ~Report() = default;

    // Before the first file.
    virtual void begin() = 0;
    // A file that cannot be read, and why.
    virtual void unreadable(const char* name, const char* reason) = 0;
    // A file opened; its holes and its end follow.
    virtual void begin_file(const char* name) = 0;
    // Hole number (from 1) of the file begun, with what its check found.
    virtual void hole(std::int64_t number, const HoleCheck& check) = 0;
    // The end of the file begun: read to its end when error is null,
    // otherwise a read failed there, for that reason.
    virtual void end_file(const FileCheck& file, const char* error) = 0;
    // After the last file, with the run's exit status.
    virtual void end(int exit_status) = 0;
};

} // namespace tarvell

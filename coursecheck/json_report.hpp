#pragma once
// The report for programs: one JSON document on the output, written as
// the files are read. Its shape (also in man/coursecheck.1):
//
//   {"files": [
//     {"name": "demo.dat", "name_hex": "64656d6f2e646174",
//      "status": "sound" | "faulty" | "unreadable", "error": null | "why",
//      "size_bytes": 10836 | null, "hole_count": 18,
//      "holes": [{"hole": 1, "par": 4, "sound": true, "faults": [FAULT...]}, ...],
//      "faults": [FAULT...]},                 (the file's own: cut-off, no-holes)
//     ...],
//    "sound": true, "exit_status": 0}
//
//   FAULT: {"kind": "tees", "message": "2 tees, at (3,4) and (5,4)",
//           "cells": [{"x": 3, "y": 4, "code": 0}, ...]}
//
// Every file named is there, in the order given, with every whole hole;
// the members of an object come in an order of their own (the status and
// the size of a file after its holes).

#include "coursecheck/report.hpp"

#include <cstdio>

namespace tarvell {

class JsonReport final : public Report {
public:
    explicit JsonReport(std::FILE* out) : out_(out) {}

    void begin() override;
    void unreadable(const char* name, const char* reason) override;
    void begin_file(const char* name) override;
    void hole(std::int64_t number, const HoleCheck& check) override;
    void end_file(const FileCheck& file, const char* error) override;
    void end(int exit_status) override;

private:
    void start_file(const char* name);

    std::FILE* out_;
    bool first_file_ = true;
    bool first_hole_ = true;
    bool all_sound_ = true;
};

} // namespace tarvell

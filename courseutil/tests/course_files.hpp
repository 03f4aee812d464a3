#pragma once
// Course files for the tests: records whose bytes tell the file and the
// hole they come from, written into the current (scratch) directory.

#include <cstdint>
#include <string>
#include <vector>

namespace tarvell::courseutil_testing {

// holes records of 602 bytes; every byte depends on seed, the record and
// its offset, so that two files or two records never look alike.
std::vector<std::uint8_t> course_bytes(int holes, int seed);
// Record hole (from 1) of course_bytes(holes, seed).
std::vector<std::uint8_t> record_bytes(int hole, int seed);
void write_course(const std::string& name, int holes, int seed);
// F01.DAT to Fnn.DAT (count of them), file i one hole of seed i.
void write_numbered_courses(int count);

} // namespace tarvell::courseutil_testing

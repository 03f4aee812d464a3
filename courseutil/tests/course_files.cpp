/*
 * Builds predictable course contents from a hole count and a seed and writes them to disk, so that
 * a test can rebuild the expected bytes instead of reading them from a source file.
 */
#include "courseutil/tests/course_files.hpp"

#include "course/hole_record.hpp"
#include "platform/testing/joined_bytes.hpp"
#include "platform/testing/scratch_directory.hpp"

#include <cstdio>

namespace tarvell::courseutil_testing {

std::vector<std::uint8_t> record_bytes(int hole, int seed)
{
    std::vector<std::uint8_t> record(HOLE_RECORD_SIZE);
    record[0] = RECORD_MARKER;
    // Offset 0 keeps the marker. The cast keeps the low 8 bits: seed 1, hole 2, offset 3 gives 37
    // + 22 + 21 = 80.
    for (int i = 1; i < HOLE_RECORD_SIZE; ++i)
        record[i] = static_cast<std::uint8_t>(seed * 37 + hole * 11 + i * 7);
    return record;
}

std::vector<std::uint8_t> course_bytes(int holes, int seed)
{
    std::vector<std::uint8_t> bytes;
    for (int hole = 1; hole <= holes; ++hole)
        bytes = testing::joined({bytes, record_bytes(hole, seed)});
    return bytes;
}

void write_course(const std::string& name, int holes, int seed)
{
    testing::ScratchDirectory::write_file(name, course_bytes(holes, seed));
}

void write_numbered_courses(int count)
{
    for (int i = 1; i <= count; ++i) {
        char name[16];
        // Two digits keep name order equal to number order up to 99 files; F100.DAT would sort
        // before F11.DAT.
        std::snprintf(name, sizeof name, "F%02d.DAT", i);
        write_course(name, 1, i);
    }
}

} // namespace tarvell::courseutil_testing

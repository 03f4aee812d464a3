#pragma once
// Course files for the tests: records built from a few values (from
// record_bytes.hpp), written into the scratch directory, and a hole being
// edited that differs from all of them.

#include "course/course_file.hpp"
#include "platform/testing/joined_bytes.hpp"
#include "course/tests/record_bytes.hpp"

namespace tarvell::testing {

// A hole being edited, on the given file, holding a map unlike any record
// the tests write (par 99, terrain 77, slope 66) and with all flags set.
inline EditedHole marked_hole(const char* file_name)
{
    EditedHole edited;
    fill_hole(edited.hole, 77, 66);
    edited.hole.par = 99;
    edited.has_tee = edited.has_green = edited.has_cup = 1;
    set_course_file_name(edited, file_name);
    return edited;
}

} // namespace tarvell::testing

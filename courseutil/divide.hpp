#pragma once
// Divide: one course file cut into files of one hole record each,
// "COURSE1.DAT", "COURSE2.DAT", ... in the current directory.

#include "courseutil/course_catalogue.hpp"
#include "platform/machine/machine.hpp"

#include <cstdint>

namespace tarvell {

inline constexpr int DIVIDE_NAME_BYTES = 80;

struct DivideJob {
    char name[DIVIDE_NAME_BYTES]; // "COURSE%d.DAT"
    std::int16_t number;          // the hole being written, from 1
};

// Divides catalogue entry index; every outcome is reported on the console.
void divide_course(Machine& machine, const CourseCatalogue& catalogue, DivideJob& job, std::int16_t index);

} // namespace tarvell

#pragma once
// The catalogue of course files: every ordinary file of the current
// directory whose name ends in ".dat" (any case) and that is empty or holds
// at least one whole hole record, in the order the directory search returns
// them; its holes are its whole records (a cut-off last record is not one).

#include "platform/files/file_system.hpp"
#include "platform/machine/machine.hpp"

#include <cstdint>

namespace tarvell {

inline constexpr std::int16_t CATALOGUE_CAPACITY = 100;
// A slot holds the whole host name, up to 79 characters and a NUL, so that
// the file listed is the file opened; longer names are left out.
inline constexpr int CATALOGUE_NAME_BYTES = 80;
inline constexpr const char* COURSE_FILE_PATTERN = "*.dat";

struct CourseCatalogue {
    char names[CATALOGUE_CAPACITY][CATALOGUE_NAME_BYTES];
    std::int64_t sizes[CATALOGUE_CAPACITY];
    std::int16_t count;
    // Qualifying files found after the catalogue was full (at most 32767).
    std::int16_t files_left_out;
    // The record the directory search fills.
    FindData find_data;
};

// Fills the catalogue from the directory search and returns its entry
// count, or -1 when nothing at all matches "*.dat". Prints "%d/" for every
// stored entry but one found first.
std::int16_t scan_course_files(Machine& machine, CourseCatalogue& catalogue);

// Hole count of entry index.
std::int32_t catalogue_holes(const CourseCatalogue& catalogue, std::int16_t index);

// Name of entry index; "" for an index that holds no file (the cursor of an
// empty catalogue designates entry 0).
const char* catalogue_name(const CourseCatalogue& catalogue, std::int16_t index);

} // namespace tarvell

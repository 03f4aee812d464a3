#include "courseutil/course_catalogue.hpp"

#include "course/hole_record.hpp"

#include <cstring>

namespace tarvell {

namespace {

// Whether the found file's whole name fits a slot.
bool name_fits(const FindData& found)
{
    // Strictly less, which leaves room for the NUL.
    return strnlen(found.name, sizeof found.name) < static_cast<std::size_t>(CATALOGUE_NAME_BYTES);
}

// A course file: a whole number of records, or at least one whole record
// and a cut-off end (what a killed write of another program may leave),
// listed with the whole holes it has rather than lost from view. A file
// shorter than one record and not empty holds no hole at all.
bool is_course_file_size(std::int64_t size_bytes)
{
    return size_bytes >= HOLE_RECORD_SIZE || size_bytes == 0;
}

bool qualifies(const FindData& found)
{
    return is_course_file_size(found.size_bytes) && name_fits(found);
}

void store_entry(CourseCatalogue& catalogue, std::int16_t index)
{
    // The copy below brings no terminator, so clearing the slot first supplies it; this relies on
    // name_fits having passed.
    std::memset(catalogue.names[index], 0, CATALOGUE_NAME_BYTES);
    std::memcpy(catalogue.names[index], catalogue.find_data.name,
                strnlen(catalogue.find_data.name, sizeof catalogue.find_data.name));
    catalogue.sizes[index] = catalogue.find_data.size_bytes;
}

} // namespace

std::int16_t scan_course_files(Machine& machine, CourseCatalogue& catalogue)
{
    FileSystem& files = machine.files();
    catalogue.count = 0;
    catalogue.files_left_out = 0;
    // No match at all gives -1, while matches that all fail the tests give 0.
    if (files.find_first(COURSE_FILE_PATTERN, catalogue.find_data) == 0)
        return -1;

    // k is the index of the last stored entry. The entry stored from the
    // first search result is not announced; every later one prints its index.
    std::int16_t k = -1;
    if (qualifies(catalogue.find_data)) {
        store_entry(catalogue, 0);
        k = 0;
    }
    while (files.find_next(catalogue.find_data) == 1) {
        if (!qualifies(catalogue.find_data))
            continue;
        // The search goes on when the catalogue is full, only to count what is left out; the
        // counter stops at its maximum instead of overflowing.
        if (k + 1 >= CATALOGUE_CAPACITY) {
            if (catalogue.files_left_out < INT16_MAX)
                ++catalogue.files_left_out;
            continue;
        }
        ++k;
        store_entry(catalogue, k);
        machine.print(LineEnd::CR_LF, "%d/", k);
    }
    catalogue.count = static_cast<std::int16_t>(k + 1);
    return catalogue.count;
}

std::int32_t catalogue_holes(const CourseCatalogue& catalogue, std::int16_t index)
{
    if (index < 0 || index >= catalogue.count)
        return 0;
    const std::int64_t holes = catalogue.sizes[index] / HOLE_RECORD_SIZE;
    return holes > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(holes);
}

const char* catalogue_name(const CourseCatalogue& catalogue, std::int16_t index)
{
    if (index < 0 || index >= catalogue.count)
        return "";
    return catalogue.names[index];
}

} // namespace tarvell

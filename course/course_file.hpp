#pragma once
// The editor's operations on a course file: load one hole, count the
// holes, and save one hole into its place (asking for a file name when
// there is none), with the tee, green and cup flags they keep.

#include "course/hole_record.hpp"
#include "platform/machine.hpp"
#include "screenlib/console.hpp"

#include <cstdint>

namespace tarvell {

inline constexpr int FILE_NAME_BYTES = 80; // at most 79 characters and a NUL
inline constexpr std::int16_t MAX_HOLES = 32767;

// The hole being edited and what the file operations know of it.
struct EditedHole {
    HoleMap hole{};
    char course_file_name[FILE_NAME_BYTES] = {}; // empty: no file
    std::int16_t has_tee = 0;
    std::int16_t has_green = 0;
    std::int16_t has_cup = 0;
};

// Sets the tee, green and cup flags for the cells among the first
// cell_count of the hole, counted in file order (the 300 terrain cells row
// by row, then the 300 slope cells) that hold a tee, a green centre or a
// cup; flags already set stay set.
inline constexpr int HOLE_CELLS = 2 * PLANE_CELLS;
void note_hole_flags(EditedHole& edited, int cell_count = HOLE_CELLS);

// 1 when a regular file of that name exists; a directory or "" is not.
std::int16_t file_exists(FileSystem& files, const char* name);

// Copies name into the course file name; 0, leaving it unchanged, when the
// name is longer than 79 characters (a name is never cut into another).
std::int16_t set_course_file_name(EditedHole& edited, const char* name);

// Fills the hole from hole n (from 1) of the course file and sets the three
// flags from its cells: 1 when the whole record was read. When the file
// ends first, what was stored before the missing byte stays (the flags
// included) and 0 is returned; when it cannot be opened, or n is below 1,
// nothing changes. Seeks to the record, so its cost does not grow with n.
std::int16_t load_hole(FileSystem& files, EditedHole& edited, std::int16_t n);

// Number of whole holes in the file, 0 when hole 1 does not load; leaves
// the map as loading hole after hole until one fails leaves it, but takes
// the count from the file's size. A file of more than 32,767 holes counts
// as 32,767, with hole 32,767 loaded.
std::int16_t count_holes(FileSystem& files, EditedHole& edited);

// Writes the hole as hole n of the course file, asking on the prompt row for
// a file name (and whether to overwrite, which only a y, Y, n or N key
// answers) when the name is no existing file. An existing course changes in
// the record of hole n only; a new or overwritten one holds this record
// alone, at its place, and takes the name only when it is written whole.
// A refused overwrite empties the name, silently. Otherwise shows "Saved."
// or, until a key comes, "Save failed." when the file could not be opened
// or created, the typed name was empty or longer than 79 characters, the
// existing file holds fewer than n - 1 holes, n is below 1,
// or a seek, write or close failed; the name is then the one before the
// save. The key that takes "Save failed." away is read through input.
void save_hole(Machine& machine, ConsoleInput& input, EditedHole& edited, std::int16_t n, std::int16_t prompt_row);

} // namespace tarvell

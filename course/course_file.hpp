#pragma once
// The editor's operations on a course file: load one hole, count the
// holes, and write one hole into its place, with the tee, green and cup
// flags they keep and the file the course was last read from or written
// to. What is asked and shown around a save is the editor's (its save
// dialog); here each operation gives what happened as a value.

#include "course/hole_record.hpp"
#include "platform/file_system.hpp"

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
    // The file under course_file_name that the course was last loaded
    // from or saved to (course_file_known 0: none yet): a save in place
    // goes only into that file.
    FileId course_file{};
    std::int16_t course_file_known = 0;
};

// What became of a hole written into a file.
enum class HoleWrite : std::int16_t {
    SAVED,         // the record is in the file, on the disk
    NOT_CONFIRMED, // the whole record is in the file, but the disk did not
                   // confirm that it holds it (a failed flush)
    FAILED,        // nothing of it is in the file: the file could not be
                   // opened or created, a seek, write or close failed, n
                   // is below 1, or the record would leave a gap
    REPLACED,      // the course's name leads to another file than the one
                   // the course was read from: nothing written
    REMOVED,       // the course's file is no longer under its name:
                   // nothing written
};

// Sets the tee, green and cup flags for the cells among the first
// cell_count of the hole, counted in file order (the 300 terrain cells row
// by row, then the 300 slope cells) that hold a tee, a green centre or a
// cup; flags already set stay set.
inline constexpr int HOLE_CELLS = 2 * PLANE_CELLS;
void note_hole_flags(EditedHole& edited, int cell_count = HOLE_CELLS);

// 1 when a regular file of that name exists; a directory or "" is not.
std::int16_t file_exists(FileSystem& files, const char* name);

// Copies name into the course file name, with no file known under it
// yet; 0, leaving both unchanged, when the name is longer than 79
// characters (a name is never cut into another).
std::int16_t set_course_file_name(EditedHole& edited, const char* name);

// Fills the hole from hole n (from 1) of the course file and sets the three
// flags from its cells: 1 when the whole record was read. When the file
// ends first, what was stored before the missing byte stays (the flags
// included) and 0 is returned; when it cannot be opened, or n is below 1,
// nothing changes. Seeks to the record, so its cost does not grow with n.
// A file that opens becomes the course's known file.
std::int16_t load_hole(FileSystem& files, EditedHole& edited, std::int16_t n);

// Number of whole holes in the file, 0 when hole 1 does not load; leaves
// the map as loading hole after hole until one fails leaves it, but takes
// the count from the file's size. A file of more than 32,767 holes counts
// as 32,767, with hole 32,767 loaded.
std::int16_t count_holes(FileSystem& files, EditedHole& edited);

// Writes the hole as hole n of the course's file, in place: only the 602
// bytes of that record change. When the course has a known file and its
// name no longer leads to it (another file put there, or none), nothing is
// written and REPLACED or REMOVED says so. Part of a record that a killed
// Add left at the file's end is cut first (FileSystem::cut_part_record),
// the bytes cut given in cut_bytes (0 when there were none), so that the
// caller can say so. A hole more than one past the file's last is refused
// (FAILED), as it would leave a gap of zero bytes.
HoleWrite write_hole_in_place(FileSystem& files, EditedHole& edited, std::int16_t n, std::int32_t* cut_bytes = nullptr);

// Writes the hole as hole n of a new file under name, holding this record
// alone at its place (zero bytes before it), over whatever file is there;
// the name holds the new file only once it is written whole. On SAVED or
// NOT_CONFIRMED the course takes the name and the file; otherwise both
// stay as they were.
HoleWrite write_hole_as_new_file(FileSystem& files, EditedHole& edited, const char* name, std::int16_t n);

} // namespace tarvell

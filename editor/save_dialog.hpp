#pragma once
// The editor's save: the questions and messages on the prompt row around
// writing the hole into the course file (course/course_file.hpp).

#include "course/course_file.hpp"
#include "platform/machine.hpp"
#include "screenlib/console.hpp"

#include <cstdint>

namespace tarvell {

// The messages that end a save, each shown until a key comes and then
// blanked over its width. Each is its words, "Hit any key" and blanks up to
// the old editor's 27 columns (the longest, 29), so that the prompt row
// never reaches the panel's key help, which begins at column 31.
inline constexpr const char* SAVED_MESSAGE = "Saved.Hit any key          ";
inline constexpr const char* SAVE_FAILED_MESSAGE = "Save failed.Hit any key    ";
inline constexpr const char* NOT_CONFIRMED_MESSAGE = "Saved,unconfirmed.Hit any key";
inline constexpr const char* FILE_REPLACED_MESSAGE = "File replaced.Hit any key  ";
inline constexpr const char* FILE_REMOVED_MESSAGE = "File removed.Hit any key   ";
// Before the hole's own message: part of a hole that a killed Add left at
// the course's end was cut off before the save.
inline constexpr const char* PART_HOLE_CUT_MESSAGE = "Part hole removed.Hit any key";

// Writes the hole as hole n of the course file, asking on the prompt row for
// a file name (and whether to overwrite, which only a y, Y, n or N key
// answers) when the name is no existing file. An existing course changes in
// the record of hole n only; a new or overwritten one holds this record
// alone, at its place, and takes the name only when it is written whole.
// A refused overwrite empties the name, silently. Otherwise shows, until a
// key comes, "Saved.", "Saved,unconfirmed." (the whole record was
// written in place but the disk's flush failed) or "Save failed." (the
// file could not be opened or created, the typed name was empty or longer
// than 79 characters, the existing file holds fewer than n - 1 holes, n is
// below 1, or a seek, write or close failed; the name is then the one
// before the save). Part of a hole that a killed Add left at the end of
// the course is cut off first, and "Part hole removed." says so before the
// rest. When the course's name no longer leads to the file it
// was loaded from or last saved to (another file was put there, or it is
// gone), it says so ("File replaced." or "File removed.") and asks for a
// name as for a new course: the hole
// never goes into a file the course did not come from unasked. The keys
// that take the messages away are read through input.
void save_hole(Machine& machine, ConsoleInput& input, EditedHole& edited, std::int16_t n, std::int16_t prompt_row);

} // namespace tarvell

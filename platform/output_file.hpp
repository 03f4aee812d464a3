#pragma once
// How the host writes a file the user named so that it is never lost or
// torn: not on a full disk, a failed write, a kill at any moment, nor an
// odd name. An output is opened, written through its descriptor, and then
// either committed (the new content takes the name, durably) or discarded
// (the name is exactly as it was before the output was opened).
//
// The routes, chosen when the output is opened:
//   NEW       the name does not exist: a hidden temporary file beside it,
//             given the name at the commit by a rename that never replaces.
//   REPLACE   a regular file: a temporary file beside it with its owner,
//             given its mode and renamed over it at the commit.
//   IN_PLACE  a regular file that a rename would change in a way the user
//             relies on (several hard links, a folder we may not write, an
//             owner we cannot give the new file): the content is staged in
//             a temporary file, and at the commit room for it is reserved
//             and it is copied over the old file, which keeps its inode.
//   APPEND    bytes added at the end of a regular file (O_APPEND); a
//             discard truncates the file back to its old length.
// A symlink to a regular file is written through: its target is the file.
// Anything else under the name (a device, FIFO, socket, directory, a
// dangling or looping symlink) refuses the output and is never opened for
// writing, truncated or removed.

#include "platform/file_calls.hpp"

#include <climits>
#include <cstdint>
#include <sys/types.h>

namespace tarvell {

enum class OutputKind : std::int16_t {
    REPLACE, // a whole new content for the name
    APPEND,  // bytes added to the name's content (a new file when missing)
    WORK,    // like REPLACE, for a program's own work file under a fixed
             // name: a symlink or a hard-linked file there is refused
};

enum class OutputRoute : std::int16_t { NEW, REPLACE, IN_PLACE, APPEND };

struct OutputFile {
    OutputRoute route = OutputRoute::NEW;
    int fd = -1;                   // where the writes go
    int target_fd = -1;            // IN_PLACE: the old file
    off_t old_length_bytes = 0;    // APPEND: the length to go back to
    off_t end_bytes = 0;           // APPEND: where the next write lands
    mode_t mode = 0;               // REPLACE: the permission bits the result gets
    char target[PATH_MAX] = {};    // the final file, a symlink resolved
    char temporary[PATH_MAX] = {}; // NEW, REPLACE, IN_PLACE: the file written
};

// A file by its identity on the disk.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
};

// Opens an output for name; 1, or 0 with nothing on disk changed. The
// files being read (reading_count of them) are never written in place: a
// replacement of one is always a new file renamed into place, and is
// refused where only an in-place write would do.
std::int16_t open_output(FileCalls& calls, const char* name, OutputKind kind, OutputFile& output,
                         const FileIdentity* reading = nullptr, int reading_count = 0);

// Puts what was written through output.fd in place and closes the output;
// 1, or 0 after a failure, with the old content as it was, or -1 (IN_PLACE
// only) when the copy over the old file failed after it began to change
// it, the one step that cannot be undone.
std::int16_t commit_output(FileCalls& calls, OutputFile& output);

// Closes the output and leaves the name as it was before it was opened.
void discard_output(FileCalls& calls, OutputFile& output);

// Writes all count bytes to fd, through calls, going on after a write
// that was interrupted or did part of it; false when one failed.
bool write_all(FileCalls& calls, int fd, const std::uint8_t* bytes, std::size_t count);

// Reserves the disk room of a write of length_bytes at offset_bytes before
// it is made, so that a full disk is found before any of it lands; true
// when the room is there (or the file system cannot reserve).
bool reserve_room(FileCalls& calls, int fd, off_t offset_bytes, off_t length_bytes);

// Gives the regular file from the name to, as a REPLACE output of to would
// (to keeps its mode, owner and links; a symlink's target is replaced): a
// rename where that keeps all of it, otherwise a copy through an output of
// to and then the removal of from. 1 when to holds from's content and from
// is gone; 0 with both as they were; -1 when to could only be written in
// place and that failed part way: to is damaged, from is kept.
std::int16_t move_file_over(FileCalls& calls, const char* from, const char* to);

} // namespace tarvell

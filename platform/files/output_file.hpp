#pragma once
// How the host writes a file the user named so that it is never lost or
// torn: not on a full disk, a failed write, a kill at any moment, nor an
// odd name. An output is opened, written through its descriptor, and then
// either committed (the new content takes the name, durably) or discarded
// (the name is exactly as it was before the output was opened).
//
// The routes, chosen when the output is opened:
//   NEW       the name does not exist: a hidden temporary file beside it,
//             given the name at the commit by a rename that never replaces
//             (in a batch: a file with no name at all, linked to the name).
//   REPLACE   a regular file: a temporary file beside it with its owner,
//             given its mode and renamed over it at the commit.
//   IN_PLACE  a regular file that a rename would change in a way the user
//             relies on (several hard links, a folder we may not write, an
//             owner we cannot give the new file): the content is staged in
//             a temporary file; at the commit a copy of the old content is
//             made, both copies get visible names (NAME-new.EXT and
//             NAME-old.EXT), room is reserved and the new content is copied
//             over the old file, which keeps its inode. Once that is on the
//             disk both copies go; when it fails, the old file is made whole
//             again from its copy and the new content stays under its
//             visible name (a file that may be written but not read gets
//             no copy of its old content, and cannot be made whole again).
//   APPEND    bytes added at the end of a regular file (O_APPEND), with a
//             hidden note of the old length beside it (".NAME.PID-N.add~")
//             while it is open; a discard truncates the file back to its
//             old length.
// A symlink to a regular file is written through: its target is the file.
// Anything else under the name (a device, FIFO, socket, directory, a
// dangling or looping symlink) refuses the output and is never opened for
// writing, truncated or removed.
//
// Left-overs: the hidden files of a process that was killed (its id in the
// name names no process, or the file is more than a day old) are removed
// when an output of the same name is next opened; a note of a killed
// APPEND first cuts the part of a record it may have left at the end.

#include "platform/files/file_calls.hpp"

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <sys/types.h>
#include <vector>

namespace tarvell {

// The unit a course file is made of: an added-to file is cut back to whole
// units of this size past its old length when its APPEND was killed.
inline constexpr off_t OUTPUT_RECORD_BYTES = 602;

enum class OutputKind : std::int16_t {
    REPLACE, // a whole new content for the name
    APPEND,  // bytes added to the name's content (a new file when missing)
    WORK,    // like REPLACE, for a program's own work file under a fixed
             // name: a symlink or a hard-linked file there is refused
};

enum class OutputRoute : std::int16_t { NEW, REPLACE, IN_PLACE, APPEND };

// Where the contents of an in-place output are when its commit failed.
struct KeptCopies {
    char new_content[PATH_MAX] = {}; // a visible file with the whole new content, or ""
    char old_content[PATH_MAX] = {}; // the old content, when the old file could not be made whole
};

struct OutputFile {
    OutputRoute route = OutputRoute::NEW;
    int fd = -1;                   // where the writes go
    int target_fd = -1;            // IN_PLACE: the old file
    off_t old_length_bytes = 0;    // APPEND: the length to go back to
    off_t end_bytes = 0;           // APPEND: where the next write lands
    mode_t mode = 0;               // REPLACE: the permission bits the result gets
    bool unnamed = false;          // NEW in a batch: the file has no name until the commit
    bool old_readable = false;     // IN_PLACE: the old file can be read, so a copy of it is made
    char target[PATH_MAX] = {};    // the final file, a symlink resolved
    char temporary[PATH_MAX] = {}; // NEW, REPLACE, IN_PLACE: the file written
    char note[PATH_MAX] = {};      // APPEND: the note of the old length
    KeptCopies kept;               // after a failed IN_PLACE commit
};

// Makes output as a new one is, without clearing all its paths (most of
// its 20 KB), so that opening many small outputs costs no more than it must.
void reset_output(OutputFile& output);

// New unnamed files made ahead in a folder by a helper thread, which also
// closes the descriptors of those already named (output_file.cpp).
class UnnamedFilesAhead;
struct UnnamedFilesAheadEnd {
    void operator()(UnnamedFilesAhead* ahead) const; // stops the helper, closes what it holds
};

// Outputs committed together (Divide's pieces): each new one takes its
// name at its commit, each replacing one is renamed into place only at
// finish_batch, after one flush of the whole file system; the folders are
// flushed once at the end. The folder's left-overs are looked for once.
struct OutputBatch {
    struct Rename {
        std::string temporary;
        std::string target;
        bool replace = false;
    };
    bool active = false;
    std::vector<Rename> renames;
    std::vector<std::string> folders; // where names were made or are to be
    bool scanned = false;             // left-overs of scanned_folder are known
    std::string scanned_folder;
    std::vector<std::string> leftovers; // their names, without the folder
    // Every name the current folder had when the batch first wrote into it:
    // a name not among them is free (or made by the batch itself, which
    // its link then finds), and a new file of it needs no look-up.
    bool here_known = false;
    std::unordered_set<std::string> here;
    // New files of the folder of the first new output, made ahead of the
    // outputs that take them, so that the program's own thread only writes
    // and names each; a file not taken has no name and goes with its
    // descriptor, at the end of the batch or of the process.
    std::unique_ptr<UnnamedFilesAhead, UnnamedFilesAheadEnd> ahead;
    bool ahead_tried = false;
};

// A file by its identity on the disk.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
};

// Opens an output for name; 1, or 0 with nothing on disk changed. The
// files being read (reading_count of them) are never written in place: a
// replacement of one is always a new file renamed into place, and is
// refused where only an in-place write would do. In an active batch the
// output is committed as part of it.
std::int16_t open_output(FileCalls& calls, const char* name, OutputKind kind, OutputFile& output,
                         const FileIdentity* reading = nullptr, int reading_count = 0, OutputBatch* batch = nullptr);

// Puts what was written through output.fd in place and closes the output;
// 1, or 0 after a failure with the old content as it was (an IN_PLACE
// output may then have kept its new content: output.kept), or -1 (IN_PLACE
// only) when the copy over the old file failed and the old file could not
// be made whole again: output.kept names the copies of both contents. In
// an active batch a replacing output is only made ready: finish_batch
// renames it.
std::int16_t commit_output(FileCalls& calls, OutputFile& output, OutputBatch* batch = nullptr);

// Closes the output and leaves the name as it was before it was opened.
void discard_output(FileCalls& calls, OutputFile& output);

// Ends a batch: flushes the file system once, renames every replacing
// output into place and flushes each folder once. 1 when all of it went
// well; 0 otherwise (a replacement whose rename failed leaves its old
// file, and its temporary file goes).
std::int16_t finish_batch(FileCalls& calls, OutputBatch& batch);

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
// is gone; 0 with to as it was and from kept; -1 when to could only be
// written in place, that failed and to could not be made whole again: from
// is kept, and kept (when given) names the copy of to's old content.
std::int16_t move_file_over(FileCalls& calls, const char* from, const char* to, KeptCopies* kept = nullptr);

// Removes the left-overs of killed runs beside name (see above); the number
// of bytes cut off the end of name because a killed APPEND left part of a
// record there (0 when none), or -1 when such a part could not be cut.
std::int32_t tidy_leftovers(FileCalls& calls, const char* name, OutputBatch* batch = nullptr);

// Whether an output of name could be opened and committed by this user:
// a regular file (or a symlink to one) that may be written, or a free name
// in a folder that may be written.
bool output_allowed(const char* name);

} // namespace tarvell

#pragma once
// The file services the programs use, in the shape of buffered binary
// streams on the current directory, read and written a byte or a block at a
// time. Every call that can fail reports it: 1 for success, 0 for failure.
// A test can put a FileSystem in front of the host's that fails chosen calls
// on purpose (see platform/testing/faulty_file_system.hpp).
//
// A file the programs write whole or add to is an output (REPLACE, APPEND):
// nothing a failed or killed program did to it shows under its name. close
// puts an output's content in place, discard leaves the name as it was.

#include <cstdint>
#include <memory>

namespace tarvell {

using FileHandle = std::int16_t;
inline constexpr FileHandle NO_FILE = -1;

enum class OpenMode : std::int16_t {
    READ,       // binary reading; the file must exist
    READ_WRITE, // binary read/write; the file must exist
    REPLACE,    // a whole new content; the old one stays until close. A
                // file the program has open for reading is never written
                // over in place: it gets a new file (its other hard links
                // keep the old content), so what is read stays whole.
    APPEND,     // bytes added at the end; created when missing
    WORK,       // REPLACE for a program's own work file under a fixed name:
                // never through a symlink nor into a hard-linked file
};

// Outputs reach the disk in blocks of whole 602-byte course records, so
// that the end of every block written to a course is the end of a record.
inline constexpr std::int32_t FILE_BLOCK_BYTES = 218 * 602; // about 128 KB

enum class CopyResult : std::int16_t {
    DONE,         // the source ended, or the asked number of bytes was copied
    READ_FAILED,  // a read failed for another reason than the end
    WRITE_FAILED, // a byte could not be written
    ENDED_EARLY,  // the source ended before the asked number of bytes
};

// Results of read_byte that are not a byte.
inline constexpr std::int16_t READ_END = -1;    // the file has no more bytes
inline constexpr std::int16_t READ_FAILED = -2; // the read failed for another reason

// Why a name does not open for reading, for a message that says so.
enum class ReadRefusal : std::int16_t {
    NONE,        // it opens now
    DIRECTORY,   // a directory
    NOT_REGULAR, // a device, FIFO, socket: refused without being opened
    SYSTEM,      // the system's words in reason ("No such file or directory")
};

struct OpenRefusal {
    ReadRefusal kind = ReadRefusal::SYSTEM;
    const char* reason = "cannot be opened"; // SYSTEM: why; static text
};

// Longest host file name the directory search reports.
inline constexpr int FIND_NAME_BYTES = 256;

// Which file on the disk an open handle reads or writes, so that a program
// can tell later whether a name still leads to the file it opened.
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileId&) const = default;
};

// How a close ended, told apart for a file changed in place (READ_WRITE).
enum class CloseResult : std::int16_t {
    CLOSED,        // close's 1: every byte reached the file, durably
    NOT_CONFIRMED, // every byte written reached the file as the system
                   // holds it and nothing was undone, but flushing it to
                   // the disk failed: it may not be there after a crash
    FAILED,        // close's 0
};

// One result of a directory search.
struct FindData {
    char name[FIND_NAME_BYTES] = {}; // NUL-terminated, as the host spells it
    std::int64_t size_bytes = 0;     // file size
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Opens a file; returns NO_FILE when it cannot be opened. At most a few
    // files are open at once. Only regular files open (or symlinks to
    // them; WORK takes no symlink): a device, FIFO, socket, directory or
    // dangling symlink is refused without being opened.
    virtual FileHandle open(const char* name, OpenMode mode) = 0;
    // The next byte (0..255), READ_END at the end of the file, or READ_FAILED.
    virtual std::int16_t read_byte(FileHandle file) = 0;
    // Pushes one byte back, so that the next read returns it; 1 or 0.
    virtual std::int16_t unread_byte(FileHandle file, std::uint8_t byte) = 0;
    // Reads up to count bytes into buffer: the number read, fewer than count
    // only when the file ends or a read fails after some bytes (the next
    // call then reports the failure); 0 at the end of the file; -1 when a
    // read fails before any byte.
    virtual std::int32_t read_block(FileHandle file, std::uint8_t* buffer, std::int32_t count) = 0;
    // Writes one byte; 1, or 0 when the write failed (a full disk).
    virtual std::int16_t write_byte(FileHandle file, std::uint8_t byte) = 0;
    // Writes count bytes; 1, or 0 when the write failed.
    virtual std::int16_t write_block(FileHandle file, const std::uint8_t* bytes, std::int32_t count) = 0;
    // Copies from the current position of from to to: up to the end of from
    // when limit_bytes is negative, otherwise exactly limit_bytes bytes.
    // Every byte read before a failure or the end has been written.
    virtual CopyResult copy_bytes(FileHandle from, FileHandle to, std::int64_t limit_bytes);
    // Sets the position, counted from the start of the file; 1 or 0.
    virtual std::int16_t seek(FileHandle file, std::int32_t offset_bytes) = 0;
    // Size of an open file in bytes, or -1.
    virtual std::int64_t size(FileHandle file) = 0;
    // Closes the file; 1 only when every byte written reached the file. An
    // output's new content then stands under its name, durably; on 0 the
    // name holds its old content (a READ_WRITE file: its old length).
    virtual std::int16_t close(FileHandle file) = 0;
    // Ends a file by whether everything written to it went well: closes it
    // when written is 1 (1 only when that close succeeds), discards it
    // otherwise (0).
    std::int16_t finish(FileHandle file, std::int16_t written);
    // Closes an output and undoes it: a replaced file keeps its old
    // content, an added-to one its old length, and a new one is not there.
    // A file opened READ_WRITE is cut back to the length it had when it was
    // opened (what was written inside that length stays); one opened READ
    // is just closed.
    virtual void discard(FileHandle file) = 0;
    // close, telling a file written in place whose flush to the disk failed
    // (NOT_CONFIRMED) from one that was undone (FAILED). The default knows
    // only close's 1 and 0.
    virtual CloseResult close_with_result(FileHandle file);
    // The file that an open handle reads or writes: for an output, the file
    // that takes the name when it is closed. 1, or 0 when it cannot be
    // told (the default).
    virtual std::int16_t file_id(FileHandle file, FileId& id);

    // Deletes a regular file (a symlink itself, never its target); 1 or 0.
    virtual std::int16_t remove(const char* name) = 0;
    // Gives the regular file from the name to. An existing to is replaced as
    // a REPLACE output would replace it (it keeps its mode, owner and links,
    // a symlink's target is replaced); where a rename cannot do that, or the
    // two names lie on different file systems, the bytes are copied. 1 when
    // to holds the content and from is gone; 0 with both as they were; -1
    // when to could only be written in place (several hard links, a folder
    // that may not be written) and that failed part way: to is damaged and
    // from keeps the content.
    virtual std::int16_t rename(const char* from, const char* to) = 0;
    // 1 when a regular file of that name exists; a directory or an empty
    // name is not found.
    virtual std::int16_t file_exists(const char* name) = 0;
    // 1 when both names exist and are the same file (links included).
    virtual std::int16_t same_file(const char* first, const char* second) = 0;
    // Why open(name, READ) fails, asked after it did; a file system that
    // cannot tell says SYSTEM with its default words.
    virtual OpenRefusal why_not_readable(const char* name);

    // Directory search of the current directory: ordinary files only, names
    // matched against a pattern with * and ? without regard to case, results
    // sorted by name so that a listing is the same every time. find_first
    // returns 1 and fills the record with the first match, or 0 when nothing
    // matches; find_next gives the following matches, 0 after the last.
    virtual std::int16_t find_first(const char* pattern, FindData& found) = 0;
    virtual std::int16_t find_next(FindData& found) = 0;

    // Outputs closed between begin_batch and end_batch (many new files in
    // one folder, Divide's pieces) are made durable together: a new file
    // takes its name at its close, a replacing one at end_batch, after one
    // flush of the disk; the folder is flushed once. Each is still whole,
    // absent or its old content after a kill. end_batch: 1 when all of it
    // went well.
    virtual void begin_batch() {}
    virtual std::int16_t end_batch() { return 1; }
    // Cuts the part of a record that a killed Add left at the end of name
    // (the Add's note says how long the file was before it); what every
    // open for writing does too, so that a program can say so first. The
    // bytes cut (0 when nothing was left), or -1 when they could not be.
    virtual std::int32_t cut_part_record(const char* name)
    {
        (void)name;
        return 0;
    }
    // 1 when an output of name could be opened and put in place: a file
    // or a folder the user may not write gives 0, before any work is done.
    virtual std::int16_t may_write(const char* name)
    {
        (void)name;
        return 1;
    }
    // After a close or a rename whose new content could not take its name
    // (a copy over a file written in place failed): the visible file that
    // keeps the whole new content, or "" when nothing was kept; and the one
    // that keeps the old content when the old file could not be made
    // whole again ("" when it was).
    virtual const char* kept_new_content() { return ""; }
    virtual const char* kept_old_content() { return ""; }

private:
    std::unique_ptr<std::uint8_t[]> copy_block_; // copy_bytes' block, made at its first use
};

// What a program says, in one wording, of an output whose new content
// could not take its name: "%s" the name, then the kept file(s).
inline constexpr const char* OUTPUT_KEPT_TEXT = "%s: not changed, new content kept in %s";
inline constexpr const char* OUTPUT_DAMAGED_TEXT = "%s: damaged, old content kept in %s, new content kept in %s";

// Whether name matches pattern (* any run, ? any one character), ignoring case.
bool name_matches(const char* pattern, const char* name);

} // namespace tarvell

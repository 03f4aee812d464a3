#pragma once
// The file services the programs use, in the shape of buffered binary byte
// streams on the current directory. Every call that can fail reports it:
// 1 for success, 0 for failure. A test can put a FileSystem in front of the
// host's that fails chosen calls on purpose (see faulty_file_system.hpp).

#include <cstdint>

namespace tarvell {

using FileHandle = std::int16_t;
inline constexpr FileHandle NO_FILE = -1;

enum class OpenMode : std::int16_t {
    READ,       // binary reading; the file must exist
    READ_WRITE, // binary read/write; the file must exist
    WRITE,      // binary writing; created or truncated
    APPEND,     // binary appending; created when missing
};

// Results of read_byte that are not a byte.
inline constexpr std::int16_t READ_END = -1;    // the file has no more bytes
inline constexpr std::int16_t READ_FAILED = -2; // the read failed for another reason

// Longest host file name the directory search reports.
inline constexpr int FIND_NAME_BYTES = 256;

// One result of a directory search.
struct FindData {
    char name[FIND_NAME_BYTES] = {}; // NUL-terminated, as the host spells it
    std::int32_t size_bytes = 0;     // file size; 0x7FFFFFFF for larger files
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Opens a file; returns NO_FILE when it cannot be opened. At most a few
    // files are open at once.
    virtual FileHandle open(const char* name, OpenMode mode) = 0;
    // The next byte (0..255), READ_END at the end of the file, or READ_FAILED.
    virtual std::int16_t read_byte(FileHandle file) = 0;
    // Pushes one byte back, so that the next read returns it; 1 or 0.
    virtual std::int16_t unread_byte(FileHandle file, std::uint8_t byte) = 0;
    // Writes one byte; 1, or 0 when the write failed (a full disk).
    virtual std::int16_t write_byte(FileHandle file, std::uint8_t byte) = 0;
    // Sets the position, counted from the start of the file; 1 or 0.
    virtual std::int16_t seek(FileHandle file, std::int32_t offset_bytes) = 0;
    // Size of an open file in bytes, or -1.
    virtual std::int32_t size(FileHandle file) = 0;
    // Closes the file; 1 only when every byte written reached the file.
    virtual std::int16_t close(FileHandle file) = 0;

    // Deletes a file; 1 or 0.
    virtual std::int16_t remove(const char* name) = 0;
    // Gives a file a new name, replacing a file of that name; 1 or 0 (for
    // example when the two names lie on different file systems).
    virtual std::int16_t rename(const char* from, const char* to) = 0;
    // 1 when a regular file of that name exists; a directory or an empty
    // name is not found.
    virtual std::int16_t file_exists(const char* name) = 0;
    // 1 when both names exist and are the same file (links included).
    virtual std::int16_t same_file(const char* first, const char* second) = 0;

    // Directory search of the current directory: ordinary files only, names
    // matched against a pattern with * and ? without regard to case, results
    // sorted by name so that a listing is the same every time. find_first
    // returns 1 and fills the record with the first match, or 0 when nothing
    // matches; find_next gives the following matches, 0 after the last.
    virtual std::int16_t find_first(const char* pattern, FindData& found) = 0;
    virtual std::int16_t find_next(FindData& found) = 0;
};

// Whether name matches pattern (* any run, ? any one character), ignoring case.
bool name_matches(const char* pattern, const char* name);

} // namespace tarvell

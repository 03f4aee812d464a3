/*
 * Gives the program numbered file handles over C stdio streams, and a wildcard search of the
 * current directory. A handle is an index into slots_, and a slot whose stream is null is free:
 * open fills one, the other calls look it up through stream_of, and close empties it. A failed
 * write is remembered in the slot so that close can report it. A search is collected and sorted in
 * full by find_first, then handed out one entry at a time, so there is one search at a time and a
 * new one drops the old.
 */
#include "host_file_system.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace tarvell {

namespace {

// A file size as the 32-bit field of a search record holds it.
std::int32_t clamped_size(off_t size)
{
    // A file of 3,000,000,000 bytes is reported as 2147483647 instead of wrapping to a negative
    // size.
    return size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(size);
}

} // namespace

// The whole name must match, without regard to case, and a dot is an ordinary character, so "*.*"
// does not match "README". With "*.dat" and "a.b.dat" the first dot matches but 'b' is not 'd', so
// the star takes in more of the name until the second dot fits.
bool name_matches(const char* pattern, const char* name)
{
    // Iterative wildcard match with one level of backtracking for '*'.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name != '\0') {
        // tolower is undefined for negative values, which a plain char above 0x7F can be.
        const unsigned char p = static_cast<unsigned char>(*pattern);
        const unsigned char n = static_cast<unsigned char>(*name);
        if (p == '*') {
            // A later star replaces the earlier one. That is enough, since the part between them
            // has already matched at its earliest place and left the most name to work with.
            star = pattern++;
            resume = name;
        } else if (p != '\0' && (p == '?' || std::tolower(p) == std::tolower(n))) {
            ++pattern;
            ++name;
        } else if (star != nullptr) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // Stars left over match nothing at all, so "a*" matches "a".
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

HostFileSystem::~HostFileSystem()
{
    // Close errors are dropped here; a caller that must know whether its writes succeeded has to
    // call close.
    for (Slot& slot : slots_)
        if (slot.stream != nullptr)
            std::fclose(slot.stream);
}

std::FILE* HostFileSystem::stream_of(FileHandle file) const
{
    if (file < 0 || file >= MAX_OPEN_FILES)
        return nullptr;
    return slots_[file].stream;
}

FileHandle HostFileSystem::open(const char* name, OpenMode mode)
{
    if (name == nullptr || name[0] == '\0')
        return NO_FILE;
    // WRITE empties an existing file as it opens, and READ_WRITE needs the file to exist. On a
    // READ_WRITE stream C requires a seek or flush when turning from writing to reading, and a
    // seek when turning back before the end of the file.
    const char* how = "rb";
    switch (mode) {
    case OpenMode::READ: how = "rb"; break;
    case OpenMode::READ_WRITE: how = "r+b"; break;
    case OpenMode::WRITE: how = "wb"; break;
    case OpenMode::APPEND: how = "ab"; break;
    }
    if (mode == OpenMode::READ || mode == OpenMode::READ_WRITE) {
        // Only regular files are read: a directory opens under stdio on
        // some systems and would then fail on the first read.
        struct stat info {};
        if (::stat(name, &info) != 0 || !S_ISREG(info.st_mode))
            return NO_FILE;
    }
    for (int i = 0; i < MAX_OPEN_FILES; ++i) {
        if (slots_[i].stream == nullptr) {
            // Opened only once a free slot is found, so a WRITE refused for lack of slots does not
            // empty the file.
            std::FILE* stream = std::fopen(name, how);
            if (stream == nullptr)
                return NO_FILE;
            slots_[i] = Slot{stream, false};
            return static_cast<FileHandle>(i);
        }
    }
    return NO_FILE;
}

std::int16_t HostFileSystem::read_byte(FileHandle file)
{
    std::FILE* stream = stream_of(file);
    if (stream == nullptr)
        return READ_FAILED;
    const int c = std::fgetc(stream);
    // fgetc returns bytes as 0 to 255, so a 0xFF byte is not taken for EOF. The stream's error
    // flag is never cleared here, so a read error also makes close return 0.
    if (c == EOF)
        return std::ferror(stream) ? READ_FAILED : READ_END;
    return static_cast<std::int16_t>(c);
}

std::int16_t HostFileSystem::unread_byte(FileHandle file, std::uint8_t byte)
{
    std::FILE* stream = stream_of(file);
    if (stream == nullptr)
        return 0;
    // C promises room for only one byte given back, and a seek discards it.
    return std::ungetc(byte, stream) == EOF ? 0 : 1;
}

std::int16_t HostFileSystem::write_byte(FileHandle file, std::uint8_t byte)
{
    std::FILE* stream = stream_of(file);
    if (stream == nullptr)
        return 0;
    // Success may only mean the byte is in the stream's buffer; a full disk can first show up in a
    // later call or in close.
    if (std::fputc(byte, stream) == EOF) {
        slots_[file].write_failed = true;
        return 0;
    }
    return 1;
}

std::int16_t HostFileSystem::seek(FileHandle file, std::int32_t offset_bytes)
{
    std::FILE* stream = stream_of(file);
    if (stream == nullptr || offset_bytes < 0)
        return 0;
    return std::fseek(stream, offset_bytes, SEEK_SET) == 0 ? 1 : 0;
}

std::int32_t HostFileSystem::size(FileHandle file)
{
    std::FILE* stream = stream_of(file);
    if (stream == nullptr)
        return -1;
    // Bytes still in the buffer are not yet part of the length that fstat sees.
    std::fflush(stream);
    struct stat info {};
    if (::fstat(fileno(stream), &info) != 0)
        return -1;
    return clamped_size(info.st_size);
}

std::int16_t HostFileSystem::close(FileHandle file)
{
    std::FILE* stream = stream_of(file);
    if (stream == nullptr)
        return 0;
    // Read before fclose, after which the stream may not be touched.
    const bool failed_before = slots_[file].write_failed || std::ferror(stream) != 0;
    // fclose writes out the last buffered bytes and so can fail itself. The stream is gone either
    // way, which is why the slot is freed even on failure.
    const bool close_failed = std::fclose(stream) != 0;
    slots_[file] = Slot{};
    return (failed_before || close_failed) ? 0 : 1;
}

std::int16_t HostFileSystem::remove(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return 0;
    // On POSIX this also removes an empty directory.
    return std::remove(name) == 0 ? 1 : 0;
}

std::int16_t HostFileSystem::rename(const char* from, const char* to)
{
    if (from == nullptr || to == nullptr || from[0] == '\0' || to[0] == '\0')
        return 0;
    // On POSIX an existing file named to is replaced.
    return std::rename(from, to) == 0 ? 1 : 0;
}

std::int16_t HostFileSystem::file_exists(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return 0;
    struct stat info {};
    return (::stat(name, &info) == 0 && S_ISREG(info.st_mode)) ? 1 : 0;
}

std::int16_t HostFileSystem::same_file(const char* first, const char* second)
{
    struct stat a {};
    struct stat b {};
    if (first == nullptr || second == nullptr || ::stat(first, &a) != 0 || ::stat(second, &b) != 0)
        return 0;
    // Inode numbers are unique only within one device, so both are compared. Different spellings,
    // hard links and symbolic links to one file count as the same.
    return (a.st_dev == b.st_dev && a.st_ino == b.st_ino) ? 1 : 0;
}

std::int16_t HostFileSystem::find_first(const char* pattern, FindData& found)
{
    // Cleared before anything can fail, so find_next after a failed search finds nothing.
    search_results_.clear();
    search_next_ = 0;
    if (pattern == nullptr)
        return 0;
    DIR* dir = ::opendir(".");
    if (dir == nullptr)
        return 0;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        // Names starting with a dot are the host's hidden files.
        if (name[0] == '.' || !name_matches(pattern, name))
            continue;
        // Skipped rather than cut short, since a shortened name would not open the file; it also
        // leaves room for the ending zero.
        if (std::strlen(name) >= FIND_NAME_BYTES)
            continue;
        struct stat info {};
        if (::stat(name, &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        search_results_.push_back(Found{name, clamped_size(info.st_size)});
    }
    ::closedir(dir);
    // readdir promises no order. Names sort by byte value, so "Z.DAT" comes before "a.dat"
    // although matching ignores case.
    std::sort(search_results_.begin(), search_results_.end(),
              [](const Found& a, const Found& b) { return a.name < b.name; });
    return report_next(found);
}

std::int16_t HostFileSystem::find_next(FindData& found)
{
    return report_next(found);
}

std::int16_t HostFileSystem::report_next(FindData& found)
{
    if (search_next_ >= search_results_.size())
        return 0;
    const Found& next = search_results_[search_next_++];
    // Clearing first supplies the ending zero, which the copy below leaves out, and wipes the rest
    // of a longer name from the entry before.
    std::memset(found.name, 0, sizeof found.name);
    std::memcpy(found.name, next.name.c_str(), next.name.size());
    found.size_bytes = next.size_bytes;
    return 1;
}

} // namespace tarvell

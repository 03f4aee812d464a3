#include "platform/files/host_file_system.hpp"

#include "platform/files/file_name_encoding.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvell {

bool name_matches(const char* pattern, const char* name)
{
    // Iterative wildcard match with one level of backtracking for '*'.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name != '\0') {
        const unsigned char p = static_cast<unsigned char>(*pattern);
        const unsigned char n = static_cast<unsigned char>(*name);
        if (p == '*') {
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
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

HostFileSystem::HostFileSystem(FileCalls& calls, std::int32_t block_bytes)
    : calls_(calls), block_bytes_(block_bytes > 0 ? block_bytes : FILE_BLOCK_BYTES), slots_(MAX_OPEN_FILES)
{
}

HostFileSystem::~HostFileSystem()
{
    // An output still open when the program ends was never finished, nor
    // was a batch that did not end: its replacements do not take their names.
    for (int i = 0; i < MAX_OPEN_FILES; ++i)
        if (slots_[i].in_use)
            discard(static_cast<FileHandle>(i));
    for (const OutputBatch::Rename& rename : batch_.renames)
        calls_.unlink(rename.temporary.c_str());
}

HostFileSystem::Slot* HostFileSystem::slot_of(FileHandle file)
{
    if (file < 0 || file >= MAX_OPEN_FILES || !slots_[file].in_use)
        return nullptr;
    return &slots_[file];
}

FileHandle HostFileSystem::free_slot()
{
    for (int i = 0; i < MAX_OPEN_FILES; ++i) {
        if (!slots_[i].in_use) {
            // Left uninitialised, as make_unique_for_overwrite would (which
            // the web build's library lacks): a zero-filled buffer costs its
            // pages at once.
            if (!slots_[i].buffer)
                slots_[i].buffer.reset(new std::uint8_t[static_cast<std::size_t>(block_bytes_)]);
            return static_cast<FileHandle>(i);
        }
    }
    return NO_FILE;
}

FileHandle HostFileSystem::open(const char* program_name, OpenMode mode)
{
    if (program_name == nullptr || program_name[0] == '\0')
        return NO_FILE;
    const std::string disk_name = disk_file_name(program_name);
    const char* name = disk_name.c_str();
    const FileHandle handle = free_slot();
    if (handle == NO_FILE)
        return NO_FILE;
    Slot& slot = slots_[handle];
    if (mode == OpenMode::READ || mode == OpenMode::READ_WRITE) {
        // Only regular files: a FIFO would block the open, a device or a
        // directory would fail later or never end.
        const int flags = (mode == OpenMode::READ ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_CLOEXEC;
        if (mode == OpenMode::READ_WRITE)
            tidy_leftovers(calls_, name);
        struct stat info {};
        if (::stat(name, &info) != 0 || !S_ISREG(info.st_mode))
            return NO_FILE;
        const int fd = ::open(name, flags);
        if (fd < 0)
            return NO_FILE;
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            return NO_FILE;
        }
        slot.fd = fd;
        slot.is_output = false;
        slot.writable = mode == OpenMode::READ_WRITE;
        slot.opened_length_bytes = info.st_size;
        slot.identity = FileIdentity{info.st_dev, info.st_ino};
    } else {
        // A name that would hold a control character is never made.
        if (has_control_character(disk_name))
            return NO_FILE;
        const OutputKind kind = mode == OpenMode::APPEND ? OutputKind::APPEND
                                : mode == OpenMode::WORK ? OutputKind::WORK
                                                         : OutputKind::REPLACE;
        FileIdentity reading[MAX_OPEN_FILES];
        int reading_count = 0;
        for (const Slot& other : slots_)
            if (other.in_use && !other.is_output)
                reading[reading_count++] = other.identity;
        if (open_output(calls_, name, kind, slot.output, reading, reading_count, &batch_) == 0)
            return NO_FILE;
        slot.fd = slot.output.fd;
        slot.is_output = true;
        slot.writable = true;
    }
    slot.in_use = true;
    slot.failed = false;
    slot.pushed = -1;
    slot.read_next = slot.read_end = slot.write_fill = 0;
    return handle;
}

bool HostFileSystem::write_through(Slot& slot, const std::uint8_t* bytes, std::int32_t count)
{
    // What is added to a course stays there if the program is killed, so
    // each block's room is taken first: a full disk then refuses the whole
    // block, and never leaves part of a record at the end.
    if (slot.is_output && slot.output.route == OutputRoute::APPEND) {
        if (!reserve_room(calls_, slot.fd, slot.output.end_bytes, count)) {
            slot.failed = true;
            return false;
        }
        slot.output.end_bytes += count;
    }
    if (!write_all(calls_, slot.fd, bytes, static_cast<std::size_t>(count))) {
        slot.failed = true;
        return false;
    }
    return true;
}

bool HostFileSystem::flush(Slot& slot)
{
    const std::int32_t fill = slot.write_fill;
    slot.write_fill = 0;
    return fill == 0 || write_through(slot, slot.buffer.get(), fill);
}

// Before a write or a seek, the bytes read ahead are given back, so that
// the file's position is the one the program sees.
bool HostFileSystem::drop_read_ahead(Slot& slot)
{
    const std::int32_t ahead = slot.read_end - slot.read_next + (slot.pushed >= 0 ? 1 : 0);
    slot.read_next = slot.read_end = 0;
    slot.pushed = -1;
    return ahead == 0 || ::lseek(slot.fd, -ahead, SEEK_CUR) >= 0;
}

std::int16_t HostFileSystem::read_byte(FileHandle file)
{
    // Most bytes are in the read-ahead already: taken from it without the
    // block read's checks, which cost more than the byte.
    if (file >= 0 && file < MAX_OPEN_FILES) {
        Slot& slot = slots_[file];
        if (slot.in_use && slot.write_fill == 0 && slot.pushed < 0 && slot.read_next < slot.read_end)
            return slot.buffer[static_cast<std::size_t>(slot.read_next++)];
    }
    std::uint8_t byte = 0;
    const std::int32_t got = read_block(file, &byte, 1);
    if (got < 0)
        return READ_FAILED;
    return got == 0 ? READ_END : static_cast<std::int16_t>(byte);
}

std::int32_t HostFileSystem::read_block(FileHandle file, std::uint8_t* buffer, std::int32_t count)
{
    Slot* slot = slot_of(file);
    if (slot == nullptr || buffer == nullptr || count < 0 || !flush(*slot))
        return -1;
    std::int32_t done = 0;
    if (count > 0 && slot->pushed >= 0) {
        buffer[done++] = static_cast<std::uint8_t>(slot->pushed);
        slot->pushed = -1;
    }
    while (done < count) {
        if (slot->read_next < slot->read_end) {
            std::int32_t take = slot->read_end - slot->read_next;
            if (take > count - done)
                take = count - done;
            std::memcpy(buffer + done, slot->buffer.get() + slot->read_next, static_cast<std::size_t>(take));
            slot->read_next += take;
            done += take;
            continue;
        }
        // A large read goes straight into the caller's buffer.
        const bool direct = count - done >= block_bytes_;
        std::uint8_t* into = direct ? buffer + done : slot->buffer.get();
        const std::size_t room = static_cast<std::size_t>(direct ? count - done : block_bytes_);
        const ssize_t got = ::read(slot->fd, into, room);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return done > 0 ? done : -1; // the bytes before the failure first
        if (got == 0)
            break;
        if (direct) {
            done += static_cast<std::int32_t>(got);
        } else {
            slot->read_next = 0;
            slot->read_end = static_cast<std::int32_t>(got);
        }
    }
    return done;
}

std::int16_t HostFileSystem::unread_byte(FileHandle file, std::uint8_t byte)
{
    Slot* slot = slot_of(file);
    if (slot == nullptr || slot->pushed >= 0)
        return 0;
    slot->pushed = byte;
    return 1;
}

std::int16_t HostFileSystem::write_byte(FileHandle file, std::uint8_t byte)
{
    return write_block(file, &byte, 1);
}

std::int16_t HostFileSystem::write_block(FileHandle file, const std::uint8_t* bytes, std::int32_t count)
{
    Slot* slot = slot_of(file);
    if (slot == nullptr || bytes == nullptr || count < 0 || !drop_read_ahead(*slot))
        return 0;
    while (count > 0) {
        if (slot->write_fill == 0 && count >= block_bytes_) {
            // Whole blocks go out as they are, one write each.
            if (!write_through(*slot, bytes, block_bytes_))
                return 0;
            bytes += block_bytes_;
            count -= block_bytes_;
            continue;
        }
        std::int32_t take = block_bytes_ - slot->write_fill;
        if (take > count)
            take = count;
        std::memcpy(slot->buffer.get() + slot->write_fill, bytes, static_cast<std::size_t>(take));
        slot->write_fill += take;
        bytes += take;
        count -= take;
        if (slot->write_fill == block_bytes_ && !flush(*slot))
            return 0;
    }
    return 1;
}

std::int16_t HostFileSystem::seek(FileHandle file, std::int32_t offset_bytes)
{
    Slot* slot = slot_of(file);
    if (slot == nullptr || offset_bytes < 0 || slot->output.route == OutputRoute::APPEND)
        return 0;
    if (!flush(*slot))
        return 0;
    slot->read_next = slot->read_end = 0;
    slot->pushed = -1;
    return ::lseek(slot->fd, offset_bytes, SEEK_SET) == offset_bytes ? 1 : 0;
}

std::int64_t HostFileSystem::size(FileHandle file)
{
    Slot* slot = slot_of(file);
    if (slot == nullptr || !flush(*slot))
        return -1;
    struct stat info {};
    if (::fstat(slot->fd, &info) != 0)
        return -1;
    return static_cast<std::int64_t>(info.st_size);
}

void HostFileSystem::release(Slot& slot)
{
    slot.in_use = false;
    slot.is_output = false;
    slot.writable = false;
    slot.fd = -1;
    reset_output(slot.output);
}

std::int16_t HostFileSystem::close(FileHandle file)
{
    return close_with_result(file) == CloseResult::CLOSED ? 1 : 0;
}

CloseResult HostFileSystem::close_with_result(FileHandle file)
{
    Slot* slot = slot_of(file);
    if (slot == nullptr)
        return CloseResult::FAILED;
    const bool written = flush(*slot) && !slot->failed;
    CloseResult result = CloseResult::FAILED;
    if (slot->is_output) {
        if (written) {
            if (commit_output(calls_, slot->output, &batch_) == 1)
                result = CloseResult::CLOSED;
        } else {
            discard_output(calls_, slot->output);
        }
        note_kept(slot->output.kept);
    } else {
        // A file changed in place has its bytes on the disk before the
        // program says it is saved; when they could not all be written, it
        // loses what the failed writes added past its end. When they were
        // all written but the flush failed, what lies within its old length
        // stays written (it cannot be taken back), and is reported as not
        // confirmed; what was added past its end is taken away.
        const bool synced = !written || !slot->writable || calls_.fsync(slot->fd) == 0;
        const bool undone = !written || (!synced && grew(*slot));
        if (undone)
            cut_back(*slot);
        const bool closed = ::close(slot->fd) == 0;
        if (closed && written && !undone)
            result = synced ? CloseResult::CLOSED : CloseResult::NOT_CONFIRMED;
    }
    release(*slot);
    return result;
}

std::int16_t HostFileSystem::file_id(FileHandle file, FileId& id)
{
    Slot* slot = slot_of(file);
    if (slot == nullptr)
        return 0;
    // An output written in place takes the old file's place; any other is
    // the file that will be renamed to the name.
    const int fd = slot->is_output && slot->output.target_fd >= 0 ? slot->output.target_fd : slot->fd;
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return 0;
    id = FileId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    return 1;
}

bool HostFileSystem::grew(Slot& slot)
{
    struct stat info {};
    return slot.writable && ::fstat(slot.fd, &info) == 0 && info.st_size > slot.opened_length_bytes;
}

void HostFileSystem::note_kept(const KeptCopies& kept)
{
    kept_new_ = program_file_name(kept.new_content);
    kept_old_ = program_file_name(kept.old_content);
}

void HostFileSystem::cut_back(Slot& slot)
{
    struct stat info {};
    if (slot.writable && ::fstat(slot.fd, &info) == 0 && info.st_size > slot.opened_length_bytes)
        calls_.ftruncate(slot.fd, slot.opened_length_bytes);
}

void HostFileSystem::discard(FileHandle file)
{
    Slot* slot = slot_of(file);
    if (slot == nullptr)
        return;
    slot->write_fill = 0;
    if (slot->is_output) {
        discard_output(calls_, slot->output);
    } else {
        // A file changed in place cannot get its old bytes back, but it
        // loses whatever was added past its end.
        cut_back(*slot);
        ::close(slot->fd);
    }
    release(*slot);
}

std::int16_t HostFileSystem::remove(const char* program_name)
{
    struct stat info {};
    if (program_name == nullptr || program_name[0] == '\0')
        return 0;
    const std::string disk_name = disk_file_name(program_name);
    const char* name = disk_name.c_str();
    if (::lstat(name, &info) != 0 || !(S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)))
        return 0;
    return calls_.unlink(name) == 0 ? 1 : 0;
}

std::int16_t HostFileSystem::rename(const char* from, const char* to)
{
    if (from == nullptr || to == nullptr || from[0] == '\0' || to[0] == '\0')
        return 0;
    const std::string disk_to = disk_file_name(to);
    if (has_control_character(disk_to))
        return 0;
    KeptCopies kept;
    const std::int16_t moved = move_file_over(calls_, disk_file_name(from).c_str(), disk_to.c_str(), &kept);
    // The new content is what from still holds.
    if (moved != 1)
        std::snprintf(kept.new_content, sizeof kept.new_content, "%s", disk_file_name(from).c_str());
    note_kept(kept);
    return moved;
}

void HostFileSystem::begin_batch()
{
    batch_ = OutputBatch{};
    batch_.active = true;
}

std::int16_t HostFileSystem::end_batch()
{
    return finish_batch(calls_, batch_);
}

std::int32_t HostFileSystem::cut_part_record(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return 0;
    return tidy_leftovers(calls_, disk_file_name(name).c_str());
}

std::int16_t HostFileSystem::may_write(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return 0;
    const std::string disk_name = disk_file_name(name);
    return (!has_control_character(disk_name) && output_allowed(disk_name.c_str())) ? 1 : 0;
}

std::int16_t HostFileSystem::file_exists(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return 0;
    struct stat info {};
    return (::stat(disk_file_name(name).c_str(), &info) == 0 && S_ISREG(info.st_mode)) ? 1 : 0;
}

std::int16_t HostFileSystem::same_file(const char* first, const char* second)
{
    struct stat a {};
    struct stat b {};
    if (first == nullptr || second == nullptr || ::stat(disk_file_name(first).c_str(), &a) != 0 ||
        ::stat(disk_file_name(second).c_str(), &b) != 0)
        return 0;
    return (a.st_dev == b.st_dev && a.st_ino == b.st_ino) ? 1 : 0;
}

OpenRefusal HostFileSystem::why_not_readable(const char* program_name)
{
    if (program_name == nullptr || program_name[0] == '\0')
        return OpenRefusal{ReadRefusal::SYSTEM, std::strerror(ENOENT)};
    const std::string name = disk_file_name(program_name);
    struct stat info {};
    if (::stat(name.c_str(), &info) != 0)
        return OpenRefusal{ReadRefusal::SYSTEM, std::strerror(errno)};
    if (S_ISDIR(info.st_mode))
        return OpenRefusal{ReadRefusal::DIRECTORY, ""};
    if (!S_ISREG(info.st_mode))
        return OpenRefusal{ReadRefusal::NOT_REGULAR, ""};
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return OpenRefusal{ReadRefusal::SYSTEM, std::strerror(errno)};
    ::close(fd);
    return OpenRefusal{ReadRefusal::NONE, "cannot be opened"};
}

std::int16_t HostFileSystem::find_first(const char* pattern, FindData& found)
{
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
        // The program is given the name as it keeps names, one byte a
        // character where it can be.
        std::string shown = program_file_name(name);
        if (shown.size() >= FIND_NAME_BYTES)
            continue;
        struct stat info {};
        if (::stat(name, &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        search_results_.push_back(Found{std::move(shown), static_cast<std::int64_t>(info.st_size)});
    }
    ::closedir(dir);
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
    std::memset(found.name, 0, sizeof found.name);
    std::memcpy(found.name, next.name.c_str(), next.name.size());
    found.size_bytes = next.size_bytes;
    return 1;
}

} // namespace tarvell

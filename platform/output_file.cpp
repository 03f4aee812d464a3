#include "platform/output_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvell {

namespace {

constexpr std::size_t COPY_BLOCK_BYTES = 64 * 1024;
// How much of a file's name its temporary file's name repeats.
constexpr int TEMPORARY_BASE_CHARS = 64;

enum class Found { MISSING, REGULAR, REFUSED };

void close_descriptor(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool copy_text(char* buffer, std::size_t size, const char* text)
{
    const int written = std::snprintf(buffer, size, "%s", text);
    return written >= 0 && static_cast<std::size_t>(written) < size;
}

// Where writes to name must land: name itself, or the regular file a
// symlink leads to (into target, with its status in info).
Found find_target(const char* name, bool follow_links, char* target, struct stat& info)
{
    if (name == nullptr || name[0] == '\0')
        return Found::REFUSED;
    if (::lstat(name, &info) != 0)
        return (errno == ENOENT && copy_text(target, PATH_MAX, name)) ? Found::MISSING : Found::REFUSED;
    if (S_ISLNK(info.st_mode)) {
        if (!follow_links || ::realpath(name, target) == nullptr || ::stat(target, &info) != 0)
            return Found::REFUSED;
    } else if (!copy_text(target, PATH_MAX, name)) {
        return Found::REFUSED;
    }
    return S_ISREG(info.st_mode) ? Found::REGULAR : Found::REFUSED;
}

// The folder of path ("." when it names none) and its last part.
void split_path(const char* path, char* directory, const char** base)
{
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) {
        std::strcpy(directory, ".");
        *base = path;
        return;
    }
    const std::size_t length = slash == path ? 1 : static_cast<std::size_t>(slash - path);
    std::memcpy(directory, path, length);
    directory[length] = '\0';
    *base = slash + 1;
}

// The process id for temporary names, asked once and again after a fork,
// so that a child never takes its parent's names.
long cached_process_id = 0;

void forget_process_id()
{
    cached_process_id = 0;
}

long own_process_id()
{
    static const bool registered = ::pthread_atfork(nullptr, nullptr, forget_process_id) == 0;
    if (cached_process_id == 0 || !registered)
        cached_process_id = static_cast<long>(::getpid());
    return cached_process_id;
}

// A new file in directory whose name starts with a dot, so that no
// listing of course files shows it; its descriptor, or -1.
int create_temporary(FileCalls& calls, const char* directory, const char* base, char* path, mode_t mode)
{
    static unsigned counter = 0;
    const long pid = own_process_id();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int written =
            std::snprintf(path, PATH_MAX, "%s/.%.*s.%ld-%u~", directory, TEMPORARY_BASE_CHARS, base, pid, counter++);
        if (written < 0 || written >= PATH_MAX) {
            errno = ENAMETOOLONG;
            break;
        }
        const int fd = calls.create(path, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    path[0] = '\0';
    return -1;
}

const char* staging_directory()
{
    const char* directory = std::getenv("TMPDIR");
    return directory != nullptr && directory[0] == '/' ? directory : "/tmp";
}

// A temporary file that replaces another starts private and gets the old
// file's mode at the commit; one for a new name is made with the mode a new
// file gets (the umask applies), which it keeps.
constexpr mode_t PRIVATE_MODE = S_IRUSR | S_IWUSR;
constexpr mode_t NEW_FILE_MODE = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;

bool same_file(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens the regular file that find_target found, for writing, and checks
// that it is still that file; -1 otherwise.
int open_found(const char* target, const struct stat& found, int flags)
{
    const int fd = ::open(target, flags | O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || !same_file(opened, found)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The folder synced last stays open: writing many files into one folder
// (Divide's pieces) then syncs it without opening it again each time. It
// is known by its identity, not its name, so that a name such as "." that
// now means another folder (after a change of directory) opens that one.
struct SyncedDirectory {
    dev_t device = 0;
    ino_t inode = 0;
    int fd = -1;
};

void sync_directory_of(FileCalls& calls, const char* path)
{
    static SyncedDirectory last;
    char directory[PATH_MAX];
    const char* base = nullptr;
    split_path(path, directory, &base);
    struct stat info {};
    if (::stat(directory, &info) != 0)
        return;
    if (last.fd < 0 || last.device != info.st_dev || last.inode != info.st_ino) {
        close_descriptor(last.fd);
        last.fd = ::open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        last.device = info.st_dev;
        last.inode = info.st_ino;
    }
    if (last.fd >= 0)
        calls.fsync(last.fd);
}

// Copies the whole of from, from its start, to the start of to.
bool copy_whole(FileCalls& calls, int from, int to)
{
    if (::lseek(from, 0, SEEK_SET) != 0 || ::lseek(to, 0, SEEK_SET) != 0)
        return false;
    static std::uint8_t block[COPY_BLOCK_BYTES];
    for (;;) {
        const ssize_t got = ::read(from, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!write_all(calls, to, block, static_cast<std::size_t>(got)))
            return false;
    }
}

} // namespace

bool write_all(FileCalls& calls, int fd, const std::uint8_t* bytes, std::size_t count)
{
    while (count > 0) {
        const ssize_t written = calls.write(fd, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

bool reserve_room(FileCalls& calls, int fd, off_t offset_bytes, off_t length_bytes)
{
    // A file system that cannot reserve is written without it.
    return length_bytes <= 0 || calls.reserve(fd, offset_bytes, length_bytes) == 0 || errno == EOPNOTSUPP ||
           errno == ENOSYS;
}

namespace {

void remove_temporary(FileCalls& calls, OutputFile& output)
{
    if (output.temporary[0] != '\0')
        calls.unlink(output.temporary);
    output.temporary[0] = '\0';
}

// The new content goes over the old file in place: 1, 0 when it failed
// with the old file untouched, -1 when it failed after the old file began
// to change. Reserving the room first means that a full disk is found
// before the old content is touched.
std::int16_t copy_over_old_file(FileCalls& calls, OutputFile& output)
{
    struct stat staged {};
    struct stat old {};
    if (::fstat(output.fd, &staged) != 0 || ::fstat(output.target_fd, &old) != 0)
        return 0;
    if (staged.st_size > old.st_size && !reserve_room(calls, output.target_fd, 0, staged.st_size))
        return 0;
    const bool copied = copy_whole(calls, output.fd, output.target_fd) &&
                        (staged.st_size >= old.st_size || calls.ftruncate(output.target_fd, staged.st_size) == 0) &&
                        calls.fsync(output.target_fd) == 0;
    return copied ? 1 : -1;
}

bool is_read(const struct stat& info, const FileIdentity* reading, int reading_count)
{
    for (int i = 0; i < reading_count; ++i)
        if (reading[i].device == info.st_dev && reading[i].inode == info.st_ino)
            return true;
    return false;
}

std::int16_t open_append(const struct stat& info, OutputFile& output)
{
    output.fd = open_found(output.target, info, O_APPEND);
    if (output.fd < 0)
        return 0;
    output.route = OutputRoute::APPEND;
    output.old_length_bytes = info.st_size;
    output.end_bytes = info.st_size;
    return 1;
}

std::int16_t open_replacement(FileCalls& calls, const struct stat& info, bool separate, OutputFile& output)
{
    // A file the user may not write is not replaced by one they may.
    if (::access(output.target, W_OK) != 0)
        return 0;
    char directory[PATH_MAX];
    const char* base = nullptr;
    split_path(output.target, directory, &base);
    output.mode = info.st_mode & 07777;
    output.route = (info.st_nlink > 1 && !separate) ? OutputRoute::IN_PLACE : OutputRoute::REPLACE;
    output.fd = create_temporary(calls, directory, base, output.temporary, PRIVATE_MODE);
    if (output.fd < 0) {
        if (separate)
            return 0;
        // A folder we may not write: the file itself may still be.
        output.route = OutputRoute::IN_PLACE;
        output.fd = create_temporary(calls, staging_directory(), base, output.temporary, PRIVATE_MODE);
        if (output.fd < 0)
            return 0;
    }
    if (output.route == OutputRoute::REPLACE && (info.st_uid != ::geteuid() || info.st_gid != ::getegid()) &&
        calls.fchown(output.fd, info.st_uid, info.st_gid) != 0)
        output.route = OutputRoute::IN_PLACE; // the new file could not have the old one's owner
    if (output.route == OutputRoute::IN_PLACE && separate) {
        discard_output(calls, output);
        return 0;
    }
    if (output.route == OutputRoute::IN_PLACE) {
        output.target_fd = open_found(output.target, info, 0);
        if (output.target_fd < 0) {
            discard_output(calls, output);
            return 0;
        }
    }
    return 1;
}

} // namespace

std::int16_t open_output(FileCalls& calls, const char* name, OutputKind kind, OutputFile& output,
                         const FileIdentity* reading, int reading_count)
{
    output = OutputFile{};
    struct stat info {};
    const Found found = find_target(name, kind != OutputKind::WORK, output.target, info);
    if (found == Found::REFUSED || (kind == OutputKind::WORK && found == Found::REGULAR && info.st_nlink > 1))
        return 0;
    if (found == Found::REGULAR)
        return kind == OutputKind::APPEND
                   ? open_append(info, output)
                   : open_replacement(calls, info, is_read(info, reading, reading_count), output);

    char directory[PATH_MAX];
    const char* base = nullptr;
    split_path(output.target, directory, &base);
    output.route = OutputRoute::NEW;
    output.fd = create_temporary(calls, directory, base, output.temporary, NEW_FILE_MODE);
    return output.fd >= 0 ? 1 : 0;
}

std::int16_t commit_output(FileCalls& calls, OutputFile& output)
{
    if (output.fd < 0)
        return 0;
    switch (output.route) {
    case OutputRoute::APPEND:
        if (calls.fsync(output.fd) != 0) {
            discard_output(calls, output);
            return 0;
        }
        close_descriptor(output.fd);
        return 1;
    case OutputRoute::IN_PLACE: {
        const std::int16_t copied = copy_over_old_file(calls, output);
        close_descriptor(output.fd);
        close_descriptor(output.target_fd);
        remove_temporary(calls, output);
        return copied;
    }
    case OutputRoute::NEW:
    case OutputRoute::REPLACE: break;
    }
    // The data reaches the disk before the name points at it, so that no
    // moment, not even a power cut, shows the name with part of it.
    const bool ready =
        (output.route == OutputRoute::NEW || calls.fchmod(output.fd, output.mode) == 0) && calls.fsync(output.fd) == 0;
    const bool closed = ::close(output.fd) == 0;
    output.fd = -1;
    if (!ready || !closed || calls.rename(output.temporary, output.target, output.route == OutputRoute::REPLACE) != 0) {
        remove_temporary(calls, output);
        return 0;
    }
    output.temporary[0] = '\0';
    sync_directory_of(calls, output.target);
    return 1;
}

void discard_output(FileCalls& calls, OutputFile& output)
{
    if (output.route == OutputRoute::APPEND && output.fd >= 0) {
        calls.ftruncate(output.fd, output.old_length_bytes);
        calls.fsync(output.fd);
    }
    close_descriptor(output.fd);
    close_descriptor(output.target_fd);
    remove_temporary(calls, output);
}

std::int16_t move_file_over(FileCalls& calls, const char* from, const char* to)
{
    struct stat source {};
    if (from == nullptr || ::lstat(from, &source) != 0 || !S_ISREG(source.st_mode))
        return 0;
    const int source_fd = ::open(from, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (source_fd < 0)
        return 0;

    // The direct way: a rename on the same file system, when the renamed
    // file can take everything the old one had.
    OutputFile output;
    struct stat info {};
    const Found found = find_target(to, true, output.target, info);
    bool moved = false;
    if (found == Found::MISSING) {
        moved = calls.rename(from, output.target, false) == 0;
    } else if (found == Found::REGULAR && info.st_dev == source.st_dev && info.st_nlink == 1 &&
               ::access(output.target, W_OK) == 0) {
        char directory[PATH_MAX];
        const char* base = nullptr;
        split_path(output.target, directory, &base);
        const bool owned = (info.st_uid == source.st_uid && info.st_gid == source.st_gid) ||
                           calls.fchown(source_fd, info.st_uid, info.st_gid) == 0;
        moved = owned && ::access(directory, W_OK) == 0 && calls.fchmod(source_fd, info.st_mode & 07777) == 0 &&
                calls.fsync(source_fd) == 0 && calls.rename(from, output.target, true) == 0;
    }
    if (moved) {
        ::close(source_fd);
        sync_directory_of(calls, output.target);
        sync_directory_of(calls, from);
        return 1;
    }
    if (found == Found::REFUSED) {
        ::close(source_fd);
        return 0;
    }

    // Otherwise the bytes are copied through an output of to.
    std::int16_t copied = open_output(calls, to, OutputKind::REPLACE, output);
    if (copied == 1) {
        if (!copy_whole(calls, source_fd, output.fd)) {
            discard_output(calls, output);
            copied = 0;
        } else {
            copied = commit_output(calls, output);
        }
    }
    ::close(source_fd);
    if (copied == 1)
        calls.unlink(from);
    return copied;
}

} // namespace tarvell

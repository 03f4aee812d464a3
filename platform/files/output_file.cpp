#include "platform/files/output_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ctime>
#include <dirent.h>
#include <memory>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#if !defined(__EMSCRIPTEN__)
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#endif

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
    const std::size_t length = std::strlen(text);
    if (length >= size)
        return false;
    std::memcpy(buffer, text, length + 1);
    return true;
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

// A temporary file's name: ".NAME.PID-N~" (".NAME.PID-N.add~" for the
// note of an APPEND), so that a later run can tell whose it is.
bool temporary_name(char* path, const char* directory, const char* base, long pid, unsigned number, const char* suffix)
{
    const int written =
        std::snprintf(path, PATH_MAX, "%s/.%.*s.%ld-%u%s~", directory, TEMPORARY_BASE_CHARS, base, pid, number, suffix);
    return written >= 0 && written < PATH_MAX;
}

// A new file in directory whose name starts with a dot, so that no
// listing of course files shows it; its descriptor, or -1. The number in
// the name is the first free one: two outputs of one name at once take
// two numbers, and the process id keeps other processes' names apart.
int create_temporary(FileCalls& calls, const char* directory, const char* base, char* path, mode_t mode,
                     const char* suffix = "")
{
    const long pid = static_cast<long>(::getpid());
    for (unsigned number = 0; number < 100; ++number) {
        if (!temporary_name(path, directory, base, pid, number, suffix)) {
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

#if !defined(__EMSCRIPTEN__)

} // namespace

// A new unnamed file costs about as much as writing and naming it: a helper
// thread makes them ahead, a few at a time, and closes those handed back
// once named, while the program's thread writes and names the next.
class UnnamedFilesAhead {
public:
    UnnamedFilesAhead(FileCalls& calls, const char* directory) : calls_(calls), directory_(directory)
    {
        helper_ = std::thread([this] { run(); });
    }
    ~UnnamedFilesAhead()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wanted_.notify_one();
        helper_.join();
        for (const int fd : ready_)
            ::close(fd); // never named: nothing of it is left
        for (const int fd : to_close_)
            ::close(fd);
    }
    UnnamedFilesAhead(const UnnamedFilesAhead&) = delete;
    UnnamedFilesAhead& operator=(const UnnamedFilesAhead&) = delete;

    const std::string& directory() const { return directory_; }

    // The next file made, once it is; -1 once the helper could make no more
    // (the caller then makes its own, and sees why it cannot).
    int take()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        made_.wait(lock, [this] { return !ready_.empty() || failed_; });
        if (ready_.empty()) {
            // The descriptors waiting to be closed go first, so that a
            // limit of open files is not what fails the caller's own.
            for (const int fd : to_close_)
                ::close(fd);
            to_close_.clear();
            return -1;
        }
        const int fd = ready_.front();
        ready_.pop_front();
        // The helper is woken only when half of its files are taken.
        if (resting_ && ready_.size() <= READY_FILES / 2)
            wake(lock);
        return fd;
    }

    // fd is named and written: the helper closes it.
    void close_later(int fd)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        to_close_.push_back(fd);
        if (resting_ && to_close_.size() >= CLOSE_BATCH)
            wake(lock);
    }

private:
    static constexpr std::size_t READY_FILES = 32;
    static constexpr std::size_t CLOSE_BATCH = 16;

    void wake(std::unique_lock<std::mutex>& lock)
    {
        resting_ = false;
        lock.unlock();
        wanted_.notify_one();
    }

    void run()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            if (stopping_)
                return;
            if (!to_close_.empty()) {
                std::vector<int> closing;
                closing.swap(to_close_);
                lock.unlock();
                for (const int fd : closing)
                    ::close(fd);
                lock.lock();
                continue;
            }
            if (failed_ || ready_.size() >= READY_FILES) {
                resting_ = true;
                wanted_.wait(lock, [this] { return stopping_ || !resting_; });
                continue;
            }
            lock.unlock();
            const int fd = calls_.create_unnamed(directory_.c_str(), NEW_FILE_MODE);
            lock.lock();
            if (fd < 0)
                failed_ = true;
            else
                ready_.push_back(fd);
            made_.notify_one();
        }
    }

    FileCalls& calls_;
    const std::string directory_;
    std::mutex mutex_;
    std::condition_variable made_;   // a file is ready, or none will be
    std::condition_variable wanted_; // the helper has work again
    std::deque<int> ready_;
    std::vector<int> to_close_;
    bool resting_ = false;
    bool failed_ = false;
    bool stopping_ = false;
    std::thread helper_;
};

void UnnamedFilesAheadEnd::operator()(UnnamedFilesAhead* ahead) const
{
    delete ahead;
}

namespace {

// A new unnamed file of directory for an output of batch: one made ahead
// where the batch's helper works in that folder (started for the first
// new file), otherwise one made now.
int take_unnamed(FileCalls& calls, OutputBatch& batch, const char* directory)
{
    if (!batch.ahead_tried && calls.may_work_ahead()) {
        batch.ahead_tried = true;
        try {
            batch.ahead.reset(new UnnamedFilesAhead(calls, directory));
        } catch (const std::system_error&) {
            // No thread to be had: every file is made when it is wanted.
        }
    }
    if (batch.ahead && batch.ahead->directory() == directory) {
        const int fd = batch.ahead->take();
        if (fd >= 0)
            return fd;
    }
    return calls.create_unnamed(directory, NEW_FILE_MODE);
}

void close_named(OutputBatch& batch, int& fd)
{
    if (batch.ahead)
        batch.ahead->close_later(fd);
    else
        ::close(fd);
    fd = -1;
}

#else

} // namespace

void UnnamedFilesAheadEnd::operator()(UnnamedFilesAhead*) const {}

namespace {

int take_unnamed(FileCalls& calls, OutputBatch&, const char* directory)
{
    return calls.create_unnamed(directory, NEW_FILE_MODE);
}

void close_named(OutputBatch&, int& fd)
{
    ::close(fd);
    fd = -1;
}

#endif

bool same_file(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens the regular file that find_target found, for writing, and checks
// that it is still that file; -1 otherwise. flags hold the access mode.
int open_found(const char* target, const struct stat& found, int flags)
{
    const int fd = ::open(target, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || !same_file(opened, found)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void sync_directory(FileCalls& calls, const char* directory)
{
    const int fd = ::open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    calls.fsync(fd);
    ::close(fd);
}

void sync_directory_of(FileCalls& calls, const char* path)
{
    char directory[PATH_MAX];
    const char* base = nullptr;
    split_path(path, directory, &base);
    sync_directory(calls, directory);
}

// Copies the whole of from, from its start, to the start of to.
bool copy_whole(FileCalls& calls, int from, int to)
{
    if (::lseek(from, 0, SEEK_SET) != 0 || ::lseek(to, 0, SEEK_SET) != 0)
        return false;
    // From the heap, not the stack: the web page's stack is 64 KB in all.
    const std::unique_ptr<std::uint8_t[]> block = std::make_unique<std::uint8_t[]>(COPY_BLOCK_BYTES);
    for (;;) {
        const ssize_t got = ::read(from, block.get(), COPY_BLOCK_BYTES);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!write_all(calls, to, block.get(), static_cast<std::size_t>(got)))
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

void remove_note(FileCalls& calls, OutputFile& output)
{
    if (output.note[0] != '\0')
        calls.unlink(output.note);
    output.note[0] = '\0';
}

// Gives the file at from a visible name in directory made of base and
// suffix ("out.dat" and "-new": "out-new.dat", then "out-new2.dat", ...),
// never over a file that is there; the name into path. False when none
// could be given.
bool give_visible_name(FileCalls& calls, const char* from, const char* directory, const char* base, const char* suffix,
                       char* path)
{
    const char* dot = std::strrchr(base, '.');
    const int stem_chars = static_cast<int>(dot != nullptr && dot != base ? dot - base : std::strlen(base));
    const char* extension = base + stem_chars;
    for (int number = 1; number < 100; ++number) {
        char count[16] = "";
        if (number > 1)
            std::snprintf(count, sizeof count, "%d", number);
        // In the current folder the name alone, as the user would type it.
        const bool here = std::strcmp(directory, ".") == 0;
        const int written = std::snprintf(path, PATH_MAX, "%s%s%.*s%s%s%s", here ? "" : directory, here ? "" : "/",
                                          stem_chars, base, suffix, count, extension);
        if (written < 0 || written >= PATH_MAX)
            break;
        if (calls.rename(from, path, false) == 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    path[0] = '\0';
    return false;
}

void remove_kept(FileCalls& calls, char* path)
{
    if (path[0] != '\0')
        calls.unlink(path);
    path[0] = '\0';
}

// Copies the whole of from over to, cuts to to from's length and puts it
// on the disk.
bool copy_over(FileCalls& calls, int from, int to, off_t length_bytes, off_t to_length_bytes)
{
    return copy_whole(calls, from, to) && (length_bytes >= to_length_bytes || calls.ftruncate(to, length_bytes) == 0) &&
           calls.fsync(to) == 0;
}

// The new content goes over the old file in place. Before the old file is
// touched: the staged new content is on the disk, room for it is reserved
// (so a full disk is found first), a copy of the old content is made and
// both copies get visible names, so that whatever happens next neither is
// lost. Then the copy over the old file: when it is on the disk both
// copies go (1); when it fails, the old file is made whole again from its
// copy and only the new content is kept (0), or, when even that fails,
// both are kept (-1). 0 with nothing kept when it failed before the old
// file was touched.
std::int16_t copy_over_old_file(FileCalls& calls, OutputFile& output)
{
    struct stat staged {};
    struct stat old {};
    if (::fstat(output.fd, &staged) != 0 || ::fstat(output.target_fd, &old) != 0 || calls.fsync(output.fd) != 0)
        return 0;
    if (staged.st_size > old.st_size && !reserve_room(calls, output.target_fd, 0, staged.st_size))
        return 0;
    char folder[PATH_MAX];
    const char* ignored = nullptr;
    split_path(output.temporary, folder, &ignored);
    char target_folder[PATH_MAX];
    const char* base = nullptr;
    split_path(output.target, target_folder, &base);

    char backup[PATH_MAX] = "";
    int backup_fd = -1;
    if (output.old_readable) {
        backup_fd = create_temporary(calls, folder, base, backup, PRIVATE_MODE);
        if (backup_fd < 0)
            return 0;
    }
    const bool saved = backup_fd < 0 || (copy_whole(calls, output.target_fd, backup_fd) && calls.fsync(backup_fd) == 0);
    if (!saved || !give_visible_name(calls, output.temporary, folder, base, "-new", output.kept.new_content)) {
        close_descriptor(backup_fd);
        if (backup[0] != '\0')
            calls.unlink(backup);
        return 0;
    }
    output.temporary[0] = '\0'; // the staged file is the kept one now
    if (backup_fd >= 0 && !give_visible_name(calls, backup, folder, base, "-old", output.kept.old_content)) {
        close_descriptor(backup_fd);
        calls.unlink(backup);
        remove_kept(calls, output.kept.new_content);
        return 0;
    }
    std::int16_t result = 1;
    if (!copy_over(calls, output.fd, output.target_fd, staged.st_size, old.st_size)) {
        struct stat now {};
        const off_t now_length = ::fstat(output.target_fd, &now) == 0 ? now.st_size : staged.st_size;
        result = backup_fd >= 0 && copy_over(calls, backup_fd, output.target_fd, old.st_size, now_length) ? 0 : -1;
    }
    close_descriptor(backup_fd);
    if (result >= 0)
        remove_kept(calls, output.kept.old_content);
    if (result == 1)
        remove_kept(calls, output.kept.new_content);
    return result;
}

bool is_read(const struct stat& info, const FileIdentity* reading, int reading_count)
{
    for (int i = 0; i < reading_count; ++i)
        if (reading[i].device == info.st_dev && reading[i].inode == info.st_ino)
            return true;
    return false;
}

// The note of an APPEND: the file's identity and its length before, so
// that a later run can cut what a killed one left of a record and no more.
void write_note(FileCalls& calls, const struct stat& info, OutputFile& output)
{
    char directory[PATH_MAX];
    const char* base = nullptr;
    split_path(output.target, directory, &base);
    const int fd = create_temporary(calls, directory, base, output.note, PRIVATE_MODE, ".add");
    if (fd < 0)
        return; // a folder we may not write: the Add goes on without it
    char text[96];
    const int length =
        std::snprintf(text, sizeof text, "%llu %llu %lld\n", static_cast<unsigned long long>(info.st_dev),
                      static_cast<unsigned long long>(info.st_ino), static_cast<long long>(info.st_size));
    const bool written = length > 0 && write_all(calls, fd, reinterpret_cast<const std::uint8_t*>(text),
                                                 static_cast<std::size_t>(length));
    ::close(fd);
    if (!written)
        remove_note(calls, output);
}

std::int16_t open_append(FileCalls& calls, const struct stat& info, OutputFile& output)
{
    output.fd = open_found(output.target, info, O_WRONLY | O_APPEND);
    if (output.fd < 0)
        return 0;
    output.route = OutputRoute::APPEND;
    output.old_length_bytes = info.st_size;
    output.end_bytes = info.st_size;
    write_note(calls, info, output);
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
        // Read too, for the copy of its old content; a file that may be
        // written but not read is written without that copy.
        output.target_fd = open_found(output.target, info, O_RDWR);
        output.old_readable = output.target_fd >= 0;
        if (output.target_fd < 0)
            output.target_fd = open_found(output.target, info, O_WRONLY);
        if (output.target_fd < 0) {
            discard_output(calls, output);
            return 0;
        }
    }
    return 1;
}

void add_folder(OutputBatch& batch, const char* path)
{
    char directory[PATH_MAX];
    const char* base = nullptr;
    split_path(path, directory, &base);
    if (!batch.folders.empty() && batch.folders.back() == directory)
        return; // the folder of the piece before, as nearly always
    if (std::find(batch.folders.begin(), batch.folders.end(), directory) == batch.folders.end())
        batch.folders.emplace_back(directory);
}

// The commit of a NEW or REPLACE output in a batch: a file with no name
// takes its name now; a temporary file is closed and renamed at the end.
std::int16_t commit_in_batch(FileCalls& calls, OutputFile& output, OutputBatch& batch)
{
    if (output.unnamed) {
        const bool linked = calls.link_unnamed(output.fd, output.target) == 0;
        if (!linked) {
            close_descriptor(output.fd);
            return 0;
        }
        close_named(batch, output.fd);
        // (The name is not added to the batch's known names: a second new
        // file of it in the batch would find it taken at its link, EEXIST.)
        add_folder(batch, output.target);
        return 1;
    }
    const bool ready = output.route == OutputRoute::NEW || calls.fchmod(output.fd, output.mode) == 0;
    const bool closed = ::close(output.fd) == 0;
    output.fd = -1;
    if (!ready || !closed) {
        remove_temporary(calls, output);
        return 0;
    }
    batch.renames.push_back(OutputBatch::Rename{output.temporary, output.target, output.route == OutputRoute::REPLACE});
    output.temporary[0] = '\0';
    add_folder(batch, output.target);
    return 1;
}

// --- left-overs of killed runs ---

// A file is a left-over once its process is gone, or when it is more than
// a day old (its process id may have been given to another process since).
constexpr std::time_t LEFTOVER_SECONDS = 24 * 60 * 60;

bool is_left_over(long pid, const struct stat& info)
{
    if (std::time(nullptr) - info.st_mtime > LEFTOVER_SECONDS)
        return true;
#if defined(__EMSCRIPTEN__)
    // The web page's program always has the same process id.
    (void)pid;
    return false;
#else
    if (pid <= 0 || pid == static_cast<long>(::getpid()))
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
#endif
}

// Whether entry is one of the hidden names of an output of the name whose
// prefix (".NAME.") is given: its process id into pid, and whether it is an
// APPEND's note.
bool parse_temporary(const char* entry, const char* prefix, long& pid, bool& note)
{
    const std::size_t prefix_length = std::strlen(prefix);
    if (std::strncmp(entry, prefix, prefix_length) != 0)
        return false;
    const char* at = entry + prefix_length;
    if (*at < '0' || *at > '9')
        return false;
    char* after = nullptr;
    pid = std::strtol(at, &after, 10);
    if (*after != '-' || after[1] < '0' || after[1] > '9')
        return false;
    at = after + 1;
    while (*at >= '0' && *at <= '9')
        ++at;
    note = std::strcmp(at, ".add~") == 0;
    return note || std::strcmp(at, "~") == 0;
}

// Cuts what a killed APPEND, whose note is at path, left of a record past
// whole records at the end of the target (status info, when found); the
// bytes cut, or -1 when they could not be.
std::int32_t apply_note(FileCalls& calls, const char* path, const char* target, bool found, const struct stat& info)
{
    const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[96] = {};
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long old_length = 0;
    if (got <= 0 || std::sscanf(text, "%llu %llu %lld", &device, &inode, &old_length) != 3 || !found ||
        device != static_cast<unsigned long long>(info.st_dev) ||
        inode != static_cast<unsigned long long>(info.st_ino) || info.st_size <= old_length || old_length < 0)
        return 0; // the Add had not begun, or the file is another one now
    const off_t part = (info.st_size - static_cast<off_t>(old_length)) % OUTPUT_RECORD_BYTES;
    if (part == 0)
        return 0;
    const int target_fd = open_found(target, info, O_WRONLY);
    if (target_fd < 0)
        return -1;
    const bool cut = calls.ftruncate(target_fd, info.st_size - part) == 0 && calls.fsync(target_fd) == 0;
    ::close(target_fd);
    return cut ? static_cast<std::int32_t>(part) : -1;
}

// The hidden names in directory that may be temporary files; and, when
// every is given, every name in it.
void list_hidden(const char* directory, std::vector<std::string>& names,
                 std::unordered_set<std::string>* every = nullptr)
{
    names.clear();
    DIR* dir = ::opendir(directory);
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::size_t length = std::strlen(entry->d_name);
        if (length > 2 && entry->d_name[0] == '.' && entry->d_name[length - 1] == '~')
            names.emplace_back(entry->d_name);
        if (every != nullptr)
            every->emplace(entry->d_name);
    }
    ::closedir(dir);
}

// In a batch, a name in the current folder that it did not have: it is
// free, without a look-up of its own (Divide's new pieces).
bool known_free(const char* name, OutputBatch* batch)
{
    if (batch == nullptr || !batch->active || std::strchr(name, '/') != nullptr)
        return false;
    if (!batch->here_known) {
        batch->here.clear();
        list_hidden(".", batch->leftovers, &batch->here);
        batch->scanned = true;
        batch->scanned_folder = ".";
        batch->here_known = true;
    }
    return batch->here.find(name) == batch->here.end();
}

} // namespace

namespace {

// tidy_leftovers for a target that find_target has found (status info).
std::int32_t tidy_beside(FileCalls& calls, const char* target, Found found, struct stat info, OutputBatch* batch)
{
    char directory[PATH_MAX];
    const char* base = nullptr;
    split_path(target, directory, &base);
    std::vector<std::string> own_list;
    std::vector<std::string>* names = &own_list;
    if (batch != nullptr && batch->active) {
        // A batch writes many names into one folder: it is read once.
        if (!batch->scanned || batch->scanned_folder != directory) {
            list_hidden(directory, batch->leftovers);
            batch->scanned = true;
            batch->scanned_folder = directory;
        }
        names = &batch->leftovers;
    } else {
        list_hidden(directory, own_list);
    }
    if (names->empty())
        return 0;
    char prefix[TEMPORARY_BASE_CHARS + 3];
    std::snprintf(prefix, sizeof prefix, ".%.*s.", TEMPORARY_BASE_CHARS, base);
    std::int32_t cut_bytes = 0;
    bool failed = false;
    for (auto entry = names->begin(); entry != names->end();) {
        long pid = 0;
        bool note = false;
        char path[PATH_MAX];
        struct stat left {};
        const int written = std::snprintf(path, sizeof path, "%s/%s", directory, entry->c_str());
        if (!parse_temporary(entry->c_str(), prefix, pid, note) || written < 0 || written >= PATH_MAX ||
            ::lstat(path, &left) != 0 || !S_ISREG(left.st_mode) || !is_left_over(pid, left)) {
            ++entry;
            continue;
        }
        if (note) {
            const std::int32_t cut = apply_note(calls, path, target, found == Found::REGULAR, info);
            if (cut < 0) {
                failed = true; // the note stays for the next run
                ++entry;
                continue;
            }
            cut_bytes += cut;
            if (cut > 0)
                ::stat(target, &info);
        }
        calls.unlink(path);
        entry = names->erase(entry);
    }
    return failed ? -1 : cut_bytes;
}

} // namespace

void reset_output(OutputFile& output)
{
    output.route = OutputRoute::NEW;
    output.fd = -1;
    output.target_fd = -1;
    output.old_length_bytes = 0;
    output.end_bytes = 0;
    output.mode = 0;
    output.unnamed = false;
    output.old_readable = false;
    output.target[0] = '\0';
    output.temporary[0] = '\0';
    output.note[0] = '\0';
    output.kept.new_content[0] = '\0';
    output.kept.old_content[0] = '\0';
}

std::int32_t tidy_leftovers(FileCalls& calls, const char* name, OutputBatch* batch)
{
    char target[PATH_MAX];
    struct stat info {};
    const Found found = find_target(name, true, target, info);
    if (found == Found::REFUSED)
        return 0;
    return tidy_beside(calls, target, found, info, batch);
}

bool output_allowed(const char* name)
{
    char target[PATH_MAX];
    struct stat info {};
    const Found found = find_target(name, true, target, info);
    if (found == Found::REGULAR)
        return ::access(target, W_OK) == 0;
    if (found == Found::REFUSED)
        return false;
    char directory[PATH_MAX];
    const char* base = nullptr;
    split_path(target, directory, &base);
    return ::access(directory, W_OK | X_OK) == 0;
}

std::int16_t open_output(FileCalls& calls, const char* name, OutputKind kind, OutputFile& output,
                         const FileIdentity* reading, int reading_count, OutputBatch* batch)
{
    reset_output(output);
    struct stat info {};
    const bool free_here = kind == OutputKind::REPLACE && known_free(name, batch);
    const Found found = free_here ? (copy_text(output.target, PATH_MAX, name) ? Found::MISSING : Found::REFUSED)
                                  : find_target(name, kind != OutputKind::WORK, output.target, info);
    if (found == Found::REFUSED || (kind == OutputKind::WORK && found == Found::REGULAR && info.st_nlink > 1))
        return 0;
    if (tidy_beside(calls, output.target, found, info, batch) > 0)
        ::stat(output.target, &info); // a part record was cut off the end
    if (found == Found::REGULAR)
        return kind == OutputKind::APPEND
                   ? open_append(calls, info, output)
                   : open_replacement(calls, info, is_read(info, reading, reading_count), output);

    char directory[PATH_MAX];
    const char* base = nullptr;
    split_path(output.target, directory, &base);
    output.route = OutputRoute::NEW;
    if (batch != nullptr && batch->active && kind != OutputKind::APPEND) {
        output.fd = take_unnamed(calls, *batch, directory);
        output.unnamed = output.fd >= 0;
        if (output.unnamed)
            return 1;
    }
    output.fd = create_temporary(calls, directory, base, output.temporary, NEW_FILE_MODE);
    return output.fd >= 0 ? 1 : 0;
}

std::int16_t commit_output(FileCalls& calls, OutputFile& output, OutputBatch* batch)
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
        remove_note(calls, output);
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
    if (batch != nullptr && batch->active)
        return commit_in_batch(calls, output, *batch);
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
    remove_note(calls, output);
}

std::int16_t finish_batch(FileCalls& calls, OutputBatch& batch)
{
    batch.active = false;
    batch.ahead.reset(); // its files not taken go; the named ones are closed
    bool done = true;
    // One flush of the whole file system for every piece written: the
    // data is on the disk before any replacing name points at it.
    for (const std::string& folder : batch.folders) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        done = done && fd >= 0 && calls.sync_file_system(fd) == 0;
        if (fd >= 0)
            ::close(fd);
    }
    for (const OutputBatch::Rename& rename : batch.renames) {
        if (!done || calls.rename(rename.temporary.c_str(), rename.target.c_str(), rename.replace) != 0) {
            calls.unlink(rename.temporary.c_str());
            done = false;
        }
    }
    for (const std::string& folder : batch.folders)
        sync_directory(calls, folder.c_str());
    batch = OutputBatch{};
    return done ? 1 : 0;
}

std::int16_t move_file_over(FileCalls& calls, const char* from, const char* to, KeptCopies* kept)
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
    if (copied == 1) {
        calls.unlink(from);
        return 1;
    }
    // from still holds the new content: a second copy of it is not kept.
    remove_kept(calls, output.kept.new_content);
    if (kept != nullptr)
        *kept = output.kept;
    return copied;
}

} // namespace tarvell

#pragma once
// The system calls through which the host's files change. The host file
// system makes every such call through one FileCalls object, so that a
// test can fail any one of them (a full disk, a refused rename, a lost
// owner) or end the process at it, and then look at what is left on disk.
// Each call behaves as the POSIX call of its name: -1 with errno on failure.

#include <cstddef>
#include <sys/types.h>

namespace tarvell {

class FileCalls {
public:
    virtual ~FileCalls() = default;

    // A new file, never an existing name nor through a symlink
    // (O_CREAT | O_EXCL | O_NOFOLLOW), open for reading and writing (what
    // is staged in it is read back); its descriptor.
    virtual int create(const char* path, mode_t mode);
    virtual ssize_t write(int fd, const void* bytes, std::size_t count);
    virtual int fsync(int fd);
    virtual int fchmod(int fd, mode_t mode);
    virtual int fchown(int fd, uid_t owner, gid_t group);
    virtual int ftruncate(int fd, off_t length_bytes);
    // Reserves room for length_bytes from offset_bytes on, without changing
    // the file's size.
    virtual int reserve(int fd, off_t offset_bytes, off_t length_bytes);
    // replace false: fails with EEXIST when to exists, rather than replacing it.
    virtual int rename(const char* from, const char* to, bool replace);
    virtual int unlink(const char* path);
    // A new file in directory that has no name yet (O_TMPFILE), open for
    // reading and writing: nothing of it shows until link_unnamed names it,
    // and a process that ends first leaves nothing. -1 with EOPNOTSUPP (or
    // EISDIR, EINVAL) where the file system cannot make one.
    virtual int create_unnamed(const char* directory, mode_t mode);
    // Gives the unnamed file open as fd the name path, never replacing a
    // file there (EEXIST).
    virtual int link_unnamed(int fd, const char* path);
    // Puts everything written to the file system fd lies on onto its disk,
    // as `sync -f` does (syncfs).
    virtual int sync_file_system(int fd);

    // Whether these calls may be made from a helper thread too, ahead of
    // the program's own (new unnamed files made before they are wanted).
    // Calls that a test counts, fails or ends the process at come in the
    // order the program makes them only when they may not.
    virtual bool may_work_ahead() const { return true; }
};

// The calls as the host makes them.
FileCalls& host_file_calls();

} // namespace tarvell

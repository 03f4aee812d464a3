#include "platform/files/file_calls.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvell {

int FileCalls::create(const char* path, mode_t mode)
{
    return ::open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

ssize_t FileCalls::write(int fd, const void* bytes, std::size_t count)
{
    return ::write(fd, bytes, count);
}

int FileCalls::fsync(int fd)
{
    return ::fsync(fd);
}

int FileCalls::fchmod(int fd, mode_t mode)
{
    return ::fchmod(fd, mode);
}

int FileCalls::fchown(int fd, uid_t owner, gid_t group)
{
    return ::fchown(fd, owner, group);
}

int FileCalls::ftruncate(int fd, off_t length_bytes)
{
    return ::ftruncate(fd, length_bytes);
}

int FileCalls::reserve(int fd, off_t offset_bytes, off_t length_bytes)
{
#if defined(__EMSCRIPTEN__)
    // The web page's files live in memory, which has no room to reserve.
    (void)fd;
    (void)offset_bytes;
    (void)length_bytes;
    errno = EOPNOTSUPP;
    return -1;
#else
    return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, offset_bytes, length_bytes);
#endif
}

int FileCalls::rename(const char* from, const char* to, bool replace)
{
    if (replace)
        return ::rename(from, to);
#if defined(__EMSCRIPTEN__)
    // The web page's file system has neither the no-replace rename nor hard
    // links; nothing else runs while the program does, so a name that is
    // free now is still free at the rename.
    struct stat taken {};
    if (::lstat(to, &taken) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from, to);
#else
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // A file system without the no-replace rename: a hard link can only be
    // made to a free name, and then the old name goes.
    if (::link(from, to) != 0)
        return -1;
    ::unlink(from);
    return 0;
#endif
}

int FileCalls::unlink(const char* path)
{
    return ::unlink(path);
}

int FileCalls::create_unnamed(const char* directory, mode_t mode)
{
#if defined(__EMSCRIPTEN__) || !defined(O_TMPFILE)
    (void)directory;
    (void)mode;
    errno = EOPNOTSUPP;
    return -1;
#else
    return ::open(directory, O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
#endif
}

int FileCalls::link_unnamed(int fd, const char* path)
{
#if defined(__EMSCRIPTEN__) || !defined(AT_EMPTY_PATH)
    (void)fd;
    (void)path;
    errno = EOPNOTSUPP;
    return -1;
#else
    // The descriptor itself, where the process may (CAP_DAC_READ_SEARCH);
    // otherwise its entry in /proc, which needs no privilege.
    if (::linkat(fd, "", AT_FDCWD, path, AT_EMPTY_PATH) == 0)
        return 0;
    if (errno != ENOENT && errno != EPERM)
        return -1;
    char own[64];
    std::snprintf(own, sizeof own, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, own, AT_FDCWD, path, AT_SYMLINK_FOLLOW);
#endif
}

int FileCalls::sync_file_system(int fd)
{
#if defined(__EMSCRIPTEN__)
    // The web page's files live in memory: there is no disk to wait for.
    (void)fd;
    return 0;
#else
    return ::syncfs(fd);
#endif
}

FileCalls& host_file_calls()
{
    // The calls keep no state of their own: one object serves the process.
    static FileCalls calls;
    return calls;
}

} // namespace tarvell

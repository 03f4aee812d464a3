/*
 * Passes the file-changing calls through one gate, intercept, before they reach the real FileCalls
 * methods. The gate counts the call, then kills the process, makes the call fail, or lets it
 * through. The count runs over all kinds of call together, while the failure script looks at one
 * kind only. An override that is told to fail returns -1 with errno set and leaves the file system
 * untouched.
 */
#include "platform/testing/scripted_file_calls.hpp"

#include <cerrno>
#include <csignal>

namespace tarvell::testing {

bool ScriptedFileCalls::intercept(FileCall call, const char* path, int fd, const void* bytes, std::size_t count)
{
    ++calls_made;
    if (kill_at > 0 && calls_made == kill_at) {
        // The base class writes the torn part directly, so it is not counted or intercepted again.
        // With torn_bytes at 4096, a write of 10000 bytes leaves 4096 and one of 100 bytes goes
        // out whole.
        if (tear_write && call == FileCall::WRITE && count > 0)
            FileCalls::write(fd, bytes, count < torn_bytes ? count : torn_bytes);
        std::raise(SIGKILL);
    }
    if (!failing || call != fail_call)
        return false;
    // This test comes before the countdown, so calls on other paths do not use up fail_after.
    // Calls made by descriptor pass a null path and never match a set fail_path.
    if (!fail_path.empty() && (path == nullptr || fail_path != path))
        return false;
    if (fail_after > 0) {
        --fail_after;
        return false;
    }
    // After fail(WRITE, 2, 1, ENOSPC), two writes pass, the third fails and brings fail_times to
    // 0, and later ones pass. A negative fail_times is never counted down.
    if (fail_times == 0)
        return false;
    if (fail_times > 0)
        --fail_times;
    errno = fail_errno;
    return true;
}

int ScriptedFileCalls::create(const char* path, mode_t mode)
{
    return intercept(FileCall::CREATE, path) ? -1 : FileCalls::create(path, mode);
}

ssize_t ScriptedFileCalls::write(int fd, const void* bytes, std::size_t count)
{
    return intercept(FileCall::WRITE, nullptr, fd, bytes, count) ? -1 : FileCalls::write(fd, bytes, count);
}

int ScriptedFileCalls::fsync(int fd)
{
    return intercept(FileCall::FSYNC, nullptr) ? -1 : FileCalls::fsync(fd);
}

int ScriptedFileCalls::fchmod(int fd, mode_t mode)
{
    return intercept(FileCall::FCHMOD, nullptr) ? -1 : FileCalls::fchmod(fd, mode);
}

int ScriptedFileCalls::fchown(int fd, uid_t owner, gid_t group)
{
    return intercept(FileCall::FCHOWN, nullptr) ? -1 : FileCalls::fchown(fd, owner, group);
}

int ScriptedFileCalls::ftruncate(int fd, off_t length_bytes)
{
    return intercept(FileCall::FTRUNCATE, nullptr) ? -1 : FileCalls::ftruncate(fd, length_bytes);
}

int ScriptedFileCalls::reserve(int fd, off_t offset_bytes, off_t length_bytes)
{
    return intercept(FileCall::RESERVE, nullptr) ? -1 : FileCalls::reserve(fd, offset_bytes, length_bytes);
}

int ScriptedFileCalls::rename(const char* from, const char* to, bool replace)
{
    return intercept(FileCall::RENAME, from) ? -1 : FileCalls::rename(from, to, replace);
}

int ScriptedFileCalls::unlink(const char* path)
{
    return intercept(FileCall::UNLINK, path) ? -1 : FileCalls::unlink(path);
}

int ScriptedFileCalls::create_unnamed(const char* directory, mode_t mode)
{
    return intercept(FileCall::CREATE_UNNAMED, directory) ? -1 : FileCalls::create_unnamed(directory, mode);
}

int ScriptedFileCalls::link_unnamed(int fd, const char* path)
{
    return intercept(FileCall::LINK_UNNAMED, path) ? -1 : FileCalls::link_unnamed(fd, path);
}

int ScriptedFileCalls::sync_file_system(int fd)
{
    return intercept(FileCall::SYNC_FILE_SYSTEM, nullptr) ? -1 : FileCalls::sync_file_system(fd);
}

} // namespace tarvell::testing

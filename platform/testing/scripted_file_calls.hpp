#pragma once
// File system calls that fail or end the process where a test says, so
// that the host's files can be checked after a full disk, a refused rename
// or a kill at any moment.

#include "platform/files/file_calls.hpp"

#include <string>

namespace tarvell::testing {

enum class FileCall {
    CREATE,
    WRITE,
    FSYNC,
    FCHMOD,
    FCHOWN,
    FTRUNCATE,
    RESERVE,
    RENAME,
    UNLINK,
    CREATE_UNNAMED,
    LINK_UNNAMED,
    SYNC_FILE_SYSTEM,
};

class ScriptedFileCalls : public FileCalls {
public:
    // Calls of this kind fail with fail_errno once fail_after of them have
    // succeeded; only those whose (first) path is fail_path when it is set.
    bool failing = false;
    FileCall fail_call = FileCall::WRITE;
    int fail_after = 0;
    int fail_errno = 0;
    int fail_times = -1; // how many calls fail then (-1: every one after)
    std::string fail_path;

    // Sets the fields above: calls of this kind fail with error once after
    // of them have succeeded, times of them (-1: every one after).
    void fail(FileCall call, int after, int times, int error)
    {
        failing = true;
        fail_call = call;
        fail_after = after;
        fail_times = times;
        fail_errno = error;
    }

    // The process ends with SIGKILL just before its kill_at-th call that
    // changes a file (counting from 1; 0: never).
    long kill_at = 0;
    // Calls that change a file made so far.
    long calls_made = 0;
    // When the call kill_at ends is a write: it writes its first torn_bytes
    // bytes first, as a kill in the middle of a long write leaves it (the
    // kernel stops a write at a page when the process is killed).
    bool tear_write = false;
    std::size_t torn_bytes = 4096;

    int create(const char* path, mode_t mode) override;
    ssize_t write(int fd, const void* bytes, std::size_t count) override;
    int fsync(int fd) override;
    int fchmod(int fd, mode_t mode) override;
    int fchown(int fd, uid_t owner, gid_t group) override;
    int ftruncate(int fd, off_t length_bytes) override;
    int reserve(int fd, off_t offset_bytes, off_t length_bytes) override;
    int rename(const char* from, const char* to, bool replace) override;
    int unlink(const char* path) override;
    int create_unnamed(const char* directory, mode_t mode) override;
    int link_unnamed(int fd, const char* path) override;
    int sync_file_system(int fd) override;
    // Every call in the program's own order, so that each is counted where
    // the test expects it.
    bool may_work_ahead() const override { return false; }

private:
    // Counts the call and ends the process or fails it as told; true when
    // the call is to fail.
    bool intercept(FileCall call, const char* path, int fd = -1, const void* bytes = nullptr, std::size_t count = 0);
};

} // namespace tarvell::testing

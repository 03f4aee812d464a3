#pragma once
// For the tests that prove a program never loses or tears a file it
// writes: everything under a folder afterwards, one line per entry (kind,
// mode, owner, links, and whose content it holds); the odd things a user
// may name in place of a course file; runs in a child process, as an
// unprivileged user where asked, whose console text comes back; and a
// sweep that kills a run just before each of its file-changing calls in
// turn.

#include "platform/testing/child_run.hpp"
#include "platform/testing/joined_bytes.hpp"
#include "platform/testing/scratch_directory.hpp"
#include "platform/testing/scripted_file_calls.hpp"
#include "platform/testing/skip_or_fail.hpp"
#include "platform/testing/small_disk.hpp"
#include "platform/testing/torn_in_place.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace tarvell::testing {

// The unprivileged user the tests run as where permissions must count
// (root may write anything).
inline constexpr uid_t NOBODY_UID = 65534;
inline constexpr gid_t NOGROUP = 65534;

inline bool running_as_root()
{
    return ::geteuid() == 0;
}

// What a case needs besides a scratch folder: root (mknod, chown), or to
// run as the unprivileged user (which only root can become).
enum class Needs { NOTHING, ROOT, NOBODY };

// In a test body: skips a case that needs root when we are not (fails
// instead where root tests are required, as in CI).
#define TARVELL_REQUIRE_FOR(needs)                                                     \
    TARVELL_SKIP_OR_FAIL_WITHOUT_ROOT((needs) == ::tarvell::testing::Needs::NOTHING || \
                                          ::tarvell::testing::running_as_root(),       \
                                      "needs root (mknod, chown or another user)")

// Setting files up: a step that fails ends the test with its name.
inline void require(bool done, const std::string& what)
{
    if (!done)
        throw std::runtime_error("setting up failed: " + what + ": " + std::strerror(errno));
}

// Who owns a file the test puts down.
enum class Owner { ME, NOBODY };

inline void give_to(const std::string& path, Owner owner)
{
    if (owner == Owner::NOBODY)
        require(::lchown(path.c_str(), NOBODY_UID, NOGROUP) == 0, "chown " + path);
}

// A regular file with exactly these bytes, mode and owner.
inline void put_file(const std::string& path, const Bytes& bytes, mode_t mode = 0644, Owner owner = Owner::ME)
{
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        require(static_cast<bool>(out), "write " + path);
    }
    require(::chmod(path.c_str(), mode) == 0, "chmod " + path);
    give_to(path, owner);
}

inline void put_folder(const std::string& path, mode_t mode = 0755, Owner owner = Owner::ME)
{
    require(::mkdir(path.c_str(), 0700) == 0, "mkdir " + path);
    require(::chmod(path.c_str(), mode) == 0, "chmod " + path);
    give_to(path, owner);
}

inline void put_symlink(const std::string& target, const std::string& path)
{
    require(::symlink(target.c_str(), path.c_str()) == 0, "symlink " + path);
}

inline void put_hard_link(const std::string& existing, const std::string& path)
{
    require(::link(existing.c_str(), path.c_str()) == 0, "link " + path);
}

inline void put_fifo(const std::string& path)
{
    require(::mkfifo(path.c_str(), 0644) == 0, "mkfifo " + path);
}

// A socket bound to the name; the socket file stays after it is closed.
inline void put_socket(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    require(fd >= 0, "socket");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    require(path.size() < sizeof address.sun_path, "socket name " + path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    require(bound, "bind " + path);
}

// A character device of its own: 1,7 is the "full" device, on which
// every write fails.
inline void put_full_device(const std::string& path)
{
    require(::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0, "mknod " + path);
}

// As root, gives a folder to the unprivileged user so that a run as that
// user can work in it; nothing otherwise.
inline void open_to_nobody(const std::string& folder)
{
    if (running_as_root()) {
        require(::chown(folder.c_str(), NOBODY_UID, NOGROUP) == 0, "chown " + folder);
        require(::chmod(folder.c_str(), 0755) == 0, "chmod " + folder);
    }
}

// Removes everything in a folder, keeping the folder.
inline void empty_folder(const std::string& folder)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // A folder made read-only for a case must be writable to be emptied.
        if (entry.is_directory() && !entry.is_symlink())
            ::chmod(entry.path().c_str(), 0755);
        std::filesystem::remove_all(entry.path());
    }
}

// Contents a test knows by name, so that an entry's line says "old"
// rather than its bytes.
struct KnownContent {
    std::string label;
    Bytes bytes;
};
using KnownContents = std::vector<KnownContent>;

inline std::string content_label(const std::string& path, const KnownContents& known)
{
    std::ifstream in(path, std::ios::binary);
    const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (const KnownContent& content : known)
        if (content.bytes == bytes)
            return content.label;
    return std::to_string(bytes.size()) + " other bytes";
}

inline std::string owner_label(const struct stat& info)
{
    if (info.st_uid == ::geteuid() && info.st_gid == ::getegid())
        return "me";
    if (info.st_uid == NOBODY_UID && info.st_gid == NOGROUP)
        return "nobody";
    return std::to_string(info.st_uid) + ":" + std::to_string(info.st_gid);
}

// One entry as "path: what it is", e.g. "C.DAT: file 0600 me old",
// "C.DAT: file 0644 me links 2 new", "C.DAT: link -> real.dat",
// "C.DAT: fifo", "C.DAT: char 1,7", "ro: dir 0555 nobody".
inline std::string describe_entry(const std::string& path, const std::string& shown_as, const KnownContents& known)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return shown_as + ": gone";
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    const std::string head = shown_as + ": ";
    if (S_ISLNK(info.st_mode)) {
        char target[4096] = {};
        const ssize_t length = ::readlink(path.c_str(), target, sizeof target - 1);
        return head + "link -> " + std::string(target, length > 0 ? static_cast<std::size_t>(length) : 0);
    }
    if (S_ISREG(info.st_mode)) {
        std::string line = head + "file " + mode + " " + owner_label(info);
        if (info.st_nlink > 1)
            line += " links " + std::to_string(info.st_nlink);
        return line + " " + content_label(path, known);
    }
    if (S_ISDIR(info.st_mode))
        return head + "dir " + mode + " " + owner_label(info);
    if (S_ISFIFO(info.st_mode))
        return head + "fifo";
    if (S_ISSOCK(info.st_mode))
        return head + "socket";
    if (S_ISCHR(info.st_mode))
        return head + "char " + std::to_string(major(info.st_rdev)) + "," + std::to_string(minor(info.st_rdev));
    return head + "other kind";
}

// Every entry under folder, symlinks not followed, as describe_entry
// shows it with the path from folder, sorted.
inline std::vector<std::string> entries_under(const std::string& folder, const KnownContents& known)
{
    std::vector<std::string> lines;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string relative = entry.path().lexically_relative(folder).string();
        lines.push_back(describe_entry(entry.path().string(), relative, known));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

inline std::string path_of(const std::string& line)
{
    return line.substr(0, line.find(": "));
}

// For a file written in place (every name of it in paths): whether a kill
// left it as only a copy of the staged new content stopped part way over
// the old one leaves it, with that staged content still kept beside it.
// The old and new contents are the known ones labelled "old" and "new".
inline bool torn_only_by_the_final_copy(const std::vector<std::string>& paths, const KnownContents& known)
{
    const Bytes* old = nullptr;
    const Bytes* whole = nullptr;
    for (const KnownContent& content : known) {
        if (content.label == "old")
            old = &content.bytes;
        if (content.label == "new")
            whole = &content.bytes;
    }
    if (old == nullptr || whole == nullptr || paths.empty())
        return false;
    for (const std::string& path : paths) {
        std::ifstream in(path, std::ios::binary);
        const Bytes now{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (!in.good() && !in.eof())
            return false;
        if (now == *old || now == *whole || !is_torn_by_the_final_copy(now, *old, *whole))
            return false;
    }
    const std::string folder = std::filesystem::path(paths.front()).parent_path().string();
    return keeps_copy(folder.empty() ? "." : folder, "-new", *whole) &&
           keeps_copy(folder.empty() ? "." : folder, "-old", *old);
}

// Whether an entry is an output's hidden temporary file (".NAME.PID-N~"),
// which a killed run may leave and no listing of course files shows.
inline bool is_hidden_temporary(const std::string& line)
{
    const std::string base = std::filesystem::path(path_of(line)).filename().string();
    return base.size() > 1 && base.front() == '.' && base.back() == '~';
}

// The lines without those of the named paths.
inline std::vector<std::string> except(std::vector<std::string> lines, const std::vector<std::string>& paths)
{
    std::erase_if(lines, [&](const std::string& line) {
        return std::find(paths.begin(), paths.end(), path_of(line)) != paths.end();
    });
    return lines;
}

// The lines without those of hidden temporary files, of the copies a file
// written in place keeps while it is copied over (see torn_in_place.hpp),
// and of the named paths.
inline std::vector<std::string> without(std::vector<std::string> lines, const std::vector<std::string>& paths = {})
{
    std::erase_if(
        lines, [](const std::string& line) { return is_hidden_temporary(line) || is_kept_copy_name(path_of(line)); });
    return except(std::move(lines), paths);
}

inline std::string shown(const std::vector<std::string>& lines)
{
    std::ostringstream out;
    out << "{";
    for (const std::string& line : lines)
        out << "\n  " << line;
    out << (lines.empty() ? "}" : "\n}");
    return out.str();
}

// Passes when the lines are those of one of the states.
inline ::testing::AssertionResult is_one_of(const std::vector<std::string>& lines,
                                            const std::vector<std::vector<std::string>>& states)
{
    if (std::find(states.begin(), states.end(), lines) != states.end())
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "found " << shown(lines) << "\nexpected one of";
    for (const std::vector<std::string>& state : states)
        failure << "\n" << shown(state);
    return failure;
}

// Passes when what a killed run left (lines, as without() gives them) is
// one of the states, or when the file written in place (in_place: every
// name of it; empty for none) is torn only by its final copy.
inline ::testing::AssertionResult is_one_of_or_torn_in_place(const std::vector<std::string>& lines,
                                                             const std::vector<std::vector<std::string>>& states,
                                                             const std::vector<std::string>& in_place,
                                                             const KnownContents& known)
{
    if (!in_place.empty() && torn_only_by_the_final_copy(in_place, known))
        return ::testing::AssertionSuccess();
    return is_one_of(lines, states);
}

enum class RunAs { ME, NOBODY };

inline bool become_nobody()
{
    // Supplementary groups go first: root's would still open root's files.
    // A process that changed its user is not dumpable, so /proc/self would
    // be closed to it (the sanitizers read it).
    return ::setgroups(0, nullptr) == 0 && ::setgid(NOGROUP) == 0 && ::setuid(NOBODY_UID) == 0 &&
           ::prctl(PR_SET_DUMPABLE, 1) == 0;
}

// A run that hangs (on a FIFO opened for writing, say) is ended by SIGALRM
// after this long rather than stalling the suite.
inline constexpr unsigned CHILD_SECONDS = 20;

// Runs body in a child process as who, with staging (when given) as its
// TMPDIR, where an in-place output stages the new content.
inline ChildEnd run_child(RunAs who, const std::string& staging, const std::function<int()>& body)
{
    return run_in_child([&] {
        ::alarm(CHILD_SECONDS);
        if (!staging.empty())
            ::setenv("TMPDIR", staging.c_str(), 1);
        if (who == RunAs::NOBODY && !become_nobody())
            return 102;
        return body();
    });
}

struct CapturedRun {
    ChildEnd end;
    std::string output; // what body put in its output
};

// run_child, with the text body puts in output brought back to the test.
inline CapturedRun run_captured(RunAs who, const std::string& staging,
                                const std::function<int(std::string& output)>& body)
{
    int ends[2];
    require(::pipe2(ends, O_CLOEXEC) == 0, "pipe");
    CapturedRun run;
    run.end = run_child(who, staging, [&] {
        ::close(ends[0]);
        std::string output;
        const int status = body(output);
        // The output is short: the pipe holds it all before the child ends.
        const char* next = output.data();
        std::size_t left = output.size();
        while (left > 0) {
            const ssize_t written = ::write(ends[1], next, left);
            if (written <= 0)
                return 103;
            next += written;
            left -= static_cast<std::size_t>(written);
        }
        return status;
    });
    ::close(ends[1]);
    char block[4096];
    ssize_t got = 0;
    while ((got = ::read(ends[0], block, sizeof block)) > 0)
        run.output.append(block, static_cast<std::size_t>(got));
    ::close(ends[0]);
    return run;
}

struct KillSweep {
    long kills = 0; // runs that were killed
    ChildEnd end;   // how the last run ended
};

// For k = 1, 2, ...: prepare() lays the files out anew (staging, when given,
// is emptied first), then body runs in a
// child (as who, see run_child) with a ScriptedFileCalls whose kill_at is
// k, so that the child dies just before its k-th call that changes a
// file, and after_kill(k) looks at what it left. Ends at the first run
// that ends by itself and returns how it ended; a death by another signal,
// or a run still killed after limit calls, is a failure.
inline KillSweep sweep_kills(RunAs who, const std::string& staging, const std::function<void()>& prepare,
                             const std::function<int(ScriptedFileCalls& calls)>& body,
                             const std::function<void(long k)>& after_kill, long limit = 1000)
{
    KillSweep sweep;
    for (long k = 1; k <= limit; ++k) {
        // What a killed run staged goes too: a run forked from this process
        // may give its temporary files the names an earlier one gave.
        if (!staging.empty())
            empty_folder(staging);
        prepare();
        sweep.end = run_child(who, staging, [&] {
            ScriptedFileCalls calls;
            calls.kill_at = k;
            return body(calls);
        });
        if (!sweep.end.killed)
            return sweep;
        if (sweep.end.status != SIGKILL) {
            ADD_FAILURE() << "the run killed at call " << k << " died of signal " << sweep.end.status;
            return sweep;
        }
        ++sweep.kills;
        if (!staging.empty()) {
            EXPECT_EQ(without(entries_under(staging, {})), std::vector<std::string>{})
                << "staged, killed at call " << k;
        }
        after_kill(k);
    }
    ADD_FAILURE() << "the run was still killed at call " << limit;
    return sweep;
}

// The folders of a test: staging, the runs' TMPDIR, and the current
// directory, both open to the unprivileged user when we are root; a
// umask of 022, so that a new file is 0644 whatever the caller's is.
class FileSafetyTest : public ::testing::Test {
protected:
    FileSafetyTest()
    {
        open_to_nobody(staging.path());
        open_to_nobody(scratch.path());
    }
    ~FileSafetyTest() override { ::umask(old_mask_); }

    // The staging folder: an in-place output leaves nothing there.
    void expect_nothing_staged() const
    {
        EXPECT_EQ(entries_under(staging.path(), {}), std::vector<std::string>{}) << "left in TMPDIR";
    }

    mode_t old_mask_ = ::umask(022);
    ScratchDirectory staging;
    ScratchDirectory scratch; // the current directory
};

} // namespace tarvell::testing

#pragma once
// Support for the tests of what courseutil's writers leave on disk: whole
// program runs on the host's real files with system calls a test can fail
// or end the process at, runs in a child process (to be killed, to run as
// another user, or to be stopped by an alarm if it hangs), and a plain-text
// picture of the folder afterwards.

#include "platform/files/file_calls.hpp"
#include "platform/files/file_system.hpp"
#include "platform/testing/joined_bytes.hpp"
#include "platform/testing/skip_or_fail.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace tarvell::courseutil_testing {

using Names = std::vector<std::string>;

// The user the unprivileged runs become (nobody on most systems).
inline constexpr uid_t OTHER_USER = 65534;
inline constexpr gid_t OTHER_GROUP = 65534;

// While it lives, files are made with the umask 022 (644, or 755 for a
// folder), whatever the runner's umask, so that a folder picture's modes
// are known.
class NewFileMask {
public:
    NewFileMask() : old_(::umask(022)) {}
    ~NewFileMask() { ::umask(old_); }
    NewFileMask(const NewFileMask&) = delete;
    NewFileMask& operator=(const NewFileMask&) = delete;

private:
    mode_t old_;
};

struct UtilityEnd {
    int status = -1;
    std::string shown; // the console text after the list scan's "1/2/..."
};

// Runs the whole program with these keys on the current directory, its
// files written through calls in blocks of block_bytes. Console text is
// captured (a text console).
UtilityEnd run_utility(std::string_view keys, FileCalls& calls = host_file_calls(),
                       std::int32_t block_bytes = FILE_BLOCK_BYTES);

// How a run in a child process is made.
struct ChildSetup {
    long kill_at = 0;        // SIGKILL before this file-changing call (0: never)
    bool tear_write = false; // a write killed writes its first page first
    std::int32_t block_bytes = FILE_BLOCK_BYTES;
    bool as_other_user = false;    // setgid/setuid to OTHER_GROUP/OTHER_USER first
    std::string staging_directory; // TMPDIR for the run, when set
    unsigned alarm_seconds = 10;   // a run that hangs is ended by SIGALRM
};

struct ChildUtilityEnd {
    bool killed = false; // ended by a signal (status is the signal)
    int status = -1;
    std::string shown;
    bool could_not_switch_user = false;
};

ChildUtilityEnd run_utility_in_child(std::string_view keys, const ChildSetup& setup);

// Whether name is one of the hidden temporary files outputs are staged in:
// it starts with "." and ends with "~".
bool is_hidden_temporary(const std::string& name);

// What known contents are called in a folder picture.
using ContentNames = std::vector<std::pair<std::string, testing::Bytes>>;

// Every entry of the current directory (hidden ones too), one line each,
// sorted by name:
//   "NAME: file MODE LABEL[, N links][, owner U:G]"  (owner when not ours)
//   "NAME: link to TARGET"   "NAME: char device MAJOR,MINOR"
//   "NAME: fifo"   "NAME: socket"   "NAME: folder MODE, empty|N entries"
// LABEL is the name of the file's content in contents, or "? (N bytes)".
// Names in ignored are left out.
Names describe_folder(const ContentNames& contents, const Names& ignored = {});

// --- runs killed at every file-changing call ---

enum class Identity {
    KEPT,     // the same file (inode) after a complete run: untouched, added to, or written in place
    REPLACED, // a new file takes the name
    MADE,     // not there before: a kill leaves it missing or whole
};

// A file the user named (or that the run names), and what it may hold.
struct NamedFile {
    std::string name;
    testing::Bytes before;
    testing::Bytes after; // after a complete run
    Identity identity = Identity::KEPT;
    bool added_to = false; // after is before and records added to its end
    // Written in place: a kill during the final copy may leave it torn
    // that one way, with the whole new content kept in a staged copy.
    bool in_place = false;
};

struct ScenarioFolder {
    std::string keys;
    std::vector<NamedFile> files;
    bool staged_beside = true; // the new content is first written to a hidden file beside its name
    std::string setup_error;   // why the folder could not be made
};

struct KillRuns {
    // Writes the folder into the current directory.
    std::function<ScenarioFolder()> set_up;
    std::int32_t block_bytes = FILE_BLOCK_BYTES;
    // 0: each run in a fresh scratch directory. Otherwise a fresh small disk
    // of this size, filled after set_up to leave free_bytes.
    std::size_t disk_bytes = 0;
    std::size_t free_bytes = 0;
    // Whether the run that is not killed ends with every file's after
    // content; otherwise (a full disk) it is only checked as a kill is.
    bool completes = true;
};

// Runs the program killed just before its first, second, ... file-changing
// call, each time on a fresh folder, until a run gets through. After every
// kill each named file is as it was or whole and new (added to: its old
// content and whole records of what is added), and nothing else is left
// but hidden temporaries; a complete run leaves only the named files.
void expect_whole_after_every_kill(const KillRuns& runs);

// The text of errno's message, for assertion messages.
std::string error_text();

} // namespace tarvell::courseutil_testing

// Skips the current test (or fails it, where root tests are required) when
// the process is not root.
#define WRITE_SAFETY_REQUIRE_ROOT() \
    TARVELL_SKIP_OR_FAIL_WITHOUT_ROOT(::geteuid() == 0, "needs root (devices, other owners, another user)")

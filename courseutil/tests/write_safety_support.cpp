/*
 * Runs the whole program on scripted keys, in this process or in a child that may be killed, and
 * judges the files it leaves. The child hands its text back through a pipe and its status through
 * its exit. The kill test repeats one scenario in a fresh folder, killing the child one
 * file-changing call later each time until a run ends by itself. Folder descriptions turn entries
 * into short lines, so that a test can compare a whole folder at once.
 */
#include "courseutil/tests/write_safety_support.hpp"

#include "platform/testing/torn_in_place.hpp"

#include "platform/testing/child_run.hpp"
#include "courseutil/courseutil.hpp"
#include "course/hole_record.hpp"
#include "platform/files/host_file_system.hpp"
#include "platform/headless/key_script.hpp"
#include "platform/machine/machine.hpp"
#include "platform/testing/scratch_directory.hpp"
#include "platform/testing/scripted_file_calls.hpp"
#include "platform/testing/small_disk.hpp"
#include "platform/testing/test_host.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <grp.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace tarvell::courseutil_testing {

namespace {

// A status the program never ends with: the child could not become the
// other user.
constexpr int SWITCH_USER_FAILED = 120;

// The scan prints the index of every course file after the first ("1/2/");
// what the writers print comes after it.
std::string after_scan(const std::string& output)
{
    std::size_t at = 0;
    for (;;) {
        // Digits are skipped only when a slash ends them. "1/2/" and a line break moves at to 2,
        // then 4, and returns from the line break on; "1/20" returns "20".
        std::size_t digits = at;
        while (digits < output.size() && output[digits] >= '0' && output[digits] <= '9')
            ++digits;
        if (digits == at || digits >= output.size() || output[digits] != '/')
            return output.substr(at);
        at = digits + 1;
    }
}

std::string mode_text(mode_t mode)
{
    // The mask drops the file type bits, so 0100644 becomes "644", and leaves at most four octal
    // digits, which fit with the terminator.
    char text[8];
    std::snprintf(text, sizeof text, "%o", static_cast<unsigned>(mode & 07777));
    return text;
}

std::string content_label(const std::string& name, const ContentNames& contents)
{
    const testing::Bytes bytes = testing::ScratchDirectory::read_file(name);
    // The first label with equal bytes wins, so two labels for the same content would make the
    // second unreachable.
    for (const auto& [label, known] : contents)
        if (bytes == known)
            return label;
    return "? (" + std::to_string(bytes.size()) + " bytes)";
}

std::string describe_entry(const std::string& name, const ContentNames& contents)
{
    struct stat info {};
    // lstat does not follow a symlink, so a link is described as a link even when its target is
    // missing or is the link itself.
    if (::lstat(name.c_str(), &info) != 0)
        return name + ": gone";
    if (S_ISREG(info.st_mode)) {
        std::string line = name + ": file " + mode_text(info.st_mode) + " " + content_label(name, contents);
        if (info.st_nlink > 1)
            line += ", " + std::to_string(info.st_nlink) + " links";
        // The owner is named only where it differs from the user running the test, which keeps the
        // expected lines of ordinary files the same for any user.
        if (info.st_uid != ::geteuid() || info.st_gid != ::getegid())
            line += ", owner " + std::to_string(info.st_uid) + ":" + std::to_string(info.st_gid);
        return line;
    }
    if (S_ISLNK(info.st_mode)) {
        char target[4096] = {};
        // readlink adds no terminator, so the text is cut by the returned length; a failed call
        // gives an empty target.
        const ssize_t length = ::readlink(name.c_str(), target, sizeof target - 1);
        return name + ": link to " + std::string(target, length > 0 ? static_cast<std::size_t>(length) : 0);
    }
    if (S_ISCHR(info.st_mode))
        return name + ": char device " + std::to_string(major(info.st_rdev)) + "," +
               std::to_string(minor(info.st_rdev));
    if (S_ISFIFO(info.st_mode))
        return name + ": fifo";
    if (S_ISSOCK(info.st_mode))
        return name + ": socket";
    if (S_ISDIR(info.st_mode)) {
        std::size_t entries = 0;
        std::error_code ignored;
        for (auto it = std::filesystem::directory_iterator(name, ignored); it != std::filesystem::directory_iterator();
             ++it)
            ++entries;
        return name + ": folder " + mode_text(info.st_mode) + ", " +
               (entries == 0 ? std::string("empty") : std::to_string(entries) + " entries");
    }
    return name + ": other";
}

ino_t inode_of(const std::string& name)
{
    // stat follows symlinks, so a link yields its target's inode. A name that is not there yields
    // 0.
    struct stat info {};
    return ::stat(name.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Whether bytes is the old content followed by whole records of what is
// added, in order: the most a kill may leave of an Add.
bool is_old_and_whole_records(const NamedFile& file, const testing::Bytes& bytes)
{
    // Besides ruling out lost or surplus content, the upper bound keeps the comparison below from
    // reading past the end of file.after.
    if (bytes.size() < file.before.size() || bytes.size() > file.after.size())
        return false;
    if ((bytes.size() - file.before.size()) % HOLE_RECORD_SIZE != 0)
        return false;
    // Comparing with file.after alone is enough only because an Add's new content begins with the
    // old. With one record before and three after, lengths of one, two and three records can pass.
    return std::equal(bytes.begin(), bytes.end(), file.after.begin());
}

bool is_named_file(const ScenarioFolder& folder, const std::string& name)
{
    for (const NamedFile& file : folder.files)
        if (file.name == name)
            return true;
    return false;
}

// The file is as it was, or whole and new.
void expect_old_or_whole(const NamedFile& file)
{
    // The order of the cases matters: a file added to is held to the record rule whatever its
    // other flags say, and a file that did not exist before has no old content to fall back on. A
    // failed ASSERT leaves only this function, so the caller must look for failures itself.
    const bool there = testing::ScratchDirectory::exists(file.name);
    if (file.identity == Identity::MADE && !there)
        return;
    ASSERT_TRUE(there) << file.name << " is gone";
    const testing::Bytes now = testing::ScratchDirectory::read_file(file.name);
    if (file.added_to) {
        EXPECT_TRUE(is_old_and_whole_records(file, now))
            << file.name << " holds " << now.size() << " bytes: not its old content and whole records";
    } else if (file.identity == Identity::MADE) {
        EXPECT_TRUE(now == file.after) << file.name << " is there but not whole (" << now.size() << " bytes)";
    } else if (file.in_place && now != file.before && now != file.after) {
        // Reached only when the content is neither the old nor the new; the folder is then
        // searched for both contents.
        EXPECT_TRUE(testing::is_torn_with_both_kept(".", now, file.before, file.after))
            << file.name << " holds " << now.size()
            << " bytes: not what a stopped copy over it leaves, with both contents kept";
    } else {
        EXPECT_TRUE(now == file.before || now == file.after)
            << file.name << " is neither old nor new (" << now.size() << " bytes)";
    }
}

// What the small disk's own filler file is called.
constexpr const char* FILLER = ".filler";

} // namespace

UtilityEnd run_utility(std::string_view keys, FileCalls& calls, std::int32_t block_bytes)
{
    UtilityEnd end;
    std::vector<KeyScriptAction> actions;
    std::string error;
    if (!parse_key_script(keys, actions, error)) {
        // The parse error goes out as the shown text, so a bad script fails the caller's
        // comparison with a readable reason and the program is not run.
        end.shown = error;
        return end;
    }
    TestHost host;
    for (const KeyScriptAction& action : actions)
        if (action.kind == KeyScriptAction::Kind::KEY)
            host.queue_key(action.key.code, action.key.shift_state);
    HostFileSystem files{calls, block_bytes};
    // TEXT sends what the program prints to host.output, which is read back below.
    Machine machine{host, files, ConsoleKind::TEXT};
    const auto state = std::make_unique<Courseutil>();
    end.status = run_program(machine, [&] { return run_courseutil(machine, *state); });
    end.shown = after_scan(host.output);
    return end;
}

ChildUtilityEnd run_utility_in_child(std::string_view keys, const ChildSetup& setup)
{
    ChildUtilityEnd end;
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) {
        end.shown = "pipe: " + error_text();
        return end;
    }
    const std::string script(keys);
    // The child's memory is its own, so its text must come back through the pipe. The parent reads
    // only after the child has ended, so that text has to fit in the pipe's buffer; more would
    // block the child's write.
    const testing::ChildEnd child = testing::run_in_child([&] {
        ::close(pipe_ends[0]);
        ::alarm(setup.alarm_seconds);
        // Set in the child, so the test's own TMPDIR stays as it was.
        if (!setup.staging_directory.empty())
            ::setenv("TMPDIR", setup.staging_directory.c_str(), 1);
        // The groups go first and the user last: once setuid has given up root, the other two
        // calls would be refused.
        if (setup.as_other_user &&
            (::setgroups(0, nullptr) != 0 || ::setgid(OTHER_GROUP) != 0 || ::setuid(OTHER_USER) != 0))
            return SWITCH_USER_FAILED;
        testing::ScriptedFileCalls calls;
        calls.kill_at = setup.kill_at;
        calls.tear_write = setup.tear_write;
        const UtilityEnd run = run_utility(script, calls, setup.block_bytes);
        // Nothing is sent until the run has ended, so a killed run comes back with empty text.
        const char* text = run.shown.data();
        std::size_t left = run.shown.size();
        while (left > 0) {
            // write may take only part of the text, so the loop goes on from where it stopped; an
            // error drops the rest.
            const ssize_t written = ::write(pipe_ends[1], text, left);
            if (written <= 0)
                break;
            text += written;
            left -= static_cast<std::size_t>(written);
        }
        return run.status;
    });
    ::close(pipe_ends[1]);
    char buffer[4096];
    for (;;) {
        // A read of 0 means that no write end is open any more, which is why the parent closes its
        // own before this loop.
        const ssize_t got = ::read(pipe_ends[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        end.shown.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipe_ends[0]);
    end.killed = child.killed;
    end.status = child.status;
    // For a killed child status is a signal number, so it is compared with the special status only
    // when the child exited.
    end.could_not_switch_user = !child.killed && child.status == SWITCH_USER_FAILED;
    return end;
}

bool is_hidden_temporary(const std::string& name)
{
    // Two characters at least, so that a single "." or "~" does not count; ".OUT~" does, "OUT~"
    // does not.
    return name.size() >= 2 && name.front() == '.' && name.back() == '~';
}

Names describe_folder(const ContentNames& contents, const Names& ignored)
{
    Names lines;
    for (const std::string& name : testing::ScratchDirectory::list()) {
        bool skip = false;
        // Names are left out on an exact match only. The lines keep the order of the listing,
        // which callers compare as it is.
        for (const std::string& left_out : ignored)
            skip = skip || name == left_out;
        if (!skip)
            lines.push_back(describe_entry(name, contents));
    }
    return lines;
}

void expect_whole_after_every_kill(const KillRuns& runs)
{
    constexpr long MOST_CALLS = 1000; // far more than these cases make
    bool saw_temporary = false;
    bool staged_beside = false;
    long kills = 0;
    // If a run makes five file-changing calls, passes 1 to 5 are killed and pass 6 ends by itself,
    // which leaves the loop.
    for (long kill_at = 1;; ++kill_at) {
        ASSERT_LE(kill_at, MOST_CALLS) << "the run never ended";
        SCOPED_TRACE("killed just before file-changing call " + std::to_string(kill_at));
        // One of the two holds the files of this pass and goes away at its end, so no pass sees
        // what an earlier kill left.
        std::optional<testing::ScratchDirectory> scratch;
        std::optional<testing::SmallDisk> disk;
        if (runs.disk_bytes == 0) {
            scratch.emplace();
        } else {
            disk.emplace(runs.disk_bytes);
            ASSERT_TRUE(disk->mounted()) << disk->why();
        }
        const ScenarioFolder folder = runs.set_up();
        ASSERT_EQ(folder.setup_error, "");
        // Filled after the set-up, so that free_bytes is the room left to the program with its
        // input files already in place.
        if (disk)
            disk->fill_leaving(runs.free_bytes);
        staged_beside = folder.staged_beside;
        // Taken before the run, to tell afterwards a file written in place from a new one under
        // the same name.
        std::vector<ino_t> inodes;
        for (const NamedFile& file : folder.files)
            inodes.push_back(inode_of(file.name));

        ChildSetup setup;
        setup.kill_at = kill_at;
        setup.block_bytes = runs.block_bytes;
        const ChildUtilityEnd end = run_utility_in_child(folder.keys, setup);
        // Any other signal, such as the alarm of a hung run, is not the planned kill and must not
        // count as one.
        ASSERT_TRUE(!end.killed || end.status == SIGKILL) << "the run ended by signal " << end.status;

        if (!end.killed) {
            EXPECT_EQ(end.status, 1);
            for (std::size_t i = 0; i < folder.files.size(); ++i) {
                const NamedFile& file = folder.files[i];
                // Here the run ends by itself without having to finish its work, so old content is
                // accepted too and no inode is compared.
                if (!runs.completes) {
                    expect_old_or_whole(file);
                    continue;
                }
                EXPECT_EQ(testing::ScratchDirectory::read_file(file.name), file.after) << file.name;
                // A file the run makes had no inode before, so neither check applies to it.
                if (file.identity == Identity::KEPT) {
                    EXPECT_EQ(inode_of(file.name), inodes[i]) << file.name << " is no longer the same file";
                } else if (file.identity == Identity::REPLACED) {
                    EXPECT_NE(inode_of(file.name), inodes[i]) << file.name << " was not replaced by a new file";
                }
            }
            // A run that was not killed must clean up: hidden temporaries and kept copies count as
            // failures here, though a kill may leave them.
            for (const std::string& name : testing::ScratchDirectory::list())
                EXPECT_TRUE(is_named_file(folder, name) || name == FILLER) << "left after the run: " << name;
            break;
        }
        ++kills;
        for (const NamedFile& file : folder.files)
            expect_old_or_whole(file);
        for (const std::string& name : testing::ScratchDirectory::list()) {
            // Kept copies are passed over before the temporary check, so they do not count as a
            // sign of staging either.
            if (is_named_file(folder, name) || name == FILLER || testing::is_kept_copy_name(name))
                continue;
            EXPECT_TRUE(is_hidden_temporary(name)) << "left by the kill: " << name;
            // An Add's note of the old length is not staged content.
            saw_temporary = saw_temporary || (is_hidden_temporary(name) && !name.ends_with(".add~"));
        }
        if (::testing::Test::HasFailure())
            return; // the first kill that tears a file is enough to see
    }
    // Without a single kill the loop would have shown only that an undisturbed run works.
    EXPECT_GT(kills, 0);
    // Checked both ways: a scenario that stages beside the file must show a temporary in some
    // pass, and one that does not must never show any.
    EXPECT_EQ(saw_temporary, staged_beside) << (saw_temporary ? "bytes added in place were staged in a temporary file"
                                                              : "no kill found the new content staged beside its name");
}

std::string error_text()
{
    // Reads errno as it stands, so call it before anything else that can change errno.
    return std::strerror(errno);
}

} // namespace tarvell::courseutil_testing

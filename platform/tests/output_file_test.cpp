// The host's outputs: which route each kind of name takes, what a commit
// and a discard leave on disk, and that every failing call leaves the old
// file as it was.

#include "platform/files/host_file_system.hpp"
#include "platform/testing/child_run.hpp"
#include "platform/testing/joined_bytes.hpp"
#include "platform/testing/scratch_directory.hpp"
#include "platform/testing/scripted_file_calls.hpp"
#include "platform/testing/small_disk.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tarvell {
namespace {

using testing::Bytes;
using testing::FileCall;
using testing::joined;
using testing::ScratchDirectory;
using testing::ScriptedFileCalls;
using testing::SmallDisk;

// With the fixture's block size of 602, OLD is one block and NEW is two, so a test can let the
// first write through and fail the second. The different lengths and fill bytes make leftovers of
// one content in the other visible.
const Bytes OLD = Bytes(602, 0x11);
const Bytes NEW = Bytes(1204, 0x22);

// lstat describes a symlink itself rather than its target. If the call fails, the zeroed structure
// is returned, so mode and inode read as 0.
struct stat status_of(const char* name)
{
    struct stat info {};
    ::lstat(name, &info);
    return info;
}

// The expected lists are written in sorted order. Comparing whole listings also catches temporary
// files left behind, whatever their names.
std::vector<std::string> listing()
{
    return ScratchDirectory::list();
}

class OutputFileTest : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    ScriptedFileCalls calls;
    // Takes calls declared above it, so a failure set up later through fail() reaches this
    // object's file operations.
    HostFileSystem files{calls, 602};

    // Writes bytes as the whole new content of name; the close's result.
    std::int16_t replace(const char* name, const Bytes& bytes, OpenMode mode = OpenMode::REPLACE)
    {
        const FileHandle file = files.open(name, mode);
        // -1 sets a refused open apart from a write or close that failed, which gives 0.
        if (file == NO_FILE)
            return -1;
        // A failed write must end in discard rather than close, so that the partial content is
        // given up. After a failed close no discard follows: close has then already cleaned up.
        if (!files.write_block(file, bytes.data(), static_cast<std::int32_t>(bytes.size()))) {
            files.discard(file);
            return 0;
        }
        return files.close(file);
    }

    // Makes calls of one kind fail with the given errno. The first `after` calls of that kind
    // still succeed, so 1 fails the second one, and `times` limits how many fail. Tests clear
    // calls.failing before they check the disk.
    void fail(FileCall call, int error, int after = 0, int times = -1)
    {
        calls.failing = true;
        calls.fail_call = call;
        calls.fail_errno = error;
        calls.fail_after = after;
        calls.fail_times = times;
    }
};

TEST_F(OutputFileTest, NothingShowsUnderTheNameBeforeTheClose)
{
    ScratchDirectory::write_file("old.dat", OLD);
    // Both outputs stay open together, one over an existing name and one for a new name, so
    // neither may depend on being the only one.
    const FileHandle replaced = files.open("old.dat", OpenMode::REPLACE);
    const FileHandle created = files.open("new.dat", OpenMode::REPLACE);
    ASSERT_NE(replaced, NO_FILE);
    ASSERT_NE(created, NO_FILE);
    ASSERT_EQ(files.write_block(replaced, NEW.data(), 1204), 1);
    ASSERT_EQ(files.write_block(created, NEW.data(), 1204), 1);
    EXPECT_EQ(ScratchDirectory::read_file("old.dat"), OLD);
    EXPECT_FALSE(ScratchDirectory::exists("new.dat"));
    EXPECT_EQ(files.close(replaced), 1);
    EXPECT_EQ(files.close(created), 1);
    EXPECT_EQ(ScratchDirectory::read_file("old.dat"), NEW);
    EXPECT_EQ(ScratchDirectory::read_file("new.dat"), NEW);
    // No temporary file remains beside the two results.
    EXPECT_EQ(listing(), (std::vector<std::string>{"new.dat", "old.dat"}));
}

TEST_F(OutputFileTest, ANewFileHasTheModeTheUmaskGives)
{
    // The umask belongs to the whole process, so it is put back right after the write to keep
    // later tests unaffected.
    const mode_t mask = ::umask(027);
    EXPECT_EQ(replace("new.dat", NEW), 1);
    ::umask(mask);
    // A mode of 0666 less the umask 027 is 0640. The mask 07777 removes the file type bits from
    // st_mode.
    EXPECT_EQ(status_of("new.dat").st_mode & 07777, 0640u);
}

// What is replaced keeps what the user gave it, by every route.
TEST_F(OutputFileTest, AReplacedFileKeepsItsModeAndOwner)
{
    struct Case {
        const char* what;
        bool hard_linked;
        OpenMode mode;
    };
    const Case cases[] = {
        {"renamed over", false, OpenMode::REPLACE},
        {"written in place", true, OpenMode::REPLACE},
        {"appended to", false, OpenMode::APPEND},
    };
    for (const Case& c : cases) {
        ScratchDirectory::write_file("f.dat", OLD);
        ASSERT_EQ(::chmod("f.dat", 0600), 0);
        // A second name forces the in-place route: a rename would move only "f.dat" to the new
        // content and leave "other.dat" with the old.
        if (c.hard_linked) {
            ASSERT_EQ(::link("f.dat", "other.dat"), 0);
        }
        const bool root = ::geteuid() == 0;
        // Only root may give a file away, so the owner is changed and checked only then. The mode
        // is checked for everyone.
        if (root) {
            ASSERT_EQ(::chown("f.dat", 65534, 65534), 0);
        }
        const ino_t inode = status_of("f.dat").st_ino;

        EXPECT_EQ(replace("f.dat", NEW, c.mode), 1) << c.what;
        const struct stat after = status_of("f.dat");
        EXPECT_EQ(after.st_mode & 07777, 0600u) << c.what;
        if (root) {
            EXPECT_EQ(after.st_uid, 65534u) << c.what;
            EXPECT_EQ(after.st_gid, 65534u) << c.what;
        }
        // The inode tells which route was taken. It stays the same when the file is written in
        // place or appended to, and changes when a new file is renamed over it.
        EXPECT_EQ(after.st_ino == inode, c.hard_linked || c.mode == OpenMode::APPEND) << c.what;
        EXPECT_EQ(ScratchDirectory::read_file("f.dat"), c.mode == OpenMode::APPEND ? joined({OLD, NEW}) : NEW)
            << c.what;
        if (c.hard_linked) {
            EXPECT_EQ(ScratchDirectory::read_file("other.dat"), NEW) << c.what;
        }
        // The next case may link this name again, and link fails if it exists. Removing an absent
        // name is no error.
        std::filesystem::remove("other.dat");
    }
}

TEST_F(OutputFileTest, ASymlinkIsWrittenThroughAndStaysALink)
{
    std::filesystem::create_directory("elsewhere");
    ScratchDirectory::write_file("elsewhere/target.dat", OLD);
    std::filesystem::create_symlink("elsewhere/target.dat", "link.dat");
    // The order matters for the final check: REPLACE leaves NEW, then APPEND adds NEW a second
    // time.
    for (OpenMode mode : {OpenMode::REPLACE, OpenMode::APPEND}) {
        EXPECT_EQ(replace("link.dat", NEW, mode), 1);
        EXPECT_TRUE(std::filesystem::is_symlink("link.dat"));
        // The temporary file was beside the target, and is gone.
        EXPECT_EQ(std::filesystem::directory_iterator("elsewhere")->path().filename(), "target.dat");
    }
    EXPECT_EQ(ScratchDirectory::read_file("elsewhere/target.dat"), joined({NEW, NEW}));
}

// Names that are not regular files are refused before anything is opened
// for writing, and are left exactly as they were.
TEST_F(OutputFileTest, NamesThatAreNoRegularFileAreRefusedAndLeftAlone)
{
    ASSERT_EQ(::mkfifo("fifo.dat", 0600), 0); // opening it would block
    std::filesystem::create_directory("folder.dat");
    std::filesystem::create_symlink("nowhere/target.dat", "dangling.dat");
    std::filesystem::create_symlink("loop.dat", "loop.dat");
    std::filesystem::create_symlink("/dev/full", "full.dat");
    // Binding a Unix socket creates a socket file under the given name, which is the only way to
    // get one here. The file outlives the descriptor, so its type can still be checked after the
    // close.
    const int socket_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "socket.dat");
    ASSERT_EQ(::bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Taken after the setup, so that a file created or removed by a refused call shows as a
    // difference.
    const std::vector<std::string> before = listing();

    for (const char* name : {"fifo.dat", "folder.dat", "dangling.dat", "loop.dat", "full.dat", "socket.dat",
                             "/dev/full", "/dev/null", ""}) {
        // The dangling link is the case where creating would be tempting, since its target does
        // not exist. It must be refused too, and no "nowhere" may appear.
        for (OpenMode mode : {OpenMode::REPLACE, OpenMode::APPEND, OpenMode::WORK, OpenMode::READ_WRITE})
            EXPECT_EQ(files.open(name, mode), NO_FILE) << name;
        // A source that is no regular file is not moved either, so "x.dat" never appears in the
        // listing.
        EXPECT_EQ(files.rename(name, "x.dat"), 0) << name;
    }
    EXPECT_EQ(files.remove("fifo.dat"), 0);
    EXPECT_EQ(files.remove("folder.dat"), 0);
    ::close(socket_fd);

    EXPECT_EQ(listing(), before);
    EXPECT_TRUE(S_ISFIFO(status_of("fifo.dat").st_mode));
    EXPECT_TRUE(S_ISSOCK(status_of("socket.dat").st_mode));
    EXPECT_TRUE(std::filesystem::is_symlink("dangling.dat"));
    EXPECT_FALSE(std::filesystem::exists("nowhere"));
    EXPECT_TRUE(S_ISCHR(status_of("/dev/full").st_mode));
    EXPECT_EQ(calls.calls_made, 0); // nothing on disk was changed
}

// WORK is stricter than REPLACE, which follows a symlink and writes into a hard-linked file. Here
// both kinds are refused, because writing the work file would change the file it is linked to.
TEST_F(OutputFileTest, AWorkFileIsNeverALinkOfAnyKind)
{
    std::filesystem::create_directory("elsewhere");
    ScratchDirectory::write_file("elsewhere/target.bin", OLD);
    std::filesystem::create_symlink("elsewhere/target.bin", "$$$.$$$");
    EXPECT_EQ(files.open("$$$.$$$", OpenMode::WORK), NO_FILE);
    // This removes the link and not its target, which the hard link below needs.
    std::filesystem::remove("$$$.$$$");
    ASSERT_EQ(::link("elsewhere/target.bin", "$$$.$$$"), 0);
    EXPECT_EQ(files.open("$$$.$$$", OpenMode::WORK), NO_FILE);
    EXPECT_EQ(ScratchDirectory::read_file("elsewhere/target.bin"), OLD);

    // A plain file left there by an earlier run is replaced.
    std::filesystem::remove("$$$.$$$");
    ScratchDirectory::write_file("$$$.$$$", OLD);
    EXPECT_EQ(replace("$$$.$$$", NEW, OpenMode::WORK), 1);
    EXPECT_EQ(ScratchDirectory::read_file("$$$.$$$"), NEW);
}

// Two hard-linked names would normally mean writing in place, but that would change the bytes
// under the open reader. The open READ handle makes the output a new file instead, which separates
// the names: "piece.dat" gets NEW and "source.dat" keeps OLD.
TEST_F(OutputFileTest, AFileBeingReadIsReplacedByANewFileNeverWrittenOver)
{
    ScratchDirectory::write_file("source.dat", OLD);
    ASSERT_EQ(::link("source.dat", "piece.dat"), 0);
    const FileHandle source = files.open("source.dat", OpenMode::READ);
    EXPECT_EQ(replace("piece.dat", NEW), 1);
    // The open source still reads its old bytes to the end.
    Bytes read(602);
    EXPECT_EQ(files.read_block(source, read.data(), 602), 602);
    EXPECT_EQ(read, OLD);
    files.close(source);
    EXPECT_EQ(ScratchDirectory::read_file("piece.dat"), NEW);
    EXPECT_EQ(ScratchDirectory::read_file("source.dat"), OLD);
}

TEST_F(OutputFileTest, DiscardLeavesEveryNameAsItWas)
{
    ScratchDirectory::write_file("old.dat", OLD);
    ScratchDirectory::write_file("linked.dat", OLD);
    ASSERT_EQ(::link("linked.dat", "other.dat"), 0);
    // The three names cover the routes: renamed over, written in place, and newly created. A
    // discard that left something behind would also disturb the APPEND round that follows REPLACE.
    for (const char* name : {"old.dat", "linked.dat", "new.dat"}) {
        for (OpenMode mode : {OpenMode::REPLACE, OpenMode::APPEND}) {
            const FileHandle file = files.open(name, mode);
            ASSERT_NE(file, NO_FILE) << name;
            // The 1204 bytes fill two blocks, so output may already have gone to disk before the
            // discard has to undo it.
            ASSERT_EQ(files.write_block(file, NEW.data(), 1204), 1);
            files.discard(file);
        }
    }
    EXPECT_EQ(ScratchDirectory::read_file("old.dat"), OLD);
    EXPECT_EQ(ScratchDirectory::read_file("linked.dat"), OLD);
    EXPECT_EQ(listing(), (std::vector<std::string>{"linked.dat", "old.dat", "other.dat"}));
}

// Every call the writing makes can fail; the old file always survives it,
// and nothing the output made stays behind.
TEST_F(OutputFileTest, AFailedCallLeavesTheOldFileAndNoTemporary)
{
    struct Case {
        const char* what;
        FileCall call;
        int error;
        int after;
        bool hard_linked; // the in-place route
    };
    // The fault is placed at successive steps of each route. The in-place cases fail while the new
    // content is still being staged or room is being reserved, before the old bytes are
    // overwritten.
    const Case cases[] = {
        {"create", FileCall::CREATE, ENOSPC, 0, false},
        {"first write", FileCall::WRITE, ENOSPC, 0, false},
        {"second write", FileCall::WRITE, EIO, 1, false},
        {"mode", FileCall::FCHMOD, EPERM, 0, false},
        {"data sync", FileCall::FSYNC, EIO, 0, false},
        {"rename", FileCall::RENAME, EXDEV, 0, false},
        {"in place: staging write", FileCall::WRITE, ENOSPC, 1, true},
        {"in place: room", FileCall::RESERVE, ENOSPC, 0, true},
    };
    for (const Case& c : cases) {
        ScratchDirectory::write_file("f.dat", OLD);
        if (c.hard_linked) {
            ASSERT_EQ(::link("f.dat", "g.dat"), 0);
        }
        fail(c.call, c.error, c.after);
        // A failure may come out as -1 from the open or as 0 from the write or close, depending on
        // the step, and either is accepted.
        EXPECT_LE(replace("f.dat", NEW), 0) << c.what;
        calls.failing = false;
        EXPECT_EQ(ScratchDirectory::read_file("f.dat"), OLD) << c.what;
        // Only "f.dat", and "g.dat" where it was linked, may be left.
        EXPECT_EQ(listing().size(), c.hard_linked ? 2u : 1u) << c.what;
        std::filesystem::remove("g.dat");
    }
}

TEST_F(OutputFileTest, AFailedAppendIsCutBackToTheOldLength)
{
    ScratchDirectory::write_file("f.dat", OLD);
    // The first block goes through and makes the file 1204 bytes long. The second fails, so
    // discard has to cut it back to 602.
    fail(FileCall::WRITE, ENOSPC, 1); // the second record's block
    const FileHandle file = files.open("f.dat", OpenMode::APPEND);
    ASSERT_NE(file, NO_FILE);
    EXPECT_EQ(files.write_block(file, NEW.data(), 1204), 0);
    files.discard(file);
    EXPECT_EQ(ScratchDirectory::read_file("f.dat"), OLD);

    // This replaces the write fault, so both blocks are now written and only the sync fails. close
    // itself must then restore the old length, as replace does not discard after it.
    fail(FileCall::FSYNC, EIO);
    EXPECT_EQ(replace("f.dat", NEW, OpenMode::APPEND), 0);
    EXPECT_EQ(ScratchDirectory::read_file("f.dat"), OLD);
}

// Where the new file could not have the old one's owner, or no file can be
// made beside it, the content goes over the old file in place.
TEST_F(OutputFileTest, WhereARenameWouldLoseSomethingTheFileIsWrittenInPlace)
{
    struct Case {
        const char* what;
        FileCall call;
        int error;
    };
    // The errno decides: EACCES on create leads to writing in place, while ENOSPC on create, in
    // the test of failed calls, ends the output.
    const Case cases[] = {
        {"no file can be made in the folder", FileCall::CREATE, EACCES},
        {"the owner cannot be given", FileCall::FCHOWN, EPERM},
    };
    for (const Case& c : cases) {
        ScratchDirectory::write_file("f.dat", OLD);
        // The file must belong to someone else for its owner to need passing on. Without root the
        // chown fails and the case is skipped.
        if (c.call == FileCall::FCHOWN && ::chown("f.dat", ::geteuid() + 1, ::getegid()) != 0)
            continue; // only root can give a file to someone else
        const ino_t inode = status_of("f.dat").st_ino;
        // Just one call fails, so that the in-place route can still make the calls it needs.
        fail(c.call, c.error, 0, 1);
        EXPECT_EQ(replace("f.dat", NEW), 1) << c.what;
        calls.failing = false;
        // The same inode shows that the old file was written and not replaced.
        EXPECT_EQ(status_of("f.dat").st_ino, inode) << c.what;
        EXPECT_EQ(ScratchDirectory::read_file("f.dat"), NEW) << c.what;
        EXPECT_EQ(listing(), std::vector<std::string>{"f.dat"}) << c.what;
    }
}

TEST_F(OutputFileTest, InPlaceAShorterContentCutsTheFile)
{
    ScratchDirectory::write_file("f.dat", NEW);
    ASSERT_EQ(::link("f.dat", "g.dat"), 0);
    // 602 bytes go over 1204. Without the cut, the last 602 bytes of the old content would remain.
    // Reading by the other name shows that both still share one file.
    EXPECT_EQ(replace("f.dat", OLD), 1);
    EXPECT_EQ(ScratchDirectory::read_file("g.dat"), OLD);
}

TEST_F(OutputFileTest, AFileTheUserMayNotWriteIsNotReplaced)
{
    // Root may write any file, so the check runs as an ordinary user.
    ScratchDirectory::write_file("f.dat", OLD);
    ASSERT_EQ(::chmod("f.dat", 0444), 0);
    // Renaming needs write permission on the directory, not on the file, so the ordinary user is
    // given it here.
    std::filesystem::permissions(scratch.path(), std::filesystem::perms::all);
    // Giving up root can't be undone, so it happens in a child process and the test itself keeps
    // its rights.
    const testing::ChildEnd end = testing::run_in_child([] {
        // The group has to go first, because after setuid the process may no longer change it.
        // Status 2 means the rights could not be dropped, 1 that a check failed.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            return 2;
        HostFileSystem own;
        // Both opens are refused because of the file's mode 0444, yet the move to a free name
        // works, since it changes only the directory.
        return (own.open("f.dat", OpenMode::REPLACE) == NO_FILE && own.open("f.dat", OpenMode::APPEND) == NO_FILE &&
                own.rename("f.dat", "g.dat") == 1)
                   ? 0
                   : 1;
    });
    EXPECT_FALSE(end.killed);
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(ScratchDirectory::read_file("g.dat"), OLD);
}

// rename puts a finished file in place as an output would.
TEST_F(OutputFileTest, RenameKeepsTheOldFilesModeOwnerAndLinks)
{
    ScratchDirectory::write_file("old.dat", OLD);
    ASSERT_EQ(::chmod("old.dat", 0600), 0);
    ScratchDirectory::write_file("work.bin", NEW);
    // The moved file takes over the mode 0600 of the file it replaces, not the one it was created
    // with.
    EXPECT_EQ(files.rename("work.bin", "old.dat"), 1);
    EXPECT_EQ(ScratchDirectory::read_file("old.dat"), NEW);
    EXPECT_EQ(status_of("old.dat").st_mode & 07777, 0600u);
    EXPECT_FALSE(ScratchDirectory::exists("work.bin"));

    // Through a symlink, and into a hard-linked file.
    std::filesystem::create_symlink("old.dat", "link.dat");
    // Now "old.dat" has two names, so moving onto it through the symlink must put the content into
    // the existing file. "other.dat" shows whether that happened.
    ASSERT_EQ(::link("old.dat", "other.dat"), 0);
    ScratchDirectory::write_file("work.bin", OLD);
    EXPECT_EQ(files.rename("work.bin", "link.dat"), 1);
    EXPECT_TRUE(std::filesystem::is_symlink("link.dat"));
    EXPECT_EQ(ScratchDirectory::read_file("other.dat"), OLD);
    EXPECT_EQ(listing(), (std::vector<std::string>{"link.dat", "old.dat", "other.dat"}));

    // A work file that is a symlink is not moved.
    std::filesystem::create_symlink("other.dat", "work.bin");
    // The source is judged as it stands, without following the link, so the call gives 0 although
    // the link leads to a regular file.
    EXPECT_EQ(files.rename("work.bin", "old.dat"), 0);
}

// The id of a process that has ended.
long ended_process_id()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return static_cast<long>(child);
}

// Hidden files of killed runs: removed when the same name is next written
// once their process is gone (or they are more than a day old); those of a
// process that runs, and those of other names, are left alone.
TEST_F(OutputFileTest, LeftOversOfEndedRunsGoWhenTheNameIsNextWritten)
{
    const std::string dead = std::to_string(ended_process_id());
    const std::string live = std::to_string(static_cast<long>(::getppid()));
    ScratchDirectory::write_file("f.dat", OLD);
    const std::vector<std::string> left = {".f.dat." + dead + "-0~", ".f.dat." + dead + "-3~", ".f.dat." + live + "-0~",
                                           ".f.dat." + live + "-1~", ".g.dat." + dead + "-0~", ".f.dat.x-0~"};
    for (const std::string& name : left)
        ScratchDirectory::write_file(name, NEW);
    // A day and more old: its id may belong to another process by now.
    const struct timespec two_days_ago[2] = {{::time(nullptr) - 2 * 24 * 3600, 0},
                                             {::time(nullptr) - 2 * 24 * 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (".f.dat." + live + "-1~").c_str(), two_days_ago, 0), 0);

    EXPECT_EQ(replace("f.dat", NEW), 1);
    EXPECT_EQ(ScratchDirectory::read_file("f.dat"), NEW);
    std::vector<std::string> expected = {".f.dat." + live + "-0~", ".f.dat.x-0~", ".g.dat." + dead + "-0~", "f.dat"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listing(), expected);
}

// An Add killed in the middle of a write may leave part of a record past
// whole ones; its note of the old length lets the next writer cut exactly
// that part, and no byte of a file whose length was never a whole number
// of records.
TEST_F(OutputFileTest, AKilledAddsPartRecordIsCutByTheNextWriter)
{
    struct Case {
        const char* what;
        std::size_t old_bytes; // before the killed Add
        std::size_t added;     // what it left
        std::int32_t cut;      // what the next writer cuts
    };
    const Case cases[] = {
        {"part of the first record", 602, 100, 100},
        {"two records and a part", 602, 2 * 602 + 17, 17},
        {"whole records only", 1204, 602, 0},
        {"nothing yet", 602, 0, 0},
        {"an old length that was no whole number of records", 650, 602 + 5, 5},
    };
    const std::string dead = std::to_string(ended_process_id());
    for (const Case& c : cases) {
        ScratchDirectory scratch_of_case;
        ScratchDirectory::write_file("f.dat", Bytes(c.old_bytes + c.added, 0x33));
        const struct stat info = status_of("f.dat");
        const std::string note =
            std::to_string(info.st_dev) + " " + std::to_string(info.st_ino) + " " + std::to_string(c.old_bytes) + "\n";
        ScratchDirectory::write_file(".f.dat." + dead + "-0.add~", Bytes(note.begin(), note.end()));
        EXPECT_EQ(files.cut_part_record("f.dat"), c.cut) << c.what;
        EXPECT_EQ(ScratchDirectory::read_file("f.dat").size(), c.old_bytes + c.added - static_cast<std::size_t>(c.cut))
            << c.what;
        EXPECT_EQ(listing(), std::vector<std::string>{"f.dat"}) << c.what;
        EXPECT_EQ(files.cut_part_record("f.dat"), 0) << c.what;
    }
    // The note of another file (it was replaced since) cuts nothing.
    ScratchDirectory scratch_of_case;
    ScratchDirectory::write_file("f.dat", Bytes(700, 0x33));
    ScratchDirectory::write_file(".f.dat." + dead + "-0.add~", Bytes{'1', ' ', '2', ' ', '6', '0', '2', '\n'});
    EXPECT_EQ(files.cut_part_record("f.dat"), 0);
    EXPECT_EQ(ScratchDirectory::read_file("f.dat").size(), 700u);
}

// Many new files and replacements written as one batch: each takes its
// name whole (a new one at its close, a replacing one at the end), after
// one flush of the disk; nothing else is left.
TEST_F(OutputFileTest, ABatchPutsEveryFileInPlaceAndLeavesNothingElse)
{
    ScratchDirectory::write_file("b.dat", OLD);
    files.begin_batch();
    EXPECT_EQ(replace("a.dat", NEW), 1);
    EXPECT_EQ(ScratchDirectory::read_file("a.dat"), NEW);
    EXPECT_EQ(replace("b.dat", NEW), 1);
    EXPECT_EQ(ScratchDirectory::read_file("b.dat"), OLD); // until the end
    EXPECT_EQ(files.end_batch(), 1);
    EXPECT_EQ(ScratchDirectory::read_file("b.dat"), NEW);
    EXPECT_EQ(listing(), (std::vector<std::string>{"a.dat", "b.dat"}));
    // A failed flush puts no replacement in place.
    ScratchDirectory::write_file("b.dat", OLD);
    files.begin_batch();
    EXPECT_EQ(replace("b.dat", NEW), 1);
    fail(FileCall::SYNC_FILE_SYSTEM, EIO);
    EXPECT_EQ(files.end_batch(), 0);
    EXPECT_EQ(ScratchDirectory::read_file("b.dat"), OLD);
    EXPECT_EQ(listing(), (std::vector<std::string>{"a.dat", "b.dat"}));
}

// The real calls, made ahead by the batch's helper too, whose new unnamed
// files run out after a number of them (EMFILE).
class UnnamedFilesRunOut : public FileCalls {
public:
    explicit UnnamedFilesRunOut(int left) : left_(left) {}
    int create_unnamed(const char* directory, mode_t mode) override
    {
        if (left_.fetch_sub(1) <= 0) {
            errno = EMFILE;
            return -1;
        }
        return FileCalls::create_unnamed(directory, mode);
    }

private:
    std::atomic<int> left_;
};

int open_descriptors()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// A batch's new files made ahead by a helper thread: every output takes
// one in turn, and where the helper can make no more, the outputs go on
// through hidden files of their own, renamed at the end. Each is whole
// under its name then; no descriptor and no other file is left, nor one of
// the files made ahead and not taken.
TEST(OutputFileAhead, EveryNewFileOfABatchIsWholeAndNothingIsLeft)
{
    for (const int unnamed_files : {1000, 40, 0}) {
        SCOPED_TRACE(std::to_string(unnamed_files) + " unnamed files to be had");
        ScratchDirectory scratch;
        const int descriptors_before = open_descriptors();
        UnnamedFilesRunOut calls(unnamed_files);
        {
            HostFileSystem files{calls, 602};
            files.begin_batch();
            for (int i = 0; i < 100; ++i) {
                const std::string name = "piece" + std::to_string(i) + ".dat";
                const Bytes content(602, static_cast<std::uint8_t>(i));
                const FileHandle file = files.open(name.c_str(), OpenMode::REPLACE);
                ASSERT_NE(file, NO_FILE) << name;
                ASSERT_EQ(files.write_block(file, content.data(), 602), 1);
                ASSERT_EQ(files.close(file), 1) << name;
            }
            EXPECT_EQ(files.end_batch(), 1);
            EXPECT_EQ(open_descriptors(), descriptors_before);
        }
        EXPECT_EQ(listing().size(), 100u);
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ(ScratchDirectory::read_file("piece" + std::to_string(i) + ".dat"),
                      Bytes(602, static_cast<std::uint8_t>(i)))
                << i;
    }
}

TEST(OutputFileDisk, RenameAcrossFileSystemsCopiesBesideTheOldFile)
{
    // A plain rename can't cross file systems, so the content has to be copied to the disk that
    // holds the old file and the source removed afterwards.
    SmallDisk disk(64 * 1024);
    TARVELL_REQUIRE_SMALL_DISK(disk);
    ScriptedFileCalls calls;
    HostFileSystem files{calls};
    ScratchDirectory scratch; // on another file system than the disk
    const std::string old_name = disk.path() + "/old.dat";
    ScratchDirectory::write_file(old_name, OLD);
    // 0604 is a mode that a usual umask would not give a new file, so finding it afterwards shows
    // that it was carried over.
    ASSERT_EQ(::chmod(old_name.c_str(), 0604), 0);
    ScratchDirectory::write_file("work.bin", NEW);
    EXPECT_EQ(files.rename("work.bin", old_name.c_str()), 1);
    EXPECT_EQ(ScratchDirectory::read_file(old_name), NEW);
    EXPECT_EQ(status_of(old_name.c_str()).st_mode & 07777, 0604u);
    EXPECT_FALSE(ScratchDirectory::exists("work.bin"));
}

TEST(OutputFileDisk, AFullDiskLeavesTheOldFileByEveryRoute)
{
    SmallDisk disk(128 * 1024);
    TARVELL_REQUIRE_SMALL_DISK(disk);
    HostFileSystem files;
    // 60 KB can't fit into the 16 KB left free below, so each output must fail, whichever route it
    // takes.
    const Bytes big(60 * 1024, 0x33);
    ScratchDirectory::write_file("f.dat", OLD);
    ScratchDirectory::write_file("linked.dat", OLD);
    ASSERT_EQ(::link("linked.dat", "other.dat"), 0);
    disk.fill_leaving(16 * 1024);
    for (const char* name : {"f.dat", "linked.dat", "new.dat"}) {
        for (OpenMode mode : {OpenMode::REPLACE, OpenMode::APPEND}) {
            const FileHandle file = files.open(name, mode);
            ASSERT_NE(file, NO_FILE) << name;
            const std::int16_t written = files.write_block(file, big.data(), static_cast<std::int32_t>(big.size()));
            // The disk may run full during write_block or only at close. A failed write still
            // needs the discard, while a failed close ends the output by itself.
            if (written) {
                EXPECT_EQ(files.close(file), 0) << name;
            } else
                files.discard(file);
        }
    }
    EXPECT_EQ(ScratchDirectory::read_file("f.dat"), OLD);
    EXPECT_EQ(ScratchDirectory::read_file("linked.dat"), OLD);
    // The filler is the only addition. A temporary left by one of the six attempts would show here
    // and take room from the next.
    EXPECT_EQ(listing(), (std::vector<std::string>{".filler", "f.dat", "linked.dat", "other.dat"}));
}

// Buffered reads and writes give the bytes in order at any block size.
TEST(HostFileBlocks, BytesAndBlocksMixAtAnyBlockSize)
{
    ScratchDirectory scratch;
    Bytes content(1000);
    // The multiplier is odd, so 256 successive bytes all differ, and a byte lost, doubled or out
    // of place shows up in the comparison.
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<std::uint8_t>(i * 7);
    ScratchDirectory::write_file("f.bin", content);
    // The sizes run from one byte, through blocks that do not divide the 1000 bytes evenly, to one
    // larger than the whole file.
    for (std::int32_t block : {1, 7, 602, 4096}) {
        HostFileSystem files{host_file_calls(), block};
        const FileHandle file = files.open("f.bin", OpenMode::READ);
        Bytes read;
        std::uint8_t chunk[300];
        read.push_back(static_cast<std::uint8_t>(files.read_byte(file)));
        // The first byte is put back and so must be read again. It is also dropped from the
        // collected bytes, or it would be counted twice.
        ASSERT_EQ(files.unread_byte(file, read.back()), 1);
        read.pop_back();
        while (true) {
            const std::int16_t byte = files.read_byte(file);
            // The end is tested on the 16-bit value before narrowing, as each of the 256 byte
            // values can occur in the content.
            if (byte == READ_END)
                break;
            read.push_back(static_cast<std::uint8_t>(byte));
            // The request grows with what has been read, so block reads start and end at changing
            // places within the buffer. The largest is 1 + 299 = 300, the size of chunk.
            const std::int32_t got = files.read_block(file, chunk, 1 + static_cast<std::int32_t>(read.size() % 300));
            // Zero is allowed: the byte just read may have been the last.
            ASSERT_GE(got, 0);
            read.insert(read.end(), chunk, chunk + got);
        }
        files.close(file);
        EXPECT_EQ(read, content) << block;

        // Reading then writing in a read/write file writes where reading
        // stopped, not where the read-ahead ended.
        const FileHandle both = files.open("f.bin", OpenMode::READ_WRITE);
        ASSERT_EQ(files.read_block(both, chunk, 10), 10);
        // Ten bytes were read, so bytes 0 to 4 are written at offsets 10 to 14. With a 602-byte
        // block the read-ahead may have gone far beyond that.
        ASSERT_EQ(files.write_block(both, chunk, 5), 1);
        EXPECT_EQ(files.close(both), 1);
        Bytes expected = content;
        std::copy(content.begin(), content.begin() + 5, expected.begin() + 10);
        EXPECT_EQ(ScratchDirectory::read_file("f.bin"), expected) << block;
        // Restores the content, because the next block size reads the same file from the start.
        ScratchDirectory::write_file("f.bin", content);
    }
}

} // namespace
} // namespace tarvell

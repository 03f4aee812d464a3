// What coursegen leaves under the name the user types: the old file or
// the whole new course after a full disk or a kill at any moment, and
// whatever else the name stands for (a device, a FIFO, a link, a file of
// another owner or in a folder the user may not write) either refused
// untouched or written as that kind of file allows.

#include "coursegen/coursegen.hpp"

#include "platform/testing/file_safety.hpp"
#include "coursegen/tests/hole_checks.hpp"
#include "platform/files/host_file_system.hpp"
#include "course/tests/record_bytes.hpp"
#include "coursegen/tests/sequence_random.hpp"
#include "platform/testing/test_host.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tarvell {
namespace {

using testing::Bytes;
using testing::FileSafetyTest;
using testing::KnownContents;
using testing::Needs;
using testing::Owner;
using testing::RunAs;
using testing::ScratchDirectory;
using testing::FileCall;
using testing::ScriptedFileCalls;
using testing::entries_under;
using testing::without;

const std::string BANNER = "-- Random Course Maker for TARVELL -- (by N.Quorvelle)\n"
                           "[1] 18 holes\n[2]  9 holes\n->";
// The exit status -1 as a parent process sees it.
constexpr int FAILED = COURSEGEN_FAILED & 0xFF;

// An 18-hole course that a 9-hole one overwrites: longer than the new
// one, so that any of it left behind shows.
Bytes old_course()
{
    Bytes bytes;
    for (int i = 0; i < 18; ++i) {
        const Bytes record =
            testing::record_of(static_cast<std::uint8_t>(3 + i % 3), 1, static_cast<std::uint8_t>(i % 5));
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

const Bytes OTHER{7, 7, 7};

// Runs coursegen for a nine-hole course under name, answering the
// overwrite question with answer when it comes. The random source gives 1
// every time, so every run writes the same course.
int make_course(FileSystem& files, const std::string& name, const std::string& answer, std::string* output = nullptr)
{
    TestHost host;
    host.queue_text("2" + name + "\r" + answer);
    Machine machine(host, files, ConsoleKind::TEXT);
    SequenceRandom random({}, 1);
    const int status = run_program(machine, [&] { return run_coursegen(machine, random); });
    if (output != nullptr)
        *output = host.output;
    return status;
}

// The course every run here writes, made once in a folder of its own.
const Bytes& new_course()
{
    static const Bytes bytes = [] {
        ScratchDirectory folder;
        HostFileSystem files;
        make_course(files, "C.DAT", "");
        return ScratchDirectory::read_file("C.DAT");
    }();
    return bytes;
}

KnownContents known()
{
    return {{"old", old_course()}, {"new", new_course()}, {"other", OTHER}};
}

std::string asked(const std::string& name)
{
    return "\n" + name + " already exists. Overwrite?(y/n)";
}

// The checks below tell the old file from the new course by their bytes:
// an empty or cut "new" course would pass a torn file as whole.
TEST(CourseWrittenByTheseTests, IsAWholeNineHoleCourse)
{
    expect_course(new_course(), 9);
}

// ---------------------------------------------------------------------
// A name that is not a plain file of ours.

struct OddName {
    const char* test_name;
    Needs needs;
    void (*make)(); // lays out what the name stands for, in the current directory
    const char* typed;
    const char* answer; // to the overwrite question, when it comes
    std::string shown;  // after the name and its line end
    int status;
    std::vector<std::string> after; // every entry of the current directory
};

void PrintTo(const OddName& c, std::ostream* os)
{
    *os << c.test_name;
}

class OddCourseName : public FileSafetyTest, public ::testing::WithParamInterface<OddName> {};

TEST_P(OddCourseName, IsRefusedUntouchedOrWrittenAsItsKindAllows)
{
    const OddName& c = GetParam();
    TARVELL_REQUIRE_FOR(c.needs);
    c.make();
    const RunAs who = c.needs == Needs::NOBODY ? RunAs::NOBODY : RunAs::ME;
    const testing::CapturedRun run = testing::run_captured(who, staging.path(), [&](std::string& output) {
        HostFileSystem files;
        return make_course(files, c.typed, c.answer, &output);
    });
    ASSERT_FALSE(run.end.killed) << "signal " << run.end.status << " (14: the run hung)";
    EXPECT_EQ(run.output, BANNER + "2\nFilename:" + c.typed + "\r\n" + c.shown);
    EXPECT_EQ(run.end.status, c.status);
    EXPECT_EQ(entries_under(".", known()), c.after);
    expect_nothing_staged();
}

const std::string CANNOT_OPEN = "\nC.DAT can't be opened.";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Outputs, OddCourseName,
    ::testing::Values(
        OddName{"FullDeviceThroughSymlink", Needs::NOTHING, [] { testing::put_symlink("/dev/full", "C.DAT"); },
                "C.DAT", "y", CANNOT_OPEN, FAILED, {"C.DAT: link -> /dev/full"}},
        OddName{"CharacterDevice", Needs::ROOT, [] { testing::put_full_device("C.DAT"); }, "C.DAT", "y",
                CANNOT_OPEN, FAILED, {"C.DAT: char 1,7"}},
        OddName{"Fifo", Needs::NOTHING, [] { testing::put_fifo("C.DAT"); }, "C.DAT", "y", CANNOT_OPEN, FAILED,
                {"C.DAT: fifo"}},
        OddName{"Socket", Needs::NOTHING, [] { testing::put_socket("C.DAT"); }, "C.DAT", "y", CANNOT_OPEN,
                FAILED, {"C.DAT: socket"}},
        OddName{"Directory", Needs::NOTHING,
                [] {
                    testing::put_folder("C.DAT");
                    testing::put_file("C.DAT/inside", OTHER);
                },
                "C.DAT", "y", CANNOT_OPEN, FAILED, {"C.DAT/inside: file 0644 me other", "C.DAT: dir 0755 me"}},
        OddName{"DanglingSymlink", Needs::NOTHING, [] { testing::put_symlink("gone.dat", "C.DAT"); }, "C.DAT", "y",
                CANNOT_OPEN, FAILED, {"C.DAT: link -> gone.dat"}},
        OddName{"SymlinkToACourse", Needs::NOTHING,
                [] {
                    testing::put_file("real.dat", old_course());
                    testing::put_symlink("real.dat", "C.DAT");
                },
                "C.DAT", "y", "\nC.DAT already exists. Overwrite?(y/n)\nWrite completed.", COURSEGEN_DONE,
                {"C.DAT: link -> real.dat", "real.dat: file 0644 me new"}},
        OddName{"HardLinkedCourse", Needs::NOTHING,
                [] {
                    testing::put_file("C.DAT", old_course());
                    testing::put_hard_link("C.DAT", "twin.dat");
                },
                "C.DAT", "y", "\nC.DAT already exists. Overwrite?(y/n)\nWrite completed.", COURSEGEN_DONE,
                {"C.DAT: file 0644 me links 2 new", "twin.dat: file 0644 me links 2 new"}},
        OddName{"ReadOnlyCourse", Needs::NOBODY,
                [] { testing::put_file("C.DAT", old_course(), 0444, Owner::NOBODY); }, "C.DAT", "y",
                "\nC.DAT already exists. Overwrite?(y/n)\nC.DAT can't be opened.", FAILED,
                {"C.DAT: file 0444 nobody old"}},
        OddName{"CourseInAReadOnlyFolder", Needs::NOBODY,
                [] {
                    testing::put_folder("ro", 0755, Owner::NOBODY);
                    testing::put_file("ro/C.DAT", old_course(), 0644, Owner::NOBODY);
                    testing::require(::chmod("ro", 0555) == 0, "chmod ro");
                },
                "ro/C.DAT", "y", "\nro/C.DAT already exists. Overwrite?(y/n)\nWrite completed.", COURSEGEN_DONE,
                {"ro/C.DAT: file 0644 nobody new", "ro: dir 0555 nobody"}},
        OddName{"CourseOfAnotherOwnerTheUserMayWrite", Needs::NOBODY,
                [] { testing::put_file("C.DAT", old_course(), 0666); }, "C.DAT", "y",
                "\nC.DAT already exists. Overwrite?(y/n)\nWrite completed.", COURSEGEN_DONE,
                {"C.DAT: file 0666 me new"}},
        OddName{"PrivateCourse", Needs::NOTHING, [] { testing::put_file("C.DAT", old_course(), 0600); }, "C.DAT",
                "y", "\nC.DAT already exists. Overwrite?(y/n)\nWrite completed.", COURSEGEN_DONE,
                {"C.DAT: file 0600 me new"}},
        OddName{"CourseOfAnotherOwner", Needs::ROOT,
                [] { testing::put_file("C.DAT", old_course(), 0640, Owner::NOBODY); }, "C.DAT", "y",
                "\nC.DAT already exists. Overwrite?(y/n)\nWrite completed.", COURSEGEN_DONE,
                {"C.DAT: file 0640 nobody new"}}),
    [](const ::testing::TestParamInfo<OddName>& test) { return std::string(test.param.test_name); });
// clang-format on

// ---------------------------------------------------------------------
// A disk that cannot take the course.

class CourseWrite : public FileSafetyTest {};

struct FullDisk {
    const char* test_name;
    std::size_t free_bytes; // left on the disk before the run
    void (*make)();
    std::string shown;
    std::vector<std::string> after; // every entry but the filler
};

void PrintTo(const FullDisk& c, std::ostream* os)
{
    *os << c.test_name;
}

class CourseOnAFullDisk : public FileSafetyTest, public ::testing::WithParamInterface<FullDisk> {};

TEST_P(CourseOnAFullDisk, IsNotWrittenAndLeavesWhatWasThere)
{
    const FullDisk& c = GetParam();
    testing::SmallDisk disk;
    TARVELL_REQUIRE_SMALL_DISK(disk);
    c.make();
    disk.fill_leaving(c.free_bytes);
    HostFileSystem files;
    std::string output;
    EXPECT_EQ(make_course(files, "C.DAT", "y", &output), COURSEGEN_FAILED);
    EXPECT_EQ(output, BANNER + "2\nFilename:C.DAT\r\n" + c.shown);
    EXPECT_EQ(testing::except(entries_under(".", known()), {".filler"}), c.after);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Disks, CourseOnAFullDisk,
    ::testing::Values(
        FullDisk{"NewCourseNoRoom", 0, [] {}, "\nC.DAT can't be written.", {}},
        FullDisk{"NewCourseRoomForPart", 4096, [] {}, "\nC.DAT can't be written.", {}},
        FullDisk{"OverwriteNoRoom", 0, [] { testing::put_file("C.DAT", old_course()); },
                 "\nC.DAT already exists. Overwrite?(y/n)\nC.DAT can't be written.", {"C.DAT: file 0644 me old"}},
        FullDisk{"OverwriteRoomForPart", 4096, [] { testing::put_file("C.DAT", old_course()); },
                 "\nC.DAT already exists. Overwrite?(y/n)\nC.DAT can't be written.", {"C.DAT: file 0644 me old"}},
        FullDisk{"HardLinkedOverwriteNoRoom", 0,
                 [] {
                     testing::put_file("C.DAT", old_course());
                     testing::put_hard_link("C.DAT", "twin.dat");
                 },
                 "\nC.DAT already exists. Overwrite?(y/n)\nC.DAT can't be written.",
                 {"C.DAT: file 0644 me links 2 old", "twin.dat: file 0644 me links 2 old"}}),
    [](const ::testing::TestParamInfo<FullDisk>& test) { return std::string(test.param.test_name); });
// clang-format on

TEST_F(CourseWrite, InPlaceOnAFullDiskIsNotStartedOverTheOldCourse)
{
    // A folder the user may not write: the course is staged in TMPDIR and
    // then copied over the old file, which must grow. With no room for
    // that, the old course stays whole rather than half overwritten.
    TARVELL_REQUIRE_FOR(Needs::NOBODY);
    testing::SmallDisk disk;
    TARVELL_REQUIRE_SMALL_DISK(disk);
    const Bytes small_old = testing::record_of(4, 2, 1); // one page; the new course needs two
    testing::put_folder("ro", 0755, Owner::NOBODY);
    testing::put_file("ro/C.DAT", small_old, 0644, Owner::NOBODY);
    testing::require(::chmod("ro", 0555) == 0, "chmod ro");
    disk.fill_leaving(0);
    const testing::CapturedRun run = testing::run_captured(RunAs::NOBODY, staging.path(), [&](std::string& output) {
        HostFileSystem files;
        return make_course(files, "ro/C.DAT", "y", &output);
    });
    ASSERT_FALSE(run.end.killed) << "signal " << run.end.status;
    EXPECT_EQ(run.output, BANNER + "2\nFilename:ro/C.DAT\r\n" + asked("ro/C.DAT") + "\nro/C.DAT can't be written.");
    EXPECT_EQ(run.end.status, FAILED);
    EXPECT_EQ(testing::except(entries_under(".", {{"old", small_old}}), {".filler"}),
              (std::vector<std::string>{"ro/C.DAT: file 0644 nobody old", "ro: dir 0555 nobody"}));
    expect_nothing_staged();
}

// ---------------------------------------------------------------------
// A run killed at any moment.

struct KillCase {
    const char* test_name;
    Needs needs;
    void (*make)();
    const char* typed;
    std::vector<std::string> before; // the entries before the run
    std::vector<std::string> after;  // the entries after a whole run
    // The names of a file written in place, which a kill during its final
    // copy may leave torn that one way (see torn_only_by_the_final_copy).
    std::vector<std::string> in_place = {};
};

void PrintTo(const KillCase& c, std::ostream* os)
{
    *os << c.test_name;
}

class CourseWriteKilled : public FileSafetyTest, public ::testing::WithParamInterface<KillCase> {};

TEST_P(CourseWriteKilled, LeavesTheOldFileOrTheWholeNewCourse)
{
    const KillCase& c = GetParam();
    TARVELL_REQUIRE_FOR(c.needs);
    const testing::KillSweep sweep = testing::sweep_kills(
        RunAs::ME, staging.path(),
        [&] {
            testing::empty_folder(".");
            c.make();
        },
        [&](ScriptedFileCalls& calls) {
            // Blocks of one record: a write point after every hole.
            HostFileSystem files{calls, HOLE_RECORD_SIZE};
            return make_course(files, c.typed, "y");
        },
        [&](long k) {
            EXPECT_TRUE(testing::is_one_of_or_torn_in_place(without(entries_under(".", known())), {c.before, c.after},
                                                            c.in_place, known()))
                << "killed at call " << k;
        });
    EXPECT_FALSE(sweep.end.killed);
    EXPECT_EQ(sweep.end.status, COURSEGEN_DONE);
    EXPECT_GE(sweep.kills, 9) << "a kill point for every hole written";
    EXPECT_EQ(entries_under(".", known()), c.after);
    expect_nothing_staged();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Routes, CourseWriteKilled,
    ::testing::Values(
        KillCase{"NewCourse", Needs::NOTHING, [] {}, "C.DAT", {}, {"C.DAT: file 0644 me new"}},
        KillCase{"Overwrite", Needs::NOTHING, [] { testing::put_file("C.DAT", old_course()); }, "C.DAT",
                 {"C.DAT: file 0644 me old"}, {"C.DAT: file 0644 me new"}},
        KillCase{"PrivateCourse", Needs::NOTHING, [] { testing::put_file("C.DAT", old_course(), 0600); }, "C.DAT",
                 {"C.DAT: file 0600 me old"}, {"C.DAT: file 0600 me new"}},
        KillCase{"ThroughSymlink", Needs::NOTHING,
                 [] {
                     testing::put_file("real.dat", old_course());
                     testing::put_symlink("real.dat", "C.DAT");
                 },
                 "C.DAT", {"C.DAT: link -> real.dat", "real.dat: file 0644 me old"},
                 {"C.DAT: link -> real.dat", "real.dat: file 0644 me new"}},
        KillCase{"CourseOfAnotherOwner", Needs::ROOT,
                 [] { testing::put_file("C.DAT", old_course(), 0644, Owner::NOBODY); }, "C.DAT",
                 {"C.DAT: file 0644 nobody old"}, {"C.DAT: file 0644 nobody new"}},
        // Written in place, over the old file that both names share.
        KillCase{"HardLinkedCourse", Needs::NOTHING,
                 [] {
                     testing::put_file("C.DAT", old_course());
                     testing::put_hard_link("C.DAT", "twin.dat");
                 },
                 "C.DAT", {"C.DAT: file 0644 me links 2 old", "twin.dat: file 0644 me links 2 old"},
                 {"C.DAT: file 0644 me links 2 new", "twin.dat: file 0644 me links 2 new"},
                 {"C.DAT", "twin.dat"}}),
    [](const ::testing::TestParamInfo<KillCase>& test) { return std::string(test.param.test_name); });
// clang-format on

// A hard-linked course is written in place. Every write failing in turn
// (a full disk, an I/O error; once, or from then on): the name holds the old
// course or the whole new one, or the message names the file that holds
// the whole new course (and, where the old one could not be made whole
// again, the file with the old course).
TEST(CourseInPlace, EveryFailedWriteLeavesTheOldOrTheNewCourseAndSaysWhere)
{
    long kept = 0;
    for (const int error : {ENOSPC, EIO}) {
        for (const int times : {1, -1}) {
            for (int after = 0;; ++after) {
                SCOPED_TRACE(std::to_string(error) + " at write " + std::to_string(after) + ", " +
                             std::to_string(times));
                ASSERT_LT(after, 100) << "the run never got through";
                ScratchDirectory scratch;
                ScratchDirectory::write_file("C.DAT", old_course());
                ASSERT_EQ(::link("C.DAT", "twin.dat"), 0);
                ScriptedFileCalls calls;
                calls.fail(FileCall::WRITE, after, times, error);
                HostFileSystem files{calls, HOLE_RECORD_SIZE};
                std::string output;
                const int status = make_course(files, "C.DAT", "y", &output);
                const Bytes now = ScratchDirectory::read_file("C.DAT");
                EXPECT_EQ(ScratchDirectory::read_file("twin.dat"), now);
                if (status == COURSEGEN_DONE) {
                    EXPECT_EQ(now, new_course());
                    EXPECT_EQ(ScratchDirectory::list(), (std::vector<std::string>{"C.DAT", "twin.dat"}));
                    break;
                }
                const std::string failed = "\nC.DAT can't be written.";
                const std::size_t at = output.find(failed);
                ASSERT_NE(at, std::string::npos) << output;
                const std::string rest = output.substr(at + failed.size());
                if (rest.empty()) {
                    EXPECT_EQ(now, old_course());
                    continue;
                }
                ++kept;
                EXPECT_EQ(ScratchDirectory::read_file("C-new.DAT"), new_course());
                if (rest == "\nC.DAT: not changed, new content kept in C-new.DAT") {
                    EXPECT_EQ(now, old_course());
                } else {
                    EXPECT_EQ(rest, "\nC.DAT: damaged, old content kept in C-old.DAT, new content kept in C-new.DAT");
                    EXPECT_EQ(ScratchDirectory::read_file("C-old.DAT"), old_course());
                }
            }
        }
    }
    EXPECT_GT(kept, 0) << "no failure reached the copy over the old course";
}

// A name that would hold a control character (U+009B and U+0085, which the
// bytes 9Bh and 85h of a typed name become) is refused as a name that
// cannot be opened, the byte shown escaped. (The console takes no C0
// control into a typed line.)
TEST(CourseName, WithAControlCharacterIsRefused)
{
    const std::pair<std::string, std::string> names[] = {{"a\x9B.dat", "a\\x9B.dat"}, {"a\x85.dat", "a\\x85.dat"}};
    for (const auto& [name, shown] : names) {
        ScratchDirectory scratch;
        HostFileSystem files;
        std::string output;
        EXPECT_EQ(make_course(files, name, "", &output), COURSEGEN_FAILED);
        EXPECT_TRUE(output.ends_with("\n" + shown + " can't be opened.")) << output;
        EXPECT_EQ(ScratchDirectory::list(), std::vector<std::string>{});
    }
}

} // namespace
} // namespace tarvell

// What perlomat leaves under the old file's name: the old bytes or the
// whole converted file after a full disk or a kill at any moment, with the
// old file's mode, owner, links and symlink kept; odd names refused
// untouched; and its work file "$$$.$$$" never written through a link.

#include "perlomat/perlomat.hpp"

#include "platform/testing/file_safety.hpp"
#include "platform/files/host_file_system.hpp"
#include "perlomat/tests/perlomat_fixture.hpp"
#include "platform/testing/test_host.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <string>
#include <vector>

namespace tarvell {
namespace {

using testing::Bytes;
using testing::FileCall;
using testing::FileSafetyTest;
using testing::KnownContents;
using testing::Needs;
using testing::Owner;
using testing::RunAs;
using testing::ScriptedFileCalls;
using testing::entries_under;
using testing::joined;
using testing::old_record;
using testing::record_of;
using testing::without;

const std::string OPEN_FAILED = "file can't open\n";
const std::string WRITE_ERROR = "Filewrite Error\n";
const std::string KEPT = "OLD.DAT: not changed, new content kept in $$$.$$$\n";

// An old file and what it becomes.
struct OldFile {
    Bytes old;
    Bytes converted;
};

const OldFile& three_holes()
{
    static const OldFile file{
        joined({old_record(3, 14, 4), old_record(5, 20, 0), old_record(4, 8, 2)}),
        joined({record_of(3, TERRAIN_GREEN, 4), record_of(5, TERRAIN_JUMP, 0), record_of(4, TERRAIN_POND, 2)})};
    return file;
}

// whole records, then the first part_bytes of one more (0: none).
OldFile holes(int whole, std::size_t part_bytes = 0)
{
    OldFile file;
    const Bytes old = old_record(4, 2, 5);
    const Bytes converted = record_of(4, TERRAIN_ROUGH, 5);
    for (int i = 0; i < whole; ++i) {
        file.old.insert(file.old.end(), old.begin(), old.end());
        file.converted.insert(file.converted.end(), converted.begin(), converted.end());
    }
    if (part_bytes > 0) {
        file.old = joined({file.old, testing::first_bytes(old, part_bytes)});
        file.converted = joined({file.converted, testing::first_bytes(converted, part_bytes + 1)});
    }
    return file;
}

// Larger than the 64 KiB blocks in which an output is copied over an old
// file: a copy in place takes more than one write.
const OldFile& many_holes()
{
    static const OldFile file = holes(110);
    return file;
}

const Bytes OTHER{7, 7, 7};

KnownContents known(const OldFile& file = three_holes())
{
    return {{"old", file.old}, {"new", file.converted}, {"other", OTHER}};
}

int convert(FileSystem& files, const std::string& name, std::string* output = nullptr)
{
    TestHost host;
    Machine machine(host, files, ConsoleKind::TEXT);
    const char* arguments[] = {"perlomat", name.c_str()};
    const int status = run_program(machine, [&] { return run_perlomat(machine, 2, arguments); });
    if (output != nullptr)
        *output = host.output;
    return status;
}

std::string completed(std::size_t holes)
{
    return "\n" + std::to_string(holes) + " Hole(s) Completed.";
}

// ---------------------------------------------------------------------
// Odd old names, and odd things under the work file's name.

struct OddName {
    const char* test_name;
    Needs needs;
    void (*make)(); // lays the files out in the current directory
    const char* argument;
    std::string shown;
    int status;
    std::vector<std::string> after; // every entry of the current directory
};

void PrintTo(const OddName& c, std::ostream* os)
{
    *os << c.test_name;
}

class OddConversionName : public FileSafetyTest, public ::testing::WithParamInterface<OddName> {};

TEST_P(OddConversionName, IsRefusedUntouchedOrConvertedAsItsKindAllows)
{
    const OddName& c = GetParam();
    TARVELL_REQUIRE_FOR(c.needs);
    c.make();
    const RunAs who = c.needs == Needs::NOBODY ? RunAs::NOBODY : RunAs::ME;
    const testing::CapturedRun run = testing::run_captured(who, staging.path(), [&](std::string& output) {
        HostFileSystem files;
        return convert(files, c.argument, &output);
    });
    ASSERT_FALSE(run.end.killed) << "signal " << run.end.status << " (14: the run hung)";
    EXPECT_EQ(run.output, c.shown);
    EXPECT_EQ(run.end.status, c.status);
    EXPECT_EQ(entries_under(".", known()), c.after);
    expect_nothing_staged();
}

void put_old(const char* name = "OLD.DAT", mode_t mode = 0644, Owner owner = Owner::ME)
{
    testing::put_file(name, three_holes().old, mode, owner);
}

INSTANTIATE_TEST_SUITE_P(
    OldNames, OddConversionName,
    // clang-format off
    ::testing::Values(
        OddName{"FullDeviceThroughSymlink", Needs::NOTHING, [] { testing::put_symlink("/dev/full", "OLD.DAT"); },
                "OLD.DAT", OPEN_FAILED, 1, {"OLD.DAT: link -> /dev/full"}},
        OddName{"CharacterDevice", Needs::ROOT, [] { testing::put_full_device("OLD.DAT"); }, "OLD.DAT", OPEN_FAILED, 1,
                {"OLD.DAT: char 1,7"}},
        OddName{"Fifo", Needs::NOTHING, [] { testing::put_fifo("OLD.DAT"); }, "OLD.DAT", OPEN_FAILED, 1,
                {"OLD.DAT: fifo"}},
        OddName{"Socket", Needs::NOTHING, [] { testing::put_socket("OLD.DAT"); }, "OLD.DAT", OPEN_FAILED, 1,
                {"OLD.DAT: socket"}},
        OddName{"Directory", Needs::NOTHING,
                [] {
                    testing::put_folder("OLD.DAT");
                    testing::put_file("OLD.DAT/inside", three_holes().old);
                },
                "OLD.DAT", OPEN_FAILED, 1, {"OLD.DAT/inside: file 0644 me old", "OLD.DAT: dir 0755 me"}},
        OddName{"DanglingSymlink", Needs::NOTHING, [] { testing::put_symlink("gone.dat", "OLD.DAT"); }, "OLD.DAT",
                OPEN_FAILED, 1, {"OLD.DAT: link -> gone.dat"}},
        OddName{"SymlinkToTheOldFile", Needs::NOTHING,
                [] {
                    put_old("real.dat");
                    testing::put_symlink("real.dat", "OLD.DAT");
                },
                "OLD.DAT", completed(3), 0, {"OLD.DAT: link -> real.dat", "real.dat: file 0644 me new"}},
        OddName{"HardLinkedOldFile", Needs::NOTHING,
                [] {
                    put_old();
                    testing::put_hard_link("OLD.DAT", "twin.dat");
                },
                "OLD.DAT", completed(3), 0,
                {"OLD.DAT: file 0644 me links 2 new", "twin.dat: file 0644 me links 2 new"}},
        // The user may not write it: it is not replaced by a file they may,
        // and that is said before anything is converted.
        OddName{"ReadOnlyOldFile", Needs::NOBODY, [] { put_old("OLD.DAT", 0444, Owner::NOBODY); }, "OLD.DAT",
                OPEN_FAILED, 1, {"OLD.DAT: file 0444 nobody old"}},
        OddName{"OldFileInAReadOnlyFolder", Needs::NOBODY,
                [] {
                    testing::put_folder("ro", 0755, Owner::NOBODY);
                    put_old("ro/OLD.DAT", 0644, Owner::NOBODY);
                    testing::require(::chmod("ro", 0555) == 0, "chmod ro");
                },
                "ro/OLD.DAT", completed(3), 0, {"ro/OLD.DAT: file 0644 nobody new", "ro: dir 0555 nobody"}},
        OddName{"OldFileOfAnotherOwnerTheUserMayWrite", Needs::NOBODY, [] { put_old("OLD.DAT", 0666); }, "OLD.DAT",
                completed(3), 0, {"OLD.DAT: file 0666 me new"}},
        OddName{"PrivateOldFile", Needs::NOTHING, [] { put_old("OLD.DAT", 0600); }, "OLD.DAT", completed(3), 0,
                {"OLD.DAT: file 0600 me new"}},
        OddName{"OldFileOfAnotherOwner", Needs::ROOT, [] { put_old("OLD.DAT", 0640, Owner::NOBODY); }, "OLD.DAT",
                completed(3), 0, {"OLD.DAT: file 0640 nobody new"}}),
    // clang-format on
    [](const ::testing::TestParamInfo<OddName>& test) { return std::string(test.param.test_name); });

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    WorkFileNames, OddConversionName,
    ::testing::Values(
        OddName{"SymlinkToAnotherFile", Needs::NOTHING,
                [] {
                    put_old();
                    testing::put_file("victim.dat", OTHER);
                    testing::put_symlink("victim.dat", "$$$.$$$");
                },
                "OLD.DAT", OPEN_FAILED, 1,
                {"$$$.$$$: link -> victim.dat", "OLD.DAT: file 0644 me old", "victim.dat: file 0644 me other"}},
        OddName{"SymlinkToTheOldFile", Needs::NOTHING,
                [] {
                    put_old();
                    testing::put_symlink("OLD.DAT", "$$$.$$$");
                },
                "OLD.DAT", OPEN_FAILED, 1, {"$$$.$$$: link -> OLD.DAT", "OLD.DAT: file 0644 me old"}},
        OddName{"DanglingSymlink", Needs::NOTHING,
                [] {
                    put_old();
                    testing::put_symlink("made.dat", "$$$.$$$");
                },
                "OLD.DAT", OPEN_FAILED, 1, {"$$$.$$$: link -> made.dat", "OLD.DAT: file 0644 me old"}},
        OddName{"HardLinkOfAnotherFile", Needs::NOTHING,
                [] {
                    put_old();
                    testing::put_file("victim.dat", OTHER);
                    testing::put_hard_link("victim.dat", "$$$.$$$");
                },
                "OLD.DAT", OPEN_FAILED, 1,
                {"$$$.$$$: file 0644 me links 2 other", "OLD.DAT: file 0644 me old",
                 "victim.dat: file 0644 me links 2 other"}},
        OddName{"Fifo", Needs::NOTHING,
                [] {
                    put_old();
                    testing::put_fifo("$$$.$$$");
                },
                "OLD.DAT", OPEN_FAILED, 1, {"$$$.$$$: fifo", "OLD.DAT: file 0644 me old"}},
        OddName{"Directory", Needs::NOTHING,
                [] {
                    put_old();
                    testing::put_folder("$$$.$$$");
                },
                "OLD.DAT", OPEN_FAILED, 1, {"$$$.$$$: dir 0755 me", "OLD.DAT: file 0644 me old"}},
        // A plain file left by an earlier run is the work file's to replace.
        OddName{"LeftOverWorkFile", Needs::NOTHING,
                [] {
                    put_old();
                    testing::put_file("$$$.$$$", OTHER);
                },
                "OLD.DAT", completed(3), 0, {"OLD.DAT: file 0644 me new"}}),
    [](const ::testing::TestParamInfo<OddName>& test) { return std::string(test.param.test_name); });
// clang-format on

// ---------------------------------------------------------------------
// A disk that cannot take the converted file, or a second copy of it.

class Conversion : public FileSafetyTest {};

// Twenty holes: three pages of the small disk, old and converted.
const OldFile& twenty_holes()
{
    static const OldFile file = holes(20);
    return file;
}

struct FullDisk {
    const char* test_name;
    std::size_t free_bytes; // left on the disk before the run
    bool hard_linked;       // the old file has a second name
    bool other_file_system; // "$$$.$$$" cannot be renamed over the old file
    std::string shown;
    std::vector<std::string> after; // every entry but the filler
};

void PrintTo(const FullDisk& c, std::ostream* os)
{
    *os << c.test_name;
}

class ConversionOnAFullDisk : public FileSafetyTest, public ::testing::WithParamInterface<FullDisk> {};

TEST_P(ConversionOnAFullDisk, LeavesTheOldFileWhole)
{
    const FullDisk& c = GetParam();
    testing::SmallDisk disk;
    TARVELL_REQUIRE_SMALL_DISK(disk);
    testing::put_file("OLD.DAT", twenty_holes().old);
    if (c.hard_linked)
        testing::put_hard_link("OLD.DAT", "twin.dat");
    disk.fill_leaving(c.free_bytes);
    ScriptedFileCalls calls;
    if (c.other_file_system) {
        calls.failing = true;
        calls.fail_call = FileCall::RENAME;
        calls.fail_path = "$$$.$$$";
        calls.fail_errno = EXDEV;
    }
    HostFileSystem files{calls};
    std::string output;
    EXPECT_EQ(convert(files, "OLD.DAT", &output), 1);
    EXPECT_EQ(output, c.shown);
    EXPECT_EQ(testing::except(entries_under(".", known(twenty_holes())), {".filler"}), c.after);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Disks, ConversionOnAFullDisk,
    ::testing::Values(FullDisk{"NoRoom", 0, false, false, WRITE_ERROR, {"OLD.DAT: file 0644 me old"}},
                      FullDisk{"RoomForPart", 2 * 4096, false, false, WRITE_ERROR, {"OLD.DAT: file 0644 me old"}},
                      FullDisk{"HardLinkedRoomForOneCopy", 4 * 4096, true, false, KEPT,
                               {"$$$.$$$: file 0644 me new", "OLD.DAT: file 0644 me links 2 old",
                                "twin.dat: file 0644 me links 2 old"}},
                      FullDisk{"OtherFileSystemRoomForOneCopy", 4 * 4096, false, true, KEPT,
                               {"$$$.$$$: file 0644 me new", "OLD.DAT: file 0644 me old"}}),
    [](const ::testing::TestParamInfo<FullDisk>& test) { return std::string(test.param.test_name); });
// clang-format on

TEST_F(Conversion, InPlaceOnAFullDiskIsNotStartedOverTheOldFile)
{
    // The old file lies in a folder the user may not write, on a full disk;
    // "$$$.$$$" is made in the current directory, on another disk. The
    // converted file is one byte a record longer and needs a page the old
    // one did not: with no room for it, the old file must stay whole
    // rather than be half overwritten.
    TARVELL_REQUIRE_FOR(Needs::NOBODY);
    const OldFile file = holes(6, 490);
    ASSERT_EQ(file.old.size(), 4096u);
    const std::string work = scratch.path();
    testing::SmallDisk disk;
    TARVELL_REQUIRE_SMALL_DISK(disk);
    testing::put_folder("ro", 0755, Owner::NOBODY);
    testing::put_file("ro/OLD.DAT", file.old, 0644, Owner::NOBODY);
    testing::require(::chmod("ro", 0555) == 0, "chmod ro");
    disk.fill_leaving(0);
    const std::string old_name = disk.path() + "/ro/OLD.DAT";
    const testing::CapturedRun run = testing::run_captured(RunAs::NOBODY, staging.path(), [&](std::string& output) {
        if (::chdir(work.c_str()) != 0)
            return 104;
        HostFileSystem files;
        return convert(files, old_name, &output);
    });
    ASSERT_FALSE(run.end.killed) << "signal " << run.end.status;
    EXPECT_EQ(run.output, old_name + ": not changed, new content kept in $$$.$$$\n");
    EXPECT_EQ(run.end.status, 1);
    EXPECT_EQ(testing::except(entries_under(".", known(file)), {".filler"}),
              (std::vector<std::string>{"ro/OLD.DAT: file 0644 nobody old", "ro: dir 0555 nobody"}));
    EXPECT_EQ(entries_under(work, known(file)), std::vector<std::string>{"$$$.$$$: file 0644 nobody new"});
    expect_nothing_staged();
}

// ---------------------------------------------------------------------
// A run killed at any moment.

struct KillCase {
    const char* test_name;
    Needs needs;
    const OldFile& (*file)();
    void (*make)(const Bytes& old);
    const char* argument;
    bool other_file_system;          // "$$$.$$$" cannot be renamed over the old file
    std::vector<std::string> before; // the entries before the run
    std::vector<std::string> after;  // the entries after a whole run
    // The names of an old file converted in place, which a kill during the
    // final copy may leave torn that one way (see
    // torn_only_by_the_final_copy).
    std::vector<std::string> in_place = {};
    // Blocks of one record give a write point after every record; a case
    // about what comes after the staging takes whole blocks, and fewer runs.
    std::int32_t block_bytes = HOLE_RECORD_SIZE;
};

void PrintTo(const KillCase& c, std::ostream* os)
{
    *os << c.test_name;
}

class ConversionKilled : public FileSafetyTest, public ::testing::WithParamInterface<KillCase> {};

TEST_P(ConversionKilled, LeavesTheOldFileOrTheWholeConvertedOne)
{
    const KillCase& c = GetParam();
    TARVELL_REQUIRE_FOR(c.needs);
    const OldFile& file = c.file();
    const testing::KillSweep sweep = testing::sweep_kills(
        c.needs == Needs::NOBODY ? RunAs::NOBODY : RunAs::ME, staging.path(),
        [&] {
            testing::empty_folder(".");
            c.make(file.old);
        },
        [&](ScriptedFileCalls& calls) {
            if (c.other_file_system) {
                calls.failing = true;
                calls.fail_call = FileCall::RENAME;
                calls.fail_path = "$$$.$$$";
                calls.fail_errno = EXDEV;
            }
            HostFileSystem files{calls, c.block_bytes};
            return convert(files, c.argument);
        },
        [&](long k) {
            // "$$$.$$$" may be left, but only whole.
            std::vector<std::string> left = without(entries_under(".", known(file)));
            if (!left.empty() && testing::path_of(left.front()) == "$$$.$$$") {
                EXPECT_TRUE(left.front().ends_with(" new")) << left.front() << ", killed at call " << k;
                left.erase(left.begin());
            }
            EXPECT_TRUE(testing::is_one_of_or_torn_in_place(left, {c.before, c.after}, c.in_place, known(file)))
                << "killed at call " << k;
        });
    EXPECT_FALSE(sweep.end.killed);
    EXPECT_EQ(sweep.end.status, 0);
    if (c.block_bytes == HOLE_RECORD_SIZE) {
        EXPECT_GE(sweep.kills, static_cast<long>(file.converted.size() / HOLE_RECORD_SIZE))
            << "a kill point for every record written";
    }
    EXPECT_EQ(entries_under(".", known(file)), c.after);
    expect_nothing_staged();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Routes, ConversionKilled,
    ::testing::Values(
        KillCase{"Rename", Needs::NOTHING, three_holes, [](const Bytes& old) { testing::put_file("OLD.DAT", old); },
                 "OLD.DAT", false, {"OLD.DAT: file 0644 me old"}, {"OLD.DAT: file 0644 me new"}},
        KillCase{"PrivateOldFile", Needs::NOTHING, three_holes,
                 [](const Bytes& old) { testing::put_file("OLD.DAT", old, 0600); }, "OLD.DAT", false,
                 {"OLD.DAT: file 0600 me old"}, {"OLD.DAT: file 0600 me new"}},
        KillCase{"ThroughSymlink", Needs::NOTHING, three_holes,
                 [](const Bytes& old) {
                     testing::put_file("real.dat", old);
                     testing::put_symlink("real.dat", "OLD.DAT");
                 },
                 "OLD.DAT", false, {"OLD.DAT: link -> real.dat", "real.dat: file 0644 me old"},
                 {"OLD.DAT: link -> real.dat", "real.dat: file 0644 me new"}},
        KillCase{"OldFileOfAnotherOwner", Needs::ROOT, three_holes,
                 [](const Bytes& old) { testing::put_file("OLD.DAT", old, 0644, Owner::NOBODY); }, "OLD.DAT", false,
                 {"OLD.DAT: file 0644 nobody old"}, {"OLD.DAT: file 0644 nobody new"}},
        // A copy into a new file beside the old one, renamed over it.
        KillCase{"OtherFileSystem", Needs::NOTHING, three_holes,
                 [](const Bytes& old) { testing::put_file("OLD.DAT", old); }, "OLD.DAT", true,
                 {"OLD.DAT: file 0644 me old"}, {"OLD.DAT: file 0644 me new"}},
        // Copies in place, over the old file.
        KillCase{"HardLinkedOldFile", Needs::NOTHING, three_holes,
                 [](const Bytes& old) {
                     testing::put_file("OLD.DAT", old);
                     testing::put_hard_link("OLD.DAT", "twin.dat");
                 },
                 "OLD.DAT", false, {"OLD.DAT: file 0644 me links 2 old", "twin.dat: file 0644 me links 2 old"},
                 {"OLD.DAT: file 0644 me links 2 new", "twin.dat: file 0644 me links 2 new"}},
        KillCase{"OldFileInAReadOnlyFolder", Needs::NOBODY, three_holes,
                 [](const Bytes& old) {
                     testing::put_folder("ro", 0755, Owner::NOBODY);
                     testing::put_file("ro/OLD.DAT", old, 0644, Owner::NOBODY);
                     testing::require(::chmod("ro", 0555) == 0, "chmod ro");
                 },
                 "ro/OLD.DAT", false, {"ro/OLD.DAT: file 0644 nobody old", "ro: dir 0555 nobody"},
                 {"ro/OLD.DAT: file 0644 nobody new", "ro: dir 0555 nobody"}},
        KillCase{"LargeHardLinkedOldFile", Needs::NOTHING, many_holes,
                 [](const Bytes& old) {
                     testing::put_file("OLD.DAT", old);
                     testing::put_hard_link("OLD.DAT", "twin.dat");
                 },
                 "OLD.DAT", false, {"OLD.DAT: file 0644 me links 2 old", "twin.dat: file 0644 me links 2 old"},
                 {"OLD.DAT: file 0644 me links 2 new", "twin.dat: file 0644 me links 2 new"}, {"OLD.DAT", "twin.dat"},
                 FILE_BLOCK_BYTES}),
    [](const ::testing::TestParamInfo<KillCase>& test) { return std::string(test.param.test_name); });
// clang-format on

} // namespace
} // namespace tarvell

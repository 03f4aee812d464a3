/*
 * Runs the conversion of old 601-byte hole records into current 602-byte ones on real files and
 * checks the exit status, the printed message and the files left behind. A conversion first builds
 * "$$$.$$$" in the current directory and then puts it in the old file's place, so failures are
 * injected while reading, writing, closing and replacing. The fixture stacks a FaultyFileSystem on
 * a HostFileSystem on ScriptedFileCalls; its tests set the switches of either layer and then call
 * run(). The last test builds its own stack, because each of its runs needs a fresh directory and
 * fresh call counts.
 */
#include "perlomat/perlomat.hpp"

#include "platform/testing/faulty_file_system.hpp"
#include "platform/files/host_file_system.hpp"
#include "perlomat/tests/perlomat_fixture.hpp"
#include "platform/testing/scratch_directory.hpp"
#include "platform/testing/scripted_file_calls.hpp"
#include "platform/testing/test_host.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <string>
#include <vector>

namespace tarvell {
namespace {

using testing::Bytes;
using testing::first_bytes;
using testing::joined;
using testing::old_record;
using testing::record_of;
using testing::FileCall;
using testing::ScratchDirectory;
using testing::ScriptedFileCalls;

// A relative name: it lies in the current directory even when the old file is in another one.
const std::string TEMP = "$$$.$$$";
// Expected both for a read that fails and for a record whose par or terrain value is refused.
const std::string READ_ERROR = "Fileread Error\n";
const std::string WRITE_ERROR = "Filewrite Error\n";
// Expected for the old file and for the temporary file alike, so the tests tell the two apart by
// what is left in the directory.
const std::string OPEN_FAILED = "file can't open\n";

// The program run in-process on real files in a scratch directory, through
// a file system that can fail on purpose.
class Perlomat : public ::testing::Test {
protected:
    // The order of these members matters: each layer is built on the one declared before it and
    // destroyed ahead of it, and the directory outlives them all.
    ScratchDirectory scratch;
    ScriptedFileCalls calls;
    HostFileSystem host_files{calls};
    // Failures can be set at two levels: here for whole file operations and byte counts, in calls
    // for single system calls beneath the host file system.
    FaultyFileSystem files{host_files};
    TestHost host;
    Machine machine{host, files, ConsoleKind::TEXT};

    // Puts the program name in front, so run({}) passes a count of 1 and run({"OLD.DAT"}) a count
    // of 2. The array has no null at its end; the count alone bounds it.
    int run(std::vector<const char*> arguments)
    {
        arguments.insert(arguments.begin(), "perlomat");
        return run_program(machine,
                           [&] { return run_perlomat(machine, static_cast<int>(arguments.size()), arguments.data()); });
    }

    // Names the top level only: a subdirectory appears as its own name without its contents.
    static std::vector<std::string> listing() { return ScratchDirectory::list(); }
};

TEST_F(Perlomat, WithoutArgumentShowsUsageAndTouchesNothing)
{
    // The temporary file from an earlier run must survive a call that converts nothing.
    ScratchDirectory::write_file(TEMP, {1, 2, 3});
    EXPECT_EQ(run({}), 1);
    EXPECT_EQ(host.output, "Ver.1.02\nUsage: PERLOMAT filename\n");
    EXPECT_EQ(ScratchDirectory::read_file(TEMP), (Bytes{1, 2, 3}));
    // A count of 0 with a null array must end like a missing argument, without reading the program
    // name.
    EXPECT_EQ(run_perlomat(machine, 0, nullptr), 1);
}

TEST_F(Perlomat, TwoRecordsBecomeTwoCurrentRecordsInPlace)
{
    ScratchDirectory::write_file("OLD.DAT", joined({old_record(3, 14, 4), old_record(5, 20, 0)}));
    // Arguments after the first are accepted and have no effect.
    EXPECT_EQ(run({"OLD.DAT", "ignored", "too"}), 0);
    EXPECT_EQ(host.output, "\n2 Hole(s) Completed.");
    EXPECT_EQ(ScratchDirectory::read_file("OLD.DAT"),
              joined({record_of(3, TERRAIN_GREEN, 4), record_of(5, TERRAIN_JUMP, 0)}));
    EXPECT_EQ(listing(), std::vector<std::string>{"OLD.DAT"});
}

TEST_F(Perlomat, EveryCellIsConvertedInItsPlace)
{
    // Terrain cells run through the old values 0 to 20, slope cells
    // through all byte values.
    Bytes old_file(OLD_HOLE_RECORD_SIZE);
    old_file[0] = 4;
    Bytes expected(HOLE_RECORD_SIZE);
    expected[0] = 0xFF;
    expected[1] = 4;
    // Indexed by old value: 3 to 7 all become 3, 8 to 12 become 4, 13 and 14 become 5 and 6, 15 to
    // 19 become 7, and 20 becomes 8.
    const std::uint8_t codes[] = {0, 1, 2, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 5, 6, 7, 7, 7, 7, 7, 8};
    // With 300 cells each old terrain value comes up at least 14 times. The slope runs from 255
    // down to 0 and then wraps, ending at 212 for i = 299. New offsets are one higher than old
    // ones because of the marker byte.
    for (int i = 0; i < PLANE_CELLS; ++i) {
        old_file[1 + i] = static_cast<std::uint8_t>(i % 21);
        expected[2 + i] = codes[i % 21];
        old_file[301 + i] = static_cast<std::uint8_t>(255 - i);
        expected[302 + i] = static_cast<std::uint8_t>(255 - i);
    }
    ScratchDirectory::write_file("OLD.DAT", old_file);
    EXPECT_EQ(run({"OLD.DAT"}), 0);
    EXPECT_EQ(ScratchDirectory::read_file("OLD.DAT"), expected);
}

TEST_F(Perlomat, EmptyFileIsReplacedByAnEmptyFile)
{
    ScratchDirectory::write_file("E.DAT", {});
    EXPECT_EQ(run({"E.DAT"}), 0);
    EXPECT_EQ(host.output, "\n0 Hole(s) Completed.");
    EXPECT_TRUE(ScratchDirectory::read_file("E.DAT").empty());
    EXPECT_EQ(listing(), std::vector<std::string>{"E.DAT"});
}

TEST_F(Perlomat, CutOffLastRecordIsWrittenAsFarAsItGoesAndCounted)
{
    const Bytes whole_old = old_record(4, 8, 2);
    const Bytes whole_new = record_of(4, TERRAIN_POND, 2);
    struct Case {
        std::size_t old_length; // of the last record
        std::size_t new_length;
    };
    // The new length is one more than the old, for the marker. The cuts fall after the par, after
    // the first terrain cell, inside the terrain, on either side of its end (300, 301), after the
    // first slope cell and one byte before the record's end.
    const Case cases[] = {{1, 2}, {2, 3}, {150, 151}, {300, 301}, {301, 302}, {302, 303}, {600, 601}};
    for (const Case& c : cases) {
        ScratchDirectory::write_file("CUT.DAT", joined({whole_old, first_bytes(whole_old, c.old_length)}));
        host.output.clear();
        EXPECT_EQ(run({"CUT.DAT"}), 0) << c.old_length;
        EXPECT_EQ(host.output, "\n2 Hole(s) Completed.") << c.old_length;
        EXPECT_EQ(ScratchDirectory::read_file("CUT.DAT"), joined({whole_new, first_bytes(whole_new, c.new_length)}))
            << c.old_length;
        EXPECT_FALSE(ScratchDirectory::exists(TEMP));
    }
}

TEST_F(Perlomat, BadRecordStopsTheRunWithTheOldFileUnchanged)
{
    // What "$$$.$$$" keeps: the records before the bad one, whole.
    struct Case {
        const char* what;
        Bytes old_file;
        std::size_t temp_length;
    };
    Bytes bad_terrain = old_record(4, 2, 5);
    // Cell 100 lies within the first 150 bytes, so the cut-off case below still contains the bad
    // value.
    bad_terrain[1 + 100] = 21;
    Bytes bad_last_terrain = old_record(4, 2, 5);
    // Index 300 is the last terrain cell; one further on, 255 would be a valid slope.
    bad_last_terrain[300] = 255;
    // A file already in the current format is refused at once, as its marker 0xFF is read as a
    // par. The kept length is 602 for each good record before the bad one, so two good records
    // give 1204.
    const Case cases[] = {
        {"current format", joined({{0xFF, 4}, old_record(4, 1, 1)}), 0},
        {"par 2", joined({old_record(3, 1, 1), old_record(2, 1, 1)}), 602},
        {"par 6", joined({old_record(3, 1, 1), old_record(5, 1, 1), old_record(6, 1, 1)}), 1204},
        {"par 0", old_record(0, 1, 1), 0},
        {"terrain 21", joined({old_record(3, 1, 1), bad_terrain}), 602},
        {"terrain 255 last cell", bad_last_terrain, 0},
        {"terrain 21 in cut-off record", joined({old_record(3, 1, 1), first_bytes(bad_terrain, 150)}), 602},
    };
    for (const Case& c : cases) {
        // Without this a "$$$.$$$" left by the case before could stand in for the one this run
        // should make.
        std::filesystem::remove(TEMP);
        ScratchDirectory::write_file("BAD.DAT", c.old_file);
        host.output.clear();
        EXPECT_EQ(run({"BAD.DAT"}), 1) << c.what;
        EXPECT_EQ(host.output, READ_ERROR) << c.what;
        EXPECT_EQ(ScratchDirectory::read_file("BAD.DAT"), c.old_file) << c.what;
        EXPECT_EQ(ScratchDirectory::read_file(TEMP).size(), c.temp_length) << c.what;
    }
}

TEST_F(Perlomat, FailingReadStopsTheRunWithTheOldFileUnchanged)
{
    const Bytes old_file = joined({old_record(3, 1, 1), old_record(4, 1, 1)});
    ScratchDirectory::write_file("OLD.DAT", old_file);
    // Counted in bytes: the first record is read whole and the second breaks off after 400. Unlike
    // a file that simply ends there, the part already read must not be converted, so "$$$.$$$"
    // holds one record.
    files.reads_before_failure = 601 + 400;
    EXPECT_EQ(run({"OLD.DAT"}), 1);
    EXPECT_EQ(host.output, READ_ERROR);
    EXPECT_EQ(ScratchDirectory::read_file("OLD.DAT"), old_file);
    EXPECT_EQ(ScratchDirectory::read_file(TEMP), record_of(3, 1, 1));
}

TEST_F(Perlomat, FileThatCannotBeOpenedIsReported)
{
    std::filesystem::create_directory("DIR.DAT");
    // The listing shows that no "$$$.$$$" is made when the old file can't be opened; creating it
    // first would leave an empty one behind.
    for (const char* name : {"MISSING.DAT", "DIR.DAT", ""}) {
        host.output.clear();
        EXPECT_EQ(run({name}), 1) << name;
        EXPECT_EQ(host.output, OPEN_FAILED) << name;
        EXPECT_EQ(listing(), std::vector<std::string>{"DIR.DAT"}) << name;
    }
}

TEST_F(Perlomat, TemporaryFileThatCannotBeCreatedIsReported)
{
    const Bytes old_file = old_record(3, 1, 1);
    ScratchDirectory::write_file("OLD.DAT", old_file);
    files.fail_open_for_writing = true;
    EXPECT_EQ(run({"OLD.DAT"}), 1);
    EXPECT_EQ(host.output, OPEN_FAILED);
    EXPECT_EQ(ScratchDirectory::read_file("OLD.DAT"), old_file);
    EXPECT_EQ(listing(), std::vector<std::string>{"OLD.DAT"});
}

TEST_F(Perlomat, OldFileThatIsTheTemporaryFileIsNotEmptied)
{
    const Bytes old_file = old_record(3, 1, 1);
    ScratchDirectory::write_file(TEMP, old_file);
    // SUB has to exist for the path "SUB/../$$$.$$$" to resolve.
    std::filesystem::create_directory("SUB");
    // Three spellings of one file: comparing the argument with the temporary name as text would
    // catch just the first, and opening the file for writing would then empty it before it was
    // read.
    for (const char* name : {"$$$.$$$", "./$$$.$$$", "SUB/../$$$.$$$"}) {
        host.output.clear();
        EXPECT_EQ(run({name}), 1) << name;
        EXPECT_EQ(host.output, OPEN_FAILED) << name;
        EXPECT_EQ(ScratchDirectory::read_file(TEMP), old_file) << name;
    }
}

TEST_F(Perlomat, FailingWriteOrCloseKeepsTheOldFile)
{
    const Bytes old_file = joined({old_record(3, 1, 1), old_record(4, 13, 2)});
    struct Case {
        const char* what;
        long writes_before_failure;
        bool fail_close;
    };
    // Byte counts out of the 1204 to be written: 700 is the first record and 98 bytes of the
    // second, 1203 leaves out the final byte. With -1 no write fails, so the close is what goes
    // wrong.
    const Case cases[] = {
        {"first write", 0, false},
        {"second record", 700, false},
        {"last byte", 1203, false},
        {"close", -1, true},
    };
    for (const Case& c : cases) {
        ScratchDirectory::write_file("OLD.DAT", old_file);
        files.writes_before_failure = c.writes_before_failure;
        files.fail_close = c.fail_close;
        host.output.clear();
        EXPECT_EQ(run({"OLD.DAT"}), 1) << c.what;
        EXPECT_EQ(host.output, WRITE_ERROR) << c.what;
        EXPECT_EQ(ScratchDirectory::read_file("OLD.DAT"), old_file) << c.what;
    }
}

TEST_F(Perlomat, ARenameThatCannotMoveTheFileIsDoneByACopyBesideTheOldOne)
{
    // "$$$.$$$" cannot be renamed over the old file (another file system):
    // the converted bytes are copied into a new file beside it, which then
    // replaces it; the old file is never truncated on the way.
    const Bytes old_file = joined({old_record(3, 1, 1), old_record(4, 13, 2)});
    ScratchDirectory::write_file("OLD.DAT", old_file);
    // An unusual mode, so that the check below shows the new file taking over the old one's
    // permissions rather than default ones.
    ASSERT_EQ(::chmod("OLD.DAT", 0640), 0);
    calls.failing = true;
    calls.fail_call = FileCall::RENAME;
    // Limits the failure to the rename of "$$$.$$$"; the rename that puts the copy beside the old
    // file in its place must still work.
    calls.fail_path = TEMP;
    calls.fail_errno = EXDEV;
    EXPECT_EQ(run({"OLD.DAT"}), 0);
    EXPECT_EQ(host.output, "\n2 Hole(s) Completed.");
    EXPECT_EQ(ScratchDirectory::read_file("OLD.DAT"), joined({record_of(3, 1, 1), record_of(4, TERRAIN_WOODS, 2)}));
    EXPECT_EQ(std::filesystem::status("OLD.DAT").permissions(), static_cast<std::filesystem::perms>(0640));
    EXPECT_EQ(listing(), std::vector<std::string>{"OLD.DAT"});
}

TEST_F(Perlomat, AReplacementThatFailsLeavesTheOldFileAndKeepsTheConvertedOne)
{
    // "$$$.$$$" is made, but then neither its rename nor the copy's own one
    // can be done.
    const Bytes old_file = old_record(5, 20, 4);
    ScratchDirectory::write_file("OLD.DAT", old_file);
    calls.failing = true;
    calls.fail_call = FileCall::RENAME;
    // One rename is let through, the one by which "$$$.$$$" comes to be; all later ones fail.
    calls.fail_after = 1;
    calls.fail_errno = EXDEV;
    EXPECT_EQ(run({"OLD.DAT"}), 1);
    EXPECT_EQ(host.output, "OLD.DAT: not changed, new content kept in $$$.$$$\n");
    EXPECT_EQ(ScratchDirectory::read_file("OLD.DAT"), old_file);
    EXPECT_EQ(ScratchDirectory::read_file(TEMP), record_of(5, TERRAIN_JUMP, 4));
    // The copy made beside the old file is removed again, so just the old file and the one named
    // in the message remain.
    EXPECT_EQ(listing(), (std::vector<std::string>{"$$$.$$$", "OLD.DAT"}));
}

TEST_F(Perlomat, ReplacementThatCannotBeDoneKeepsAndNamesTheConvertedFile)
{
    // The file system refuses to put the converted file in place.
    ScratchDirectory::write_file("OLD.DAT", joined({old_record(3, 1, 1), old_record(4, 13, 2)}));
    // Set on the outer file system, not on the system calls below it; the message and the files
    // kept are the same as when both renames fail there.
    files.fail_rename = true;
    EXPECT_EQ(run({"OLD.DAT"}), 1);
    EXPECT_EQ(ScratchDirectory::read_file("OLD.DAT"), joined({old_record(3, 1, 1), old_record(4, 13, 2)}));
    EXPECT_EQ(host.output, "OLD.DAT: not changed, new content kept in $$$.$$$\n");
    EXPECT_EQ(ScratchDirectory::read_file(TEMP), joined({record_of(3, 1, 1), record_of(4, TERRAIN_WOODS, 2)}));
}

TEST_F(Perlomat, OldFileInAnotherDirectoryIsReplacedThereThroughTheCurrentOne)
{
    std::filesystem::create_directory("SUB");
    ScratchDirectory::write_file("SUB/OLD.DAT", old_record(5, 19, 3));
    EXPECT_EQ(run({"SUB/OLD.DAT"}), 0);
    EXPECT_EQ(ScratchDirectory::read_file("SUB/OLD.DAT"), record_of(5, TERRAIN_GREEN_RING, 3));
    // No "$$$.$$$" stays in the current directory once its content has reached SUB.
    EXPECT_EQ(listing(), std::vector<std::string>{"SUB"});
}

TEST_F(Perlomat, OldFilesOfAnyLengthAreConvertedWithTheirTrueCount)
{
    // Past the 32,767 a 16-bit count could hold.
    Bytes old_file;
    const Bytes record = old_record(4, 2, 5);
    // In a signed 16-bit count 40000 would come out as 40000 - 65536 = -25536.
    for (int i = 0; i < 40000; ++i)
        old_file.insert(old_file.end(), record.begin(), record.end());
    ScratchDirectory::write_file("BIG.DAT", old_file);
    EXPECT_EQ(run({"BIG.DAT"}), 0);
    EXPECT_EQ(host.output, "\n40000 Hole(s) Completed.");
    EXPECT_EQ(std::filesystem::file_size("BIG.DAT"), 40000u * HOLE_RECORD_SIZE);
    const Bytes converted = ScratchDirectory::read_file("BIG.DAT");
    // The size check covers the number of records; comparing the last one shows that the
    // conversion stayed in step to the end.
    EXPECT_EQ(Bytes(converted.end() - HOLE_RECORD_SIZE, converted.end()), record_of(4, 2, 5));
}

// A hard-linked old file is converted by a copy over it in place. Every
// write failing in turn (a full disk, an I/O error; once, or from then on):
// the old name holds the conversion after the completion message, and the
// old content otherwise, with the conversion in "$$$.$$$"; where the copy
// over it could not be undone, the message names the file with its old
// content.
TEST(PerlomatInPlace, EveryFailedWriteLeavesTheOldOrTheConvertedFileAndSaysWhere)
{
    Bytes old_file;
    Bytes converted;
    // 250 records make 150,250 old and 150,500 converted bytes.
    for (int i = 0; i < 250; ++i) {
        old_file = joined({old_file, old_record(4, 8, 2)});
        converted = joined({converted, record_of(4, TERRAIN_POND, 2)});
    }
    const std::string kept = "OLD.DAT: not changed, new content kept in $$$.$$$\n";
    const std::string damaged = "OLD.DAT: damaged, old content kept in OLD-old.DAT, new content kept in $$$.$$$\n";
    // Counts the runs that failed after "$$$.$$$" was complete. If it stayed 0, the test would
    // have seen failures of the first stage alone and proved nothing about the copy in place.
    long undone = 0;
    for (const int error : {ENOSPC, EIO}) {
        // A single failure leaves later writes working, so the old content can be copied back;
        // with -1 the undoing fails as well.
        for (const int times : {1, -1}) {
            // The number of writes that succeed first grows by one each pass, until a run
            // completes before reaching the failing write.
            for (int after = 0;; ++after) {
                SCOPED_TRACE(std::to_string(error) + " at write " + std::to_string(after) + ", " +
                             std::to_string(times));
                ASSERT_LT(after, 100) << "the run never got through";
                // A new directory for each pass, so that no "$$$.$$$" or "OLD-old.DAT" from the
                // pass before can satisfy the checks.
                ScratchDirectory scratch;
                ScratchDirectory::write_file("OLD.DAT", old_file);
                // The second link is what calls for the copy in place: a rename over "OLD.DAT"
                // would leave "twin.dat" with the old content.
                ASSERT_EQ(::link("OLD.DAT", "twin.dat"), 0);
                ScriptedFileCalls calls;
                calls.fail(FileCall::WRITE, after, times, error);
                HostFileSystem files{calls};
                TestHost host;
                Machine machine{host, files, ConsoleKind::TEXT};
                const char* arguments[] = {"perlomat", "OLD.DAT", nullptr};
                const int status = run_program(machine, [&] { return run_perlomat(machine, 2, arguments); });
                const Bytes now = ScratchDirectory::read_file("OLD.DAT");
                // Both names must still show the same bytes, whether the run succeeded or not.
                EXPECT_EQ(ScratchDirectory::read_file("twin.dat"), now);
                if (status == 0) {
                    EXPECT_EQ(host.output, "\n250 Hole(s) Completed.");
                    EXPECT_EQ(now, converted);
                    EXPECT_EQ(ScratchDirectory::list(), (std::vector<std::string>{"OLD.DAT", "twin.dat"}));
                    break;
                }
                // The failure came while "$$$.$$$" itself was being written, before the old file
                // was touched, so there is no complete conversion to look for.
                if (host.output == WRITE_ERROR) {
                    EXPECT_EQ(now, old_file);
                    continue;
                }
                ++undone;
                EXPECT_EQ(ScratchDirectory::read_file(TEMP), converted);
                if (host.output == kept) {
                    EXPECT_EQ(now, old_file);
                } else {
                    EXPECT_EQ(host.output, damaged);
                    EXPECT_EQ(ScratchDirectory::read_file("OLD-old.DAT"), old_file);
                }
            }
        }
    }
    EXPECT_GT(undone, 0) << "no failure reached the copy over the old file";
}

} // namespace
} // namespace tarvell

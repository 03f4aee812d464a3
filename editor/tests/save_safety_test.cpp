// What the editor's save leaves on disk: an existing course changed in
// the 602 bytes of one hole only; a typed name that is new or overwritten
// holding the old file or the whole new one after a full disk or a kill
// at any moment; odd typed names refused untouched; and after a failed
// save, the course keeps the name it had.

#include "editor/save_dialog.hpp"

#include "course/tests/course_fixture.hpp"
#include "editor/tests/save_dialog_texts.hpp"
#include "platform/testing/file_safety.hpp"
#include "platform/files/host_file_system.hpp"
#include "platform/testing/test_host.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace tarvell {
namespace {

using testing::Bytes;
using testing::FileSafetyTest;
using testing::KnownContents;
using testing::Needs;
using testing::Owner;
using testing::RunAs;
using testing::ScriptedFileCalls;
using testing::entries_under;
using testing::joined;
using testing::record_of;
using testing::without;

using namespace testing::save_dialog;
// The course's name before every save here: no file, so the save asks.
const std::string PREVIOUS_NAME = "GONE.DAT";

const Bytes OLD = joined({record_of(3, 1, 0), record_of(4, 2, 1), record_of(5, 3, 2)});
const Bytes OTHER{7, 7, 7};

// The hole every save here writes.
Bytes hole_bytes()
{
    return testing::record_bytes_of(testing::marked_hole("").hole);
}

// OLD with hole n (1 to 4) saved into it.
Bytes old_with_hole(int n)
{
    Bytes bytes = OLD;
    const Bytes hole = hole_bytes();
    const std::size_t at = static_cast<std::size_t>(n - 1) * HOLE_RECORD_SIZE;
    bytes.resize(std::max(bytes.size(), at + HOLE_RECORD_SIZE));
    std::copy(hole.begin(), hole.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
}

KnownContents known()
{
    return {{"old", OLD},
            {"new", hole_bytes()},
            {"hole 2 saved", old_with_hole(2)},
            {"hole 4 added", old_with_hole(4)},
            {"other", OTHER}};
}

struct SaveEnd {
    int status = -1;
    std::string name;  // the course's name afterwards
    std::string shown; // the console text
};

// Saves the marked hole as hole n of the course named course, typing keys.
SaveEnd save(FileSystem& files, const std::string& course, std::int16_t n, const std::string& keys)
{
    TestHost host;
    host.queue_text(keys);
    Machine machine(host, files, ConsoleKind::TEXT);
    ConsoleInput console;
    EditedHole edited = testing::marked_hole(course.c_str());
    SaveEnd end;
    end.status = run_program(machine, [&] {
        save_hole(machine, console, edited, n, PROMPT_ROW);
        return 0;
    });
    end.name = edited.course_file_name;
    end.shown = host.output;
    return end;
}

// The same in a child (as who), brought back as its text.
SaveEnd save_in_child(RunAs who, const std::string& staging, const std::string& course, std::int16_t n,
                      const std::string& keys)
{
    const testing::CapturedRun run = testing::run_captured(who, staging, [&](std::string& output) {
        HostFileSystem files;
        const SaveEnd end = save(files, course, n, keys);
        output = end.name + '\n' + end.shown;
        return end.status;
    });
    SaveEnd end;
    end.status = run.end.killed ? -1000 - run.end.status : run.end.status;
    const std::size_t line_end = run.output.find('\n');
    end.name = run.output.substr(0, line_end);
    end.shown = line_end == std::string::npos ? "" : run.output.substr(line_end + 1);
    return end;
}

// What a save through a typed name shows.
std::string typed_dialog(const std::string& typed, bool asked, bool saved)
{
    return BLANKS_21 + "filename:" + typed + "\r\n" + (asked ? typed + " Overwrite OK?(Y/N)" : "") +
           (saved ? SAVED : SAVE_FAILED) + BLANKS_27;
}

// ---------------------------------------------------------------------
// A typed name that is not a plain file of ours.

struct OddName {
    const char* test_name;
    Needs needs;
    void (*make)();
    const char* typed;
    bool asked; // the overwrite question comes, and is answered Y
    bool saved;
    std::vector<std::string> after; // every entry of the current directory
};

void PrintTo(const OddName& c, std::ostream* os)
{
    *os << c.test_name;
}

class OddSaveName : public FileSafetyTest, public ::testing::WithParamInterface<OddName> {};

TEST_P(OddSaveName, IsRefusedUntouchedOrWrittenAsItsKindAllows)
{
    const OddName& c = GetParam();
    TARVELL_REQUIRE_FOR(c.needs);
    c.make();
    const SaveEnd end = save_in_child(c.needs == Needs::NOBODY ? RunAs::NOBODY : RunAs::ME, staging.path(),
                                      PREVIOUS_NAME, 1, std::string(c.typed) + "\r" + (c.asked ? "Y" : "") + " ");
    EXPECT_EQ(end.status, 0) << "-1014: the save hung; 3: it waited for more keys";
    EXPECT_EQ(end.shown, typed_dialog(c.typed, c.asked, c.saved));
    EXPECT_EQ(end.name, c.saved ? std::string(c.typed) : PREVIOUS_NAME);
    EXPECT_EQ(entries_under(".", known()), c.after);
    expect_nothing_staged();
}

INSTANTIATE_TEST_SUITE_P(
    TypedNames, OddSaveName,
    // clang-format off
    ::testing::Values(
        OddName{"FullDeviceThroughSymlink", Needs::NOTHING, [] { testing::put_symlink("/dev/full", "C.DAT"); },
                "C.DAT", false, false, {"C.DAT: link -> /dev/full"}},
        OddName{"CharacterDevice", Needs::ROOT, [] { testing::put_full_device("C.DAT"); }, "C.DAT", false, false,
                {"C.DAT: char 1,7"}},
        OddName{"Fifo", Needs::NOTHING, [] { testing::put_fifo("C.DAT"); }, "C.DAT", false, false, {"C.DAT: fifo"}},
        OddName{"Socket", Needs::NOTHING, [] { testing::put_socket("C.DAT"); }, "C.DAT", false, false,
                {"C.DAT: socket"}},
        OddName{"Directory", Needs::NOTHING,
                [] {
                    testing::put_folder("C.DAT");
                    testing::put_file("C.DAT/inside", OTHER);
                },
                "C.DAT", false, false, {"C.DAT/inside: file 0644 me other", "C.DAT: dir 0755 me"}},
        OddName{"DanglingSymlink", Needs::NOTHING, [] { testing::put_symlink("gone.dat", "C.DAT"); }, "C.DAT", false,
                false, {"C.DAT: link -> gone.dat"}},
        OddName{"SymlinkToACourse", Needs::NOTHING,
                [] {
                    testing::put_file("real.dat", OLD);
                    testing::put_symlink("real.dat", "C.DAT");
                },
                "C.DAT", true, true, {"C.DAT: link -> real.dat", "real.dat: file 0644 me new"}},
        OddName{"HardLinkedCourse", Needs::NOTHING,
                [] {
                    testing::put_file("C.DAT", OLD);
                    testing::put_hard_link("C.DAT", "twin.dat");
                },
                "C.DAT", true, true, {"C.DAT: file 0644 me links 2 new", "twin.dat: file 0644 me links 2 new"}},
        OddName{"ReadOnlyCourse", Needs::NOBODY, [] { testing::put_file("C.DAT", OLD, 0444, Owner::NOBODY); },
                "C.DAT", true, false, {"C.DAT: file 0444 nobody old"}},
        OddName{"CourseInAReadOnlyFolder", Needs::NOBODY,
                [] {
                    testing::put_folder("ro", 0755, Owner::NOBODY);
                    testing::put_file("ro/C.DAT", OLD, 0644, Owner::NOBODY);
                    testing::require(::chmod("ro", 0555) == 0, "chmod ro");
                },
                "ro/C.DAT", true, true, {"ro/C.DAT: file 0644 nobody new", "ro: dir 0555 nobody"}},
        OddName{"CourseOfAnotherOwnerTheUserMayWrite", Needs::NOBODY, [] { testing::put_file("C.DAT", OLD, 0666); },
                "C.DAT", true, true, {"C.DAT: file 0666 me new"}},
        OddName{"PrivateCourse", Needs::NOTHING, [] { testing::put_file("C.DAT", OLD, 0600); }, "C.DAT", true, true,
                {"C.DAT: file 0600 me new"}},
        OddName{"CourseOfAnotherOwner", Needs::ROOT, [] { testing::put_file("C.DAT", OLD, 0640, Owner::NOBODY); },
                "C.DAT", true, true, {"C.DAT: file 0640 nobody new"}}),
    // clang-format on
    [](const ::testing::TestParamInfo<OddName>& test) { return std::string(test.param.test_name); });

// ---------------------------------------------------------------------
// A full disk.

class Save : public FileSafetyTest {};

struct FullDisk {
    const char* test_name;
    void (*make)();
    std::string course; // the course's name before the save
    std::int16_t n;
    std::string keys;
    std::string shown;
    std::string name_after;
    std::vector<std::string> after; // every entry but the filler
};

void PrintTo(const FullDisk& c, std::ostream* os)
{
    *os << c.test_name;
}

class SaveOnAFullDisk : public FileSafetyTest, public ::testing::WithParamInterface<FullDisk> {};

TEST_P(SaveOnAFullDisk, FailsCleanlyOrChangesOnlyTheHole)
{
    const FullDisk& c = GetParam();
    testing::SmallDisk disk;
    TARVELL_REQUIRE_SMALL_DISK(disk);
    c.make();
    disk.fill_leaving(0);
    HostFileSystem files;
    const SaveEnd end = save(files, c.course, c.n, c.keys);
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.shown, c.shown);
    EXPECT_EQ(end.name, c.name_after);
    EXPECT_EQ(testing::except(entries_under(".", known()), {".filler"}), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Disks, SaveOnAFullDisk,
    // clang-format off
    ::testing::Values(
        FullDisk{"NewFile", [] {}, PREVIOUS_NAME, 1, "NEW.DAT\r ", typed_dialog("NEW.DAT", false, false),
                 PREVIOUS_NAME, {}},
        FullDisk{"Overwrite", [] { testing::put_file("OLD.DAT", OLD); }, PREVIOUS_NAME, 1, "OLD.DAT\rY ",
                 typed_dialog("OLD.DAT", true, false), PREVIOUS_NAME, {"OLD.DAT: file 0644 me old"}},
        FullDisk{"HardLinkedOverwrite",
                 [] {
                     testing::put_file("OLD.DAT", OLD);
                     testing::put_hard_link("OLD.DAT", "twin.dat");
                 },
                 PREVIOUS_NAME, 1, "OLD.DAT\rY ", typed_dialog("OLD.DAT", true, false), PREVIOUS_NAME,
                 {"OLD.DAT: file 0644 me links 2 old", "twin.dat: file 0644 me links 2 old"}},
        // The course's own pages are there already: a hole changed in
        // place needs no room.
        FullDisk{"HoleOfTheCurrentCourse", [] { testing::put_file("C.DAT", OLD); }, "C.DAT", 2, " ",
                 SAVED + BLANKS_27, "C.DAT", {"C.DAT: file 0644 me hole 2 saved"}}),
    // clang-format on
    [](const ::testing::TestParamInfo<FullDisk>& test) { return std::string(test.param.test_name); });

TEST_F(Save, HoleAddedToTheCurrentCourseOnAFullDiskLeavesItsLength)
{
    // Six holes fill all but 484 bytes of a page: a seventh one would take
    // those and then find no room. The course must not be left with part
    // of a record at its end, which would shift every hole a later save
    // or join puts after it.
    Bytes six;
    for (int i = 0; i < 6; ++i)
        six = joined({six, record_of(4, 2, static_cast<std::uint8_t>(i))});
    testing::SmallDisk disk;
    TARVELL_REQUIRE_SMALL_DISK(disk);
    testing::put_file("C.DAT", six);
    disk.fill_leaving(0);
    HostFileSystem files;
    const SaveEnd end = save(files, "C.DAT", 7, " ");
    EXPECT_EQ(end.shown, SAVE_FAILED + BLANKS_27);
    EXPECT_EQ(end.name, "C.DAT");
    EXPECT_EQ(testing::except(entries_under(".", {{"six holes", six}}), {".filler"}),
              std::vector<std::string>{"C.DAT: file 0644 me six holes"});
}

TEST_F(Save, OverwriteInPlaceOnAFullDiskIsNotStartedOverTheOldFile)
{
    // A folder the user may not write: the new file is staged in TMPDIR and
    // copied over the old one, which must grow from one page to two (hole
    // 8 is saved). With no room for that the old file stays whole.
    TARVELL_REQUIRE_FOR(Needs::NOBODY);
    testing::SmallDisk disk;
    TARVELL_REQUIRE_SMALL_DISK(disk);
    testing::put_folder("ro", 0755, Owner::NOBODY);
    testing::put_file("ro/OLD.DAT", OLD, 0644, Owner::NOBODY);
    testing::require(::chmod("ro", 0555) == 0, "chmod ro");
    disk.fill_leaving(0);
    const SaveEnd end = save_in_child(RunAs::NOBODY, staging.path(), PREVIOUS_NAME, 8, "ro/OLD.DAT\rY ");
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.shown, typed_dialog("ro/OLD.DAT", true, false));
    EXPECT_EQ(end.name, PREVIOUS_NAME);
    EXPECT_EQ(testing::except(entries_under(".", known()), {".filler"}),
              (std::vector<std::string>{"ro/OLD.DAT: file 0644 nobody old", "ro: dir 0555 nobody"}));
    expect_nothing_staged();
}

// ---------------------------------------------------------------------
// A save killed at any moment.

struct KillCase {
    const char* test_name;
    void (*make)();
    std::string course; // the course's name before the save
    std::int16_t n;
    std::string keys;
    std::vector<std::string> before; // the entries before the save
    std::vector<std::string> after;  // the entries after a whole one
    // The names of a file written in place, which a kill during its final
    // copy may leave torn that one way (see torn_only_by_the_final_copy).
    std::vector<std::string> in_place = {};
};

void PrintTo(const KillCase& c, std::ostream* os)
{
    *os << c.test_name;
}

class SaveKilled : public FileSafetyTest, public ::testing::WithParamInterface<KillCase> {};

TEST_P(SaveKilled, LeavesTheOldFileOrTheWholeSavedOne)
{
    const KillCase& c = GetParam();
    const testing::KillSweep sweep = testing::sweep_kills(
        RunAs::ME, staging.path(),
        [&] {
            testing::empty_folder(".");
            c.make();
        },
        [&](ScriptedFileCalls& calls) {
            HostFileSystem files{calls, HOLE_RECORD_SIZE};
            return save(files, c.course, c.n, c.keys).status;
        },
        [&](long k) {
            EXPECT_TRUE(testing::is_one_of_or_torn_in_place(without(entries_under(".", known())), {c.before, c.after},
                                                            c.in_place, known()))
                << "killed at call " << k;
        });
    EXPECT_FALSE(sweep.end.killed);
    EXPECT_EQ(sweep.end.status, 0);
    EXPECT_GE(sweep.kills, 1);
    EXPECT_EQ(entries_under(".", known()), c.after);
    expect_nothing_staged();
}

INSTANTIATE_TEST_SUITE_P(
    Routes, SaveKilled,
    // clang-format off
    ::testing::Values(
        KillCase{"NewTypedName", [] {}, PREVIOUS_NAME, 1, "NEW.DAT\r ", {}, {"NEW.DAT: file 0644 me new"}},
        KillCase{"OverwrittenTypedName", [] { testing::put_file("OLD.DAT", OLD); }, PREVIOUS_NAME, 1, "OLD.DAT\rY ",
                 {"OLD.DAT: file 0644 me old"}, {"OLD.DAT: file 0644 me new"}},
        KillCase{"OverwriteThroughSymlink",
                 [] {
                     testing::put_file("real.dat", OLD, 0600);
                     testing::put_symlink("real.dat", "OLD.DAT");
                 },
                 PREVIOUS_NAME, 1, "OLD.DAT\rY ", {"OLD.DAT: link -> real.dat", "real.dat: file 0600 me old"},
                 {"OLD.DAT: link -> real.dat", "real.dat: file 0600 me new"}},
        KillCase{"HoleOfTheCurrentCourse", [] { testing::put_file("C.DAT", OLD); }, "C.DAT", 2, " ",
                 {"C.DAT: file 0644 me old"}, {"C.DAT: file 0644 me hole 2 saved"}},
        KillCase{"HoleAddedToTheCurrentCourse", [] { testing::put_file("C.DAT", OLD); }, "C.DAT", 4, " ",
                 {"C.DAT: file 0644 me old"}, {"C.DAT: file 0644 me hole 4 added"}},
        // Written in place, over the old file that both names share; the
        // new file is shorter than the old one.
        KillCase{"OverwrittenHardLinkedTypedName",
                 [] {
                     testing::put_file("OLD.DAT", OLD);
                     testing::put_hard_link("OLD.DAT", "twin.dat");
                 },
                 PREVIOUS_NAME, 1, "OLD.DAT\rY ",
                 {"OLD.DAT: file 0644 me links 2 old", "twin.dat: file 0644 me links 2 old"},
                 {"OLD.DAT: file 0644 me links 2 new", "twin.dat: file 0644 me links 2 new"},
                 {"OLD.DAT", "twin.dat"}}),
    // clang-format on
    [](const ::testing::TestParamInfo<KillCase>& test) { return std::string(test.param.test_name); });

} // namespace
} // namespace tarvell

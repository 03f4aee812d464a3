// Connect and Divide never lose or tear a file the user named: a failed
// system call, a kill at any moment, or a full disk leaves every such file
// either as it was or with its whole new content (Add: its old content and
// whole records after it), and nothing but hidden temporary files beside it.
// The runs are whole courseutil runs on the host's real files.

#include "courseutil/tests/course_files.hpp"
#include "course/hole_record.hpp"
#include "platform/testing/scratch_directory.hpp"
#include "platform/testing/scripted_file_calls.hpp"
#include "courseutil/tests/write_safety_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ostream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvell::courseutil_testing {
namespace {

using testing::Bytes;
using testing::FileCall;
using testing::joined;
using testing::ScratchDirectory;
using testing::ScriptedFileCalls;

// Outputs written a record at a time: every record is a point where a
// call can fail or the process can be killed.
constexpr std::int32_t RECORD_BLOCK = HOLE_RECORD_SIZE;

// --- the contents the scenarios use, by name ---

const Bytes a = course_bytes(2, 1);
const Bytes b = course_bytes(1, 2);
const Bytes old = course_bytes(2, 9);
const Bytes source = course_bytes(3, 3);  // Divide's source, three pieces
const Bytes source2 = course_bytes(2, 3); // Divide's source named COURSE1.DAT
Bytes old_piece(int n)
{
    return course_bytes(1, 20 + n);
}
Bytes piece(int n)
{
    return record_bytes(n, 3);
}

const ContentNames CONTENTS = {
    {"a", a},
    {"b", b},
    {"old", old},
    {"a+b", joined({a, b})},
    {"old+a+b", joined({old, a, b})},
    {"a+a+b", joined({a, a, b})},
    {"source", source},
    {"source2", source2},
    {"old1", old_piece(1)},
    {"old2", old_piece(2)},
    {"old3", old_piece(3)},
    {"piece1", piece(1)},
    {"piece2", piece(2)},
    {"piece3", piece(3)},
    {"old1x3", course_bytes(3, 21)},
};

// --- scenarios: a folder, the keys, and what each named file must hold ---

#define ASKED_TEXT(name) "[Connect] filename :" name "\r\n" name " already exists. [O]verwrite / [A]dd ?"
#define ASKED(name) ASKED_TEXT(name)

enum class Scenario {
    CONNECT_OVERWRITE,             // A.DAT and B.DAT into OUT.DAT, answered O
    CONNECT_OVERWRITE_OTHER_OWNER, // the same, OUT.DAT owned by another user (root)
    CONNECT_OVERWRITE_HARD_LINKED, // the same, OUT.DAT also named LINK.BIN: written in place
    HARD_LINKED_OUTPUT_SHRINKS,    // the same, the old OUT.DAT longer (4 holes) than the new one
    HARD_LINKED_OUTPUT_OVER_64K,   // the same, a new OUT.DAT of 120 holes
    HARD_LINKED_PIECE_SHRINKS,     // A.DAT cut over a COURSE1.DAT of 3 holes also named HARD.BIN
    CONNECT_ADD,                   // A.DAT and B.DAT added to OUT.DAT
    CONNECT_ADD_INTO_CHOSEN,       // A.DAT and B.DAT added to A.DAT itself
    DIVIDE_OVER_PIECES,            // A.DAT cut over COURSE1..3.DAT that exist
    DIVIDE_SOURCE_AMONG_PIECES,    // COURSE1.DAT cut, over itself and COURSE2.DAT
};

const char* scenario_name(Scenario scenario)
{
    switch (scenario) {
    case Scenario::CONNECT_OVERWRITE: return "ConnectOverwrite";
    case Scenario::CONNECT_OVERWRITE_OTHER_OWNER: return "ConnectOverwriteOtherOwner";
    case Scenario::CONNECT_OVERWRITE_HARD_LINKED: return "ConnectOverwriteHardLinked";
    case Scenario::HARD_LINKED_OUTPUT_SHRINKS: return "HardLinkedOutputShrinks";
    case Scenario::HARD_LINKED_OUTPUT_OVER_64K: return "HardLinkedOutputOver64K";
    case Scenario::HARD_LINKED_PIECE_SHRINKS: return "HardLinkedPieceShrinks";
    case Scenario::CONNECT_ADD: return "ConnectAdd";
    case Scenario::CONNECT_ADD_INTO_CHOSEN: return "ConnectAddIntoChosen";
    case Scenario::DIVIDE_OVER_PIECES: return "DivideOverPieces";
    case Scenario::DIVIDE_SOURCE_AMONG_PIECES: break;
    }
    return "DivideSourceAmongPieces";
}

void PrintTo(Scenario scenario, std::ostream* out)
{
    *out << scenario_name(scenario);
}

bool needs_root(Scenario scenario)
{
    return scenario == Scenario::CONNECT_OVERWRITE_OTHER_OWNER;
}

// Writes the scenario's files into the current directory.
ScenarioFolder set_up(Scenario scenario)
{
    ScenarioFolder folder;
    switch (scenario) {
    case Scenario::CONNECT_OVERWRITE:
    case Scenario::CONNECT_OVERWRITE_OTHER_OWNER:
        folder.keys = "a{Down}acOUT.DAT{Enter}o";
        folder.files = {{"A.DAT", a, a, Identity::KEPT},
                        {"B.DAT", b, b, Identity::KEPT},
                        {"OUT.DAT", old, joined({a, b}), Identity::REPLACED}};
        break;
    case Scenario::CONNECT_OVERWRITE_HARD_LINKED:
    case Scenario::HARD_LINKED_OUTPUT_SHRINKS:
    case Scenario::HARD_LINKED_OUTPUT_OVER_64K: {
        const bool large = scenario == Scenario::HARD_LINKED_OUTPUT_OVER_64K;
        const Bytes first = large ? course_bytes(70, 1) : a;
        const Bytes second = large ? course_bytes(50, 2) : b;
        const Bytes former = scenario == Scenario::HARD_LINKED_OUTPUT_SHRINKS ? course_bytes(4, 9) : old;
        folder.keys = "a{Down}acOUT.DAT{Enter}o";
        folder.files = {{"A.DAT", first, first, Identity::KEPT},
                        {"B.DAT", second, second, Identity::KEPT},
                        {"OUT.DAT", former, joined({first, second}), Identity::KEPT, false, true}};
        break;
    }
    case Scenario::CONNECT_ADD:
        folder.keys = "a{Down}acOUT.DAT{Enter}a";
        folder.files = {{"A.DAT", a, a, Identity::KEPT},
                        {"B.DAT", b, b, Identity::KEPT},
                        {"OUT.DAT", old, joined({old, a, b}), Identity::KEPT, true}};
        folder.staged_beside = false;
        break;
    case Scenario::CONNECT_ADD_INTO_CHOSEN:
        folder.keys = "a{Down}acA.DAT{Enter}a";
        folder.files = {{"A.DAT", a, joined({a, a, b}), Identity::REPLACED},
                        {"B.DAT", b, b, Identity::KEPT},
                        {"OUT.DAT", old, old, Identity::KEPT}};
        break;
    case Scenario::DIVIDE_OVER_PIECES:
        folder.keys = "e";
        folder.files = {{"A.DAT", source, source, Identity::KEPT}};
        for (int n = 1; n <= 3; ++n)
            folder.files.push_back({"COURSE" + std::to_string(n) + ".DAT", old_piece(n), piece(n), Identity::REPLACED});
        break;
    case Scenario::DIVIDE_SOURCE_AMONG_PIECES:
        folder.keys = "e";
        folder.files = {{"COURSE1.DAT", source2, piece(1), Identity::REPLACED},
                        {"COURSE2.DAT", old_piece(2), piece(2), Identity::REPLACED}};
        break;
    case Scenario::HARD_LINKED_PIECE_SHRINKS:
        folder.keys = "e";
        folder.files = {{"A.DAT", source2, source2, Identity::KEPT},
                        {"COURSE1.DAT", course_bytes(3, 21), piece(1), Identity::KEPT, false, true},
                        {"COURSE2.DAT", {}, piece(2), Identity::MADE}};
        break;
    }
    for (const NamedFile& file : folder.files)
        if (file.identity != Identity::MADE)
            ScratchDirectory::write_file(file.name, file.before);
    if (scenario == Scenario::HARD_LINKED_PIECE_SHRINKS) {
        if (::link("COURSE1.DAT", "HARD.BIN") != 0)
            folder.setup_error = "link: " + error_text();
        folder.files.push_back({"HARD.BIN", folder.files[1].before, piece(1), Identity::KEPT, false, true});
    }
    if (scenario == Scenario::CONNECT_OVERWRITE_OTHER_OWNER && ::chown("OUT.DAT", OTHER_USER, OTHER_GROUP) != 0)
        folder.setup_error = "chown: " + error_text();
    if (scenario == Scenario::CONNECT_OVERWRITE_HARD_LINKED || scenario == Scenario::HARD_LINKED_OUTPUT_SHRINKS ||
        scenario == Scenario::HARD_LINKED_OUTPUT_OVER_64K) {
        if (::link("OUT.DAT", "LINK.BIN") != 0)
            folder.setup_error = "link: " + error_text();
        const NamedFile& out = folder.files[2];
        folder.files.push_back({"LINK.BIN", out.before, out.after, Identity::KEPT, false, true});
    }
    return folder;
}

// ---------------------------------------------------------------------------
// Kill at every file-changing call: after each kill every named file is as
// it was or whole and new, and only hidden temporaries are left besides.

// Kills in a scratch folder, outputs written a record at a time; the
// large in-place case in the program's own blocks, since the points that
// matter there are the copy's writes at the commit, not the staging ones.
KillRuns record_kill_runs(Scenario scenario)
{
    KillRuns runs;
    runs.set_up = [scenario] { return set_up(scenario); };
    runs.block_bytes = scenario == Scenario::HARD_LINKED_OUTPUT_OVER_64K ? FILE_BLOCK_BYTES : RECORD_BLOCK;
    return runs;
}

class KillAtEveryCall : public ::testing::TestWithParam<Scenario> {
protected:
    NewFileMask mask;
};

TEST_P(KillAtEveryCall, LeavesEveryNamedFileOldOrWhole)
{
    if (needs_root(GetParam()))
        WRITE_SAFETY_REQUIRE_ROOT();
    expect_whole_after_every_kill(record_kill_runs(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(WriteSafety, KillAtEveryCall,
                         ::testing::Values(Scenario::CONNECT_OVERWRITE, Scenario::CONNECT_OVERWRITE_OTHER_OWNER,
                                           Scenario::CONNECT_ADD, Scenario::CONNECT_ADD_INTO_CHOSEN,
                                           Scenario::DIVIDE_OVER_PIECES, Scenario::DIVIDE_SOURCE_AMONG_PIECES),
                         [](const ::testing::TestParamInfo<Scenario>& test) { return scenario_name(test.param); });

// An output with several hard links is written in place at the commit:
// the staged file is copied over the old one, which is then cut to its
// length. Up to that copy a kill leaves the old content whole; a kill inside
// it leaves the new content's first bytes over the old ones, with both the
// old and the whole new content kept under visible names beside it
// (OUT-old.DAT, OUT-new.DAT). Divide's pieces are written in place the same
// way when a piece's name has other links.
class KillInPlace : public KillAtEveryCall {};

TEST_P(KillInPlace, LeavesTheHardLinkedOutputOldWholeOrCutOnlyByTheFinalCopy)
{
    expect_whole_after_every_kill(record_kill_runs(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(WriteSafety, KillInPlace,
                         ::testing::Values(Scenario::HARD_LINKED_OUTPUT_SHRINKS, Scenario::HARD_LINKED_OUTPUT_OVER_64K,
                                           Scenario::HARD_LINKED_PIECE_SHRINKS),
                         [](const ::testing::TestParamInfo<Scenario>& test) { return scenario_name(test.param); });

// Every write of the copy over a hard-linked output failing in turn, with
// a full disk or an I/O error, once or from then on: OUT.DAT (and its other
// name) holds the old content or the whole new one, or the last line names
// the file that holds the whole new content, byte for byte (and, when the
// old file could not be made whole again, the one with its old content).
TEST(InPlaceFinalCopy, EveryFailedWriteLeavesTheOldOrTheNewContentAndSaysWhere)
{
    NewFileMask mask;
    const Bytes first = course_bytes(70, 1);
    const Bytes second = course_bytes(50, 2);
    const Bytes whole = joined({first, second});
    const Bytes former = course_bytes(4, 9);
    const std::string asked = ASKED_TEXT("OUT.DAT");
    long copy_writes_failed = 0;
    for (const int error : {ENOSPC, EIO}) {
        for (const int times : {1, -1}) {
            for (int after = 0;; ++after) {
                SCOPED_TRACE(std::string(error == EIO ? "EIO" : "ENOSPC") + " at write " + std::to_string(after) +
                             (times == 1 ? ", once" : ", from then on"));
                ASSERT_LT(after, 100) << "the run never got through";
                ScratchDirectory scratch;
                ScratchDirectory::write_file("A.DAT", first);
                ScratchDirectory::write_file("B.DAT", second);
                ScratchDirectory::write_file("OUT.DAT", former);
                ASSERT_EQ(::link("OUT.DAT", "LINK.BIN"), 0);
                ScriptedFileCalls calls;
                calls.fail(FileCall::WRITE, after, times, error);
                const UtilityEnd end = run_utility("a{Down}acOUT.DAT{Enter}o", calls);
                const Bytes now = ScratchDirectory::read_file("OUT.DAT");
                EXPECT_EQ(ScratchDirectory::read_file("LINK.BIN"), now);
                if (end.shown.ends_with("OUT.DAT: 2 courses joined")) {
                    EXPECT_EQ(now, whole);
                    EXPECT_EQ(ScratchDirectory::list(),
                              (std::vector<std::string>{"A.DAT", "B.DAT", "LINK.BIN", "OUT.DAT"}));
                    break;
                }
                const std::string last = end.shown.substr(end.shown.rfind('\n') + 1);
                if (last == "OUT.DAT: not changed") {
                    EXPECT_EQ(now, former);
                } else if (last == "OUT.DAT: not changed, new content kept in OUT-new.DAT") {
                    ++copy_writes_failed;
                    EXPECT_EQ(now, former);
                    EXPECT_EQ(ScratchDirectory::read_file("OUT-new.DAT"), whole);
                } else {
                    ++copy_writes_failed;
                    EXPECT_EQ(last,
                              "OUT.DAT: damaged, old content kept in OUT-old.DAT, new content kept in OUT-new.DAT");
                    EXPECT_EQ(ScratchDirectory::read_file("OUT-new.DAT"), whole);
                    EXPECT_EQ(ScratchDirectory::read_file("OUT-old.DAT"), former);
                }
                EXPECT_TRUE(end.shown.starts_with(asked)) << end.shown;
            }
        }
    }
    EXPECT_GT(copy_writes_failed, 0) << "no failure reached the copy over the old file";
}

// A kill in the middle of one long write of an Add (the kernel stops a
// write at a page when the process is killed) may leave part of a record
// at the end. The file is then listed with the holes it has, and the next
// Add first cuts that part, says so, and adds whole records after it.
TEST(AddKilledInAWrite, IsCutBackToWholeRecordsByTheNextAdd)
{
    NewFileMask mask;
    const Bytes first = course_bytes(30, 1); // one write of 18,060 bytes
    const Bytes former = course_bytes(2, 9);
    long torn = 0;
    for (long kill_at = 1;; ++kill_at) {
        SCOPED_TRACE("killed in file-changing call " + std::to_string(kill_at));
        ASSERT_LT(kill_at, 100) << "the run never got through";
        ScratchDirectory scratch;
        ScratchDirectory::write_file("A.DAT", first);
        ScratchDirectory::write_file("OUT.DAT", former);
        ChildSetup setup;
        setup.kill_at = kill_at;
        setup.tear_write = true;
        const ChildUtilityEnd end = run_utility_in_child("acOUT.DAT{Enter}a", setup);
        if (!end.killed) {
            EXPECT_EQ(ScratchDirectory::read_file("OUT.DAT"), joined({former, first}));
            break;
        }
        const Bytes now = ScratchDirectory::read_file("OUT.DAT");
        ASSERT_GE(now.size(), former.size());
        ASSERT_TRUE(std::equal(now.begin(), now.end(), joined({former, first}).begin()));
        const std::size_t part = (now.size() - former.size()) % HOLE_RECORD_SIZE;
        if (part == 0)
            continue;
        ++torn;
        // Listed with its whole holes, then cut back by the next Add of
        // nothing at all.
        const UtilityEnd listed = run_utility("q");
        EXPECT_EQ(listed.status, 0);
        const UtilityEnd next = run_utility("cOUT.DAT{Enter}a");
        EXPECT_EQ(next.shown, "[Connect] filename :OUT.DAT\r\nOUT.DAT already exists. [O]verwrite / [A]dd ?\r\n"
                              "OUT.DAT: " +
                                  std::to_string(part) +
                                  " bytes of a cut-off hole removed from its end\r\nOUT.DAT: 0 courses added");
        const Bytes cut = ScratchDirectory::read_file("OUT.DAT");
        EXPECT_EQ(cut.size(), now.size() - part);
        EXPECT_EQ(Bytes(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(cut.size())), cut);
        for (const std::string& name : ScratchDirectory::list())
            EXPECT_FALSE(is_hidden_temporary(name)) << "left after the next Add: " << name;
    }
    EXPECT_GT(torn, 0) << "no kill tore a record";
}

// Divide's new pieces are files without a name, made ahead by a helper
// thread, each named once it is whole: a kill from outside at any moment
// (before the first piece, among them, near the end) leaves each piece
// whole or absent, and no other file.
TEST(DivideKilledFromOutside, LeavesEachPieceWholeOrAbsent)
{
    NewFileMask mask;
    constexpr int HOLES = 3000;
    const Bytes course = course_bytes(HOLES, 5);
    int cut_short = 0; // runs the kill ended before their last piece
    for (const int made_first : {0, 1, 40, 1500, 2900}) {
        SCOPED_TRACE("killed once COURSE" + std::to_string(made_first) + ".DAT was there");
        ScratchDirectory scratch;
        ScratchDirectory::write_file("A.DAT", course);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(30);
            ::_exit(run_utility("e").status);
        }
        // Waits for the piece, looking every 50 microseconds.
        const std::string waited = "COURSE" + std::to_string(made_first) + ".DAT";
        struct stat info {};
        for (int look = 0; made_first > 0 && look < 400000 && ::stat(waited.c_str(), &info) != 0; ++look)
            ::usleep(50);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The pieces are named in order: those there are the first ones.
        int present = 0;
        int last = 0;
        for (const std::string& name : ScratchDirectory::list()) {
            if (name == "A.DAT")
                continue;
            const int hole = name.starts_with("COURSE") ? std::atoi(name.c_str() + 6) : 0;
            ASSERT_EQ(name, "COURSE" + std::to_string(hole) + ".DAT") << "left: " << name;
            ASSERT_TRUE(hole >= 1 && hole <= HOLES) << name;
            EXPECT_EQ(ScratchDirectory::read_file(name), record_bytes(hole, 5)) << name;
            ++present;
            last = std::max(last, hole);
        }
        EXPECT_EQ(last, present);
        EXPECT_GE(present, made_first);
        // On a busy machine the kill of a late case may land only after the
        // last piece, while the program ends: that run proves nothing, but
        // is no fault either.
        if (WIFSIGNALED(status) && present < HOLES)
            ++cut_short;
    }
    EXPECT_GT(cut_short, 0) << "no kill came before the last piece";
}

// ---------------------------------------------------------------------------
// One failing system call: the message, and the folder afterwards.

struct FailedCallCase {
    const char* test_name;
    Scenario scenario;
    FileCall call;
    int succeed_first; // calls of that kind that succeed before the failure
    int error;
    const char* shown;
    Names after;
    int fail_times = -1; // calls that fail then (-1: every one after)
};

void PrintTo(const FailedCallCase& row, std::ostream* out)
{
    *out << row.test_name;
}

const std::string A_LINE = "A.DAT: file 644 a";
const std::string B_LINE = "B.DAT: file 644 b";
const std::string OLD_OUT = "OUT.DAT: file 644 old";

// clang-format off
#define NOT_CHANGED(name) "\r\n" name ": not changed"
#define BOTH_CONNECTED "\r\nA.DAT ... Connected\r\nB.DAT ... Connected"
const FailedCallCase FAILED_CALLS[] = {
    // Connect O: the old OUT.DAT stays until the new one is complete.
    {"ConnectOverwrite_CreateFails", Scenario::CONNECT_OVERWRITE, FileCall::CREATE, 0, ENOSPC,
     ASKED("OUT.DAT") "File Write Error\r\n[Error] Output file cannot be accessed." NOT_CHANGED("OUT.DAT"),
     {A_LINE, B_LINE, OLD_OUT}},
    {"ConnectOverwrite_FirstWriteFails", Scenario::CONNECT_OVERWRITE, FileCall::WRITE, 0, ENOSPC,
     ASKED("OUT.DAT") "\r\n[Error] Data writing" NOT_CHANGED("OUT.DAT"), {A_LINE, B_LINE, OLD_OUT}},
    {"ConnectOverwrite_WriteInTheSecondFileFails", Scenario::CONNECT_OVERWRITE, FileCall::WRITE, 2, ENOSPC,
     ASKED("OUT.DAT") "\r\nA.DAT ... Connected\r\n[Error] Data writing" NOT_CHANGED("OUT.DAT"),
     {A_LINE, B_LINE, OLD_OUT}},
    {"ConnectOverwrite_ModeFails", Scenario::CONNECT_OVERWRITE, FileCall::FCHMOD, 0, EPERM,
     ASKED("OUT.DAT") BOTH_CONNECTED "\r\n[Error] Data writing" NOT_CHANGED("OUT.DAT"), {A_LINE, B_LINE, OLD_OUT}},
    {"ConnectOverwrite_SyncFails", Scenario::CONNECT_OVERWRITE, FileCall::FSYNC, 0, EIO,
     ASKED("OUT.DAT") BOTH_CONNECTED "\r\n[Error] Data writing" NOT_CHANGED("OUT.DAT"), {A_LINE, B_LINE, OLD_OUT}},
    {"ConnectOverwrite_RenameFails", Scenario::CONNECT_OVERWRITE, FileCall::RENAME, 0, EIO,
     ASKED("OUT.DAT") BOTH_CONNECTED "\r\n[Error] Data writing" NOT_CHANGED("OUT.DAT"), {A_LINE, B_LINE, OLD_OUT}},
    // The new file cannot be given the old one's owner: the output is
    // written in place instead, and keeps its owner.
    {"ConnectOverwriteOtherOwner_OwnerFails", Scenario::CONNECT_OVERWRITE_OTHER_OWNER, FileCall::FCHOWN, 0, EPERM,
     ASKED("OUT.DAT") BOTH_CONNECTED "\r\nOUT.DAT: 2 courses joined",
     {A_LINE, B_LINE, "OUT.DAT: file 644 a+b, owner 65534:65534"}},
    // In place over a hard-linked file: room for the new content is
    // reserved before the old content is touched.
    {"ConnectOverwriteHardLinked_ReserveFails", Scenario::CONNECT_OVERWRITE_HARD_LINKED, FileCall::RESERVE, 0, ENOSPC,
     ASKED("OUT.DAT") BOTH_CONNECTED "\r\n[Error] Data writing" NOT_CHANGED("OUT.DAT"),
     {A_LINE, B_LINE, "LINK.BIN: file 644 old, 2 links", "OUT.DAT: file 644 old, 2 links"}},
    {"ConnectOverwriteHardLinked_WriteFails", Scenario::CONNECT_OVERWRITE_HARD_LINKED, FileCall::WRITE, 2, ENOSPC,
     ASKED("OUT.DAT") "\r\nA.DAT ... Connected\r\n[Error] Data writing" NOT_CHANGED("OUT.DAT"),
     {A_LINE, B_LINE, "LINK.BIN: file 644 old, 2 links", "OUT.DAT: file 644 old, 2 links"}},
    // The copy over the old file fails (the three records staged, the copy
    // of the old content made; then the one write of the copy): the old
    // file is made whole again from its copy, and the new content is kept
    // under a visible name the message gives.
    {"ConnectOverwriteHardLinked_FinalCopyFails", Scenario::CONNECT_OVERWRITE_HARD_LINKED, FileCall::WRITE, 4, EIO,
     ASKED("OUT.DAT") BOTH_CONNECTED "\r\n[Error] Data writing\r\nOUT.DAT: not changed, new content kept in OUT-new.DAT",
     {A_LINE, B_LINE, "LINK.BIN: file 644 old, 2 links", "OUT-new.DAT: file 600 a+b", "OUT.DAT: file 644 old, 2 links"},
     1},
    {"ConnectOverwriteHardLinked_FinalFlushFails", Scenario::CONNECT_OVERWRITE_HARD_LINKED, FileCall::FSYNC, 2, EIO,
     ASKED("OUT.DAT") BOTH_CONNECTED "\r\n[Error] Data writing\r\nOUT.DAT: not changed, new content kept in OUT-new.DAT",
     {A_LINE, B_LINE, "LINK.BIN: file 644 old, 2 links", "OUT-new.DAT: file 600 a+b", "OUT.DAT: file 644 old, 2 links"},
     1},
    // ... and when it cannot be made whole again either, both contents are
    // kept and named.
    {"ConnectOverwriteHardLinked_FinalCopyAndItsUndoingFail", Scenario::CONNECT_OVERWRITE_HARD_LINKED, FileCall::WRITE,
     4, EIO,
     ASKED("OUT.DAT") BOTH_CONNECTED "\r\n[Error] Data writing\r\n"
     "OUT.DAT: damaged, old content kept in OUT-old.DAT, new content kept in OUT-new.DAT",
     {A_LINE, B_LINE, "LINK.BIN: file 644 old, 2 links", "OUT-new.DAT: file 600 a+b", "OUT-old.DAT: file 600 old",
      "OUT.DAT: file 644 old, 2 links"}},

    // Connect A: what reached the file is cut off again. (The first write
    // is the Add's note of the old length.)
    {"ConnectAdd_FirstWriteFails", Scenario::CONNECT_ADD, FileCall::WRITE, 0, ENOSPC,
     ASKED("OUT.DAT") "\r\n[Error] Data writing" NOT_CHANGED("OUT.DAT"), {A_LINE, B_LINE, OLD_OUT}},
    {"ConnectAdd_WriteInTheSecondFileFails", Scenario::CONNECT_ADD, FileCall::WRITE, 3, ENOSPC,
     ASKED("OUT.DAT") "\r\nA.DAT ... Connected\r\n[Error] Data writing" NOT_CHANGED("OUT.DAT"),
     {A_LINE, B_LINE, OLD_OUT}},
    {"ConnectAdd_SyncFails", Scenario::CONNECT_ADD, FileCall::FSYNC, 0, EIO,
     ASKED("OUT.DAT") BOTH_CONNECTED "\r\n[Error] Data writing" NOT_CHANGED("OUT.DAT"), {A_LINE, B_LINE, OLD_OUT}},

    // Connect A into a chosen file: a new whole file, or the old one.
    {"ConnectAddIntoChosen_CopyOfTheFormerContentFails", Scenario::CONNECT_ADD_INTO_CHOSEN, FileCall::WRITE, 0,
     ENOSPC, ASKED("A.DAT") "File Write Error\r\n[Error] Output file cannot be accessed." NOT_CHANGED("A.DAT"),
     {A_LINE, B_LINE, OLD_OUT}},
    {"ConnectAddIntoChosen_WriteInTheSecondFileFails", Scenario::CONNECT_ADD_INTO_CHOSEN, FileCall::WRITE, 4, ENOSPC,
     ASKED("A.DAT") "\r\nA.DAT ... Connected\r\n[Error] Data writing" NOT_CHANGED("A.DAT"), {A_LINE, B_LINE, OLD_OUT}},
    {"ConnectAddIntoChosen_RenameFails", Scenario::CONNECT_ADD_INTO_CHOSEN, FileCall::RENAME, 0, EIO,
     ASKED("A.DAT") BOTH_CONNECTED "\r\n[Error] Data writing" NOT_CHANGED("A.DAT"), {A_LINE, B_LINE, OLD_OUT}},

    // Divide: the pieces are written, then the disk is flushed once and
    // the pieces that replace files are renamed into place. The pieces
    // before a failure are new, the failing one and those after it are as
    // they were.
    {"DivideOverPieces_CreateOfTheSecondFails", Scenario::DIVIDE_OVER_PIECES, FileCall::CREATE, 1, ENOSPC,
     "\r\nCOURSE1.DAT is created.[Error] File creating\r\n",
     {"A.DAT: file 644 source", "COURSE1.DAT: file 644 piece1", "COURSE2.DAT: file 644 old2",
      "COURSE3.DAT: file 644 old3"}},
    {"DivideOverPieces_WriteOfTheSecondFails", Scenario::DIVIDE_OVER_PIECES, FileCall::WRITE, 1, ENOSPC,
     "\r\nCOURSE1.DAT is created.[Error] File writing\r\n",
     {"A.DAT: file 644 source", "COURSE1.DAT: file 644 piece1", "COURSE2.DAT: file 644 old2",
      "COURSE3.DAT: file 644 old3"}},
    // The disk cannot be flushed: no replacing piece takes its name.
    {"DivideOverPieces_FlushOfTheDiskFails", Scenario::DIVIDE_OVER_PIECES, FileCall::SYNC_FILE_SYSTEM, 0, EIO,
     "\r\nCOURSE1.DAT is created.\r\nCOURSE2.DAT is created.\r\nCOURSE3.DAT is created.\r\n[Error] File writing\r\n",
     {"A.DAT: file 644 source", "COURSE1.DAT: file 644 old1", "COURSE2.DAT: file 644 old2",
      "COURSE3.DAT: file 644 old3"}},
    {"DivideOverPieces_RenameOfTheThirdFails", Scenario::DIVIDE_OVER_PIECES, FileCall::RENAME, 2, EIO,
     "\r\nCOURSE1.DAT is created.\r\nCOURSE2.DAT is created.\r\nCOURSE3.DAT is created.\r\n[Error] File writing\r\n",
     {"A.DAT: file 644 source", "COURSE1.DAT: file 644 piece1", "COURSE2.DAT: file 644 piece2",
      "COURSE3.DAT: file 644 old3"}},
    // A piece over a hard-linked file is written in place; when the copy
    // over it fails, it is made whole again and the new piece is kept, and
    // said so.
    {"HardLinkedPiece_FinalCopyFails", Scenario::HARD_LINKED_PIECE_SHRINKS, FileCall::WRITE, 2, EIO,
     "[Error] File writing\r\nCOURSE1.DAT: not changed, new content kept in COURSE1-new.DAT\r\n",
     {"A.DAT: file 644 source2", "COURSE1-new.DAT: file 600 piece1", "COURSE1.DAT: file 644 old1x3, 2 links",
      "HARD.BIN: file 644 old1x3, 2 links"},
     1},
    // The source is the first piece's name: it stays whole until its
    // piece replaces it, at the end.
    {"DivideSourceAmongPieces_RenameOfTheFirstFails", Scenario::DIVIDE_SOURCE_AMONG_PIECES, FileCall::RENAME, 0, EIO,
     "\r\nCOURSE1.DAT is created.\r\nCOURSE2.DAT is created.\r\n[Error] File writing\r\n",
     {"COURSE1.DAT: file 644 source2", "COURSE2.DAT: file 644 old2"}},
};
#undef BOTH_CONNECTED
#undef NOT_CHANGED
// clang-format on

class FailedCallTable : public ::testing::TestWithParam<FailedCallCase> {
protected:
    NewFileMask mask;
    ScratchDirectory scratch;
};

TEST_P(FailedCallTable, ReportsAndLeavesNoFileTorn)
{
    const FailedCallCase& row = GetParam();
    if (needs_root(row.scenario))
        WRITE_SAFETY_REQUIRE_ROOT();
    const ScenarioFolder folder = set_up(row.scenario);
    ASSERT_EQ(folder.setup_error, "");
    ScriptedFileCalls calls;
    calls.failing = true;
    calls.fail_call = row.call;
    calls.fail_after = row.succeed_first;
    calls.fail_errno = row.error;
    calls.fail_times = row.fail_times;
    const UtilityEnd end = run_utility(folder.keys, calls, RECORD_BLOCK);
    EXPECT_EQ(end.shown, row.shown);
    EXPECT_EQ(end.status, 1);
    EXPECT_EQ(describe_folder(CONTENTS), row.after);
}

INSTANTIATE_TEST_SUITE_P(WriteSafety, FailedCallTable, ::testing::ValuesIn(FAILED_CALLS),
                         [](const ::testing::TestParamInfo<FailedCallCase>& test) {
                             return std::string(test.param.test_name);
                         });

} // namespace
} // namespace tarvell::courseutil_testing

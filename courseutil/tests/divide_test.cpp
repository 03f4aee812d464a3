/*
 * Drives the Divide command by key script, with e dividing the file under the cursor into
 * COURSE1.DAT, COURSE2.DAT and so on, one hole each. Each test writes its course files, sets up
 * any failure in files, calls run, then compares the console text, the directory listing and the
 * bytes on disk. The status is 1 in every test here, whether Divide succeeds or fails, so only the
 * text and the files tell the outcome.
 */
#include "courseutil/tests/utility_fixture.hpp"
#include "platform/testing/test_name.hpp"

#include <sys/stat.h>
#include <unistd.h>

namespace tarvell::courseutil_testing {
namespace {

using testing::ScratchDirectory;
using Names = std::vector<std::string>;

class DivideTest : public CourseUtilityTest {
protected:
    DivideTest() { console_kind = ConsoleKind::TEXT; }
};

TEST_F(DivideTest, EachHoleBecomesAFileOfItsOwnReplacingOldOnes)
{
    write_course("THREE.DAT", 3, 7);
    ScratchDirectory::write_text("COURSE2.DAT", "an old file of that name");
    EXPECT_EQ(run("e"), 1); // the old COURSE2.DAT is no course file: THREE.DAT alone is listed
    for (int hole = 1; hole <= 3; ++hole)
        EXPECT_EQ(ScratchDirectory::read_file("COURSE" + std::to_string(hole) + ".DAT"), record_bytes(hole, 7));
    EXPECT_EQ(ScratchDirectory::read_file("THREE.DAT"), course_bytes(3, 7));
    // The leading 0/ comes from the scan: COURSE2.DAT is found first but is too short for a
    // record, so THREE.DAT is announced with no file listed before it.
    EXPECT_EQ(host.output, "0/\r\nCOURSE1.DAT is created.\r\nCOURSE2.DAT is created.\r\nCOURSE3.DAT is created.");
    EXPECT_EQ(ScratchDirectory::list(), (Names{"COURSE1.DAT", "COURSE2.DAT", "COURSE3.DAT", "THREE.DAT"}));
}

// A file whose end is cut off in the middle of a hole (a killed writer of
// another program) is listed with its whole holes, and only those become
// pieces; Connect takes only those too, and says so.
TEST_F(DivideTest, ACutOffEndIsLeftOutOfThePiecesAndOfAConnect)
{
    std::vector<std::uint8_t> cut = course_bytes(2, 5);
    // 1204 + 300 = 1504 bytes: two whole holes and 300 of the 602 bytes of a third.
    cut.resize(cut.size() + 300, 0x44);
    ScratchDirectory::write_file("CUT.DAT", cut);
    EXPECT_EQ(run("e"), 1);
    EXPECT_EQ(host.output, "\r\nCOURSE1.DAT is created.\r\nCOURSE2.DAT is created.");
    EXPECT_EQ(ScratchDirectory::read_file("COURSE2.DAT"), record_bytes(2, 5));
    EXPECT_EQ(ScratchDirectory::list(), (Names{"COURSE1.DAT", "COURSE2.DAT", "CUT.DAT"}));

    // The second run scans again. With the pieces gone CUT.DAT is the only entry, so a chooses it;
    // otherwise the cursor would be on COURSE1.DAT.
    for (const char* piece : {"COURSE1.DAT", "COURSE2.DAT"})
        ASSERT_EQ(::unlink(piece), 0);
    EXPECT_EQ(run("acOUT.DAT{Enter}"), 1);
    EXPECT_EQ(ScratchDirectory::read_file("OUT.DAT"), course_bytes(2, 5));
    EXPECT_TRUE(
        host.output.ends_with("\r\nCUT.DAT ... Connected (its cut-off end left out)\r\nOUT.DAT: 1 course joined"))
        << host.output;
}

TEST_F(DivideTest, AnEmptyFileMakesNoFileAndSaysNothing)
{
    ScratchDirectory::write_file("EMPTY.DAT", {});
    EXPECT_EQ(run("e"), 1);
    EXPECT_EQ(host.output, "");
    EXPECT_EQ(ScratchDirectory::list(), (Names{"EMPTY.DAT"}));
}

TEST_F(DivideTest, TheScreenIsClearedAndTheTextStartsAtTheTop)
{
    console_kind = ConsoleKind::GRAPHICS;
    write_course("ONE.DAT", 1, 1);
    EXPECT_EQ(run("e"), 1);
    // Every created message begins with a line break, which leaves the first screen line empty.
    EXPECT_EQ(console_text(machine().video()), "\nCOURSE1.DAT is created.");
}

// The source is one of the names Divide writes: every record still comes
// from the source as it was.
TEST_F(DivideTest, ASourceNamedLikeAnOutput)
{
    // Piece 2 takes the source's own name while hole 3 is still to be read. The third piece comes
    // out right only if the source's old contents stay readable after that replacement.
    write_course("COURSE2.DAT", 3, 4);
    EXPECT_EQ(run("e"), 1);
    for (int hole = 1; hole <= 3; ++hole)
        EXPECT_EQ(ScratchDirectory::read_file("COURSE" + std::to_string(hole) + ".DAT"), record_bytes(hole, 4));
    EXPECT_EQ(ScratchDirectory::list(), (Names{"COURSE1.DAT", "COURSE2.DAT", "COURSE3.DAT"}));
}

TEST_F(DivideTest, ASourceThatIsItsOwnOnlyPiece)
{
    write_course("COURSE1.DAT", 1, 4);
    EXPECT_EQ(run("e"), 1);
    EXPECT_EQ(ScratchDirectory::read_file("COURSE1.DAT"), course_bytes(1, 4));
    EXPECT_EQ(host.output, "\r\nCOURSE1.DAT is created.");
}

TEST_F(DivideTest, ASourceThatAnOutputNameLinksTo)
{
    write_course("X.DAT", 2, 5);
    // Both names now lead to the same file. Writing piece 1 into it in place would cut X.DAT down
    // to one hole, so COURSE1.DAT has to become a new file and leave X.DAT with its two.
    ASSERT_EQ(::link("X.DAT", "COURSE1.DAT"), 0);
    EXPECT_EQ(run("{Down}e"), 1); // X.DAT
    EXPECT_EQ(ScratchDirectory::read_file("COURSE1.DAT"), record_bytes(1, 5));
    EXPECT_EQ(ScratchDirectory::read_file("COURSE2.DAT"), record_bytes(2, 5));
    EXPECT_EQ(ScratchDirectory::read_file("X.DAT"), course_bytes(2, 5));
}

TEST_F(DivideTest, ASourceThatCannotBeOpened)
{
    write_course("ONE.DAT", 1, 1);
    files.fail_open_name = "ONE.DAT";
    EXPECT_EQ(run("e"), 1);
    EXPECT_EQ(host.output, "[Error] File Reading\r\n");
    EXPECT_EQ(ScratchDirectory::list(), (Names{"ONE.DAT"}));
}

TEST_F(DivideTest, StopsAtTheFirstOutputThatCannotBeCreated)
{
    write_course("THREE.DAT", 3, 1);
    ::mkdir("COURSE2.DAT", 0755);
    // The directory is not listed, so THREE.DAT is the only entry and {Down} leaves the cursor on
    // it. Divide gets through piece 1 and ends at piece 2, whose name is taken by the directory.
    EXPECT_EQ(run("{Down}e"), 1);
    EXPECT_EQ(host.output, "\r\nCOURSE1.DAT is created.[Error] File creating\r\n");
    EXPECT_EQ(ScratchDirectory::read_file("COURSE1.DAT"), record_bytes(1, 1));
    EXPECT_FALSE(ScratchDirectory::exists("COURSE3.DAT"));
}

// A piece that could not be written whole is not left behind; the pieces
// before it stay.
struct FailureCase {
    const char* what;
    // One piece uses up 602 of these, so 900 lets the first piece through and fails inside the
    // second. The value -1 means that no write fails; reads_before_failure works the same way,
    // with 300 falling in the first piece and 603 just after it.
    long writes_before_failure;
    // A failing close is reported as a writing error and costs the piece, even though all its
    // writes succeeded.
    bool fail_close;
    long reads_before_failure;
    const char* output;
    Names left;
};

class DivideFailureTable : public DivideTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DivideFailureTable, ReportsAndRemovesTheBrokenPiece)
{
    write_course("TWO.DAT", 2, 3);
    files.writes_before_failure = GetParam().writes_before_failure;
    files.fail_close = GetParam().fail_close;
    files.reads_before_failure = GetParam().reads_before_failure;
    EXPECT_EQ(run("e"), 1);
    EXPECT_EQ(host.output, GetParam().output);
    EXPECT_EQ(ScratchDirectory::list(), GetParam().left);
    EXPECT_EQ(ScratchDirectory::read_file("TWO.DAT"), course_bytes(2, 3));
    // COURSE1.DAT exists only in the rows where the failure comes after the first piece, and then
    // it must hold the whole first hole.
    if (ScratchDirectory::exists("COURSE1.DAT")) {
        EXPECT_EQ(ScratchDirectory::read_file("COURSE1.DAT"), record_bytes(1, 3));
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Failures, DivideFailureTable,
    ::testing::Values(
        FailureCase{"write in the second piece", 900, false, -1,
                    "\r\nCOURSE1.DAT is created.[Error] File writing\r\n", {"COURSE1.DAT", "TWO.DAT"}},
        FailureCase{"close", -1, true, -1, "[Error] File writing\r\n", {"TWO.DAT"}},
        FailureCase{"read in the first piece", -1, false, 300, "[Error] File Reading\r\n", {"TWO.DAT"}},
        FailureCase{"read at the end test", -1, false, 603,
                    "\r\nCOURSE1.DAT is created.[Error] File Reading\r\n", {"COURSE1.DAT", "TWO.DAT"}}),
    [](const ::testing::TestParamInfo<FailureCase>& test) { return testing::test_name(test.param.what); });
// clang-format on

TEST_F(DivideTest, AFailedReplaceOfTheSourceLeavesItWhole)
{
    write_course("COURSE1.DAT", 2, 6);
    // Piece 1 would replace the two-hole source with a single hole. As its close fails, the source
    // must keep both holes, which means the new contents may take over the name only after a
    // successful close, and no temporary file may stay in the directory.
    files.fail_close = true;
    EXPECT_EQ(run("e"), 1);
    EXPECT_EQ(host.output, "[Error] File writing\r\n");
    EXPECT_EQ(ScratchDirectory::list(), (Names{"COURSE1.DAT"}));
    EXPECT_EQ(ScratchDirectory::read_file("COURSE1.DAT"), course_bytes(2, 6));
}

} // namespace
} // namespace tarvell::courseutil_testing

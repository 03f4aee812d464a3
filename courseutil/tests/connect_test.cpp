/*
 * Tests Connect from the keys typed to the bytes on disk: a key script runs the whole utility, and
 * the tests then compare the exit status, the files and the console text. In a script, the keys up
 * to the command c move the cursor and choose files; those after it type the output name and, when
 * that file exists, the answer to the question. The fixture writes three courses and keeps their
 * bytes, so an expected result is written as a sequence of a, b and c. The later tests make
 * opening, reading, writing or closing fail through the fixture's file system.
 */
#include "courseutil/tests/utility_fixture.hpp"

#include "platform/testing/joined_bytes.hpp"

#include <sys/stat.h>
#include <unistd.h>

namespace tarvell::courseutil_testing {
namespace {

using testing::Bytes;
using testing::joined;
using testing::ScratchDirectory;

// A.DAT (2 holes), B.DAT (1 hole) and C.DAT (3 holes), listed in that
// order; the messages are read from host.output, after the scan's "1/2/".
class ConnectTest : public CourseUtilityTest {
protected:
    ConnectTest()
    {
        console_kind = ConsoleKind::TEXT;
        write_course("A.DAT", 2, 1);
        write_course("B.DAT", 1, 2);
        write_course("C.DAT", 3, 3);
    }
    // The arguments repeat those of write_course above and must change with them, or the
    // comparisons with the files would fail.
    const Bytes a = course_bytes(2, 1);
    const Bytes b = course_bytes(1, 2);
    const Bytes c = course_bytes(3, 3);
};

TEST_F(ConnectTest, CopiesTheChosenFilesInListOrder)
{
    // The cursor goes to row 2, back to row 0, then to row 1, so the list holds entries 2, 0, 1:
    // an order that differs from the catalogue's.
    EXPECT_EQ(run("{Down}{Down}a{Up}{Up}a{Down}acNEW.DAT{Enter}"), 1);
    EXPECT_EQ(ScratchDirectory::read_file("NEW.DAT"), joined({c, a, b}));
    // Each report starts with its own line break, so the blank line after the typed name is
    // expected and the text ends without a break.
    EXPECT_EQ(host.output, "1/2/[Connect] filename :NEW.DAT\r\n"
                           "\r\nC.DAT ... Connected\r\nA.DAT ... Connected\r\nB.DAT ... Connected"
                           "\r\nNEW.DAT: 3 courses joined");
    EXPECT_EQ(ScratchDirectory::list(), (std::vector<std::string>{"A.DAT", "B.DAT", "C.DAT", "NEW.DAT"}));
}

TEST_F(ConnectTest, TheSameFileChosenTwiceIsCopiedTwice)
{
    EXPECT_EQ(run("aacNEW.DAT{Enter}"), 1);
    EXPECT_EQ(ScratchDirectory::read_file("NEW.DAT"), joined({a, a}));
}

TEST_F(ConnectTest, AnExistingOutputIsAskedAboutAndAddedTo)
{
    ScratchDirectory::write_text("OUT.DAT", "former");
    // x, Enter and an arrow key are no answer; the answer is not echoed.
    EXPECT_EQ(run("a{Down}acOUT.DAT{Enter}x{Enter}{End}a"), 1);
    const std::string former = "former";
    // The old content, here plain text and no course, stays in front byte for byte.
    EXPECT_EQ(ScratchDirectory::read_file("OUT.DAT"), joined({Bytes(former.begin(), former.end()), a, b}));
    EXPECT_EQ(host.output, "1/2/[Connect] filename :OUT.DAT\r\n"
                           "OUT.DAT already exists. [O]verwrite / [A]dd ?"
                           "\r\nA.DAT ... Connected\r\nB.DAT ... Connected"
                           "\r\nOUT.DAT: 2 courses added");
    // No key left over shows that x, Enter and End were taken and passed over while the question
    // waited.
    EXPECT_EQ(host.keys_left(), 0u);
}

TEST_F(ConnectTest, AnExistingOutputAnsweredOIsReplaced)
{
    ScratchDirectory::write_text("OUT.DAT", "former");
    // The answer counts in either case: a capital O here, a small o in the tests below.
    EXPECT_EQ(run("acOUT.DAT{Enter}O"), 1);
    EXPECT_EQ(ScratchDirectory::read_file("OUT.DAT"), a);
}

TEST_F(ConnectTest, NothingChosenMakesAnEmptyOutputOrLeavesItAsItWas)
{
    EXPECT_EQ(run("cNEW.DAT{Enter}"), 1);
    EXPECT_TRUE(ScratchDirectory::exists("NEW.DAT"));
    EXPECT_TRUE(ScratchDirectory::read_file("NEW.DAT").empty());
    EXPECT_EQ(host.output, "1/2/[Connect] filename :NEW.DAT\r\n\r\nNEW.DAT: 0 courses joined");
}

TEST_F(ConnectTest, NothingChosenAddedToLeavesTheOutputAsItWas)
{
    // B.DAT exists from the fixture, so the question is asked even with an empty list. The
    // directory listing shows that no work file stays behind.
    EXPECT_EQ(run("cB.DAT{Enter}A"), 1);
    EXPECT_EQ(ScratchDirectory::read_file("B.DAT"), b);
    EXPECT_EQ(ScratchDirectory::list(), (std::vector<std::string>{"A.DAT", "B.DAT", "C.DAT"}));
}

struct UnusableName {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* what;
    std::string name;
    std::string outcome; // the last line, for a name that was given
};

class UnusableNameTable : public ConnectTest, public ::testing::WithParamInterface<UnusableName> {};

TEST_P(UnusableNameTable, ReportsTheOutputAndTouchesNoSource)
{
    ::mkdir("folder", 0755);
    EXPECT_EQ(run("a{Down}ac" + GetParam().name + "{Enter}"), 1);
    // The first line break ends the line with the typed name, which differs from row to row; only
    // the text after it is compared.
    EXPECT_EQ(host.output.substr(host.output.find("\r\n") + 2),
              "File Write Error\r\n[Error] Output file cannot be accessed." + GetParam().outcome);
    EXPECT_EQ(ScratchDirectory::read_file("A.DAT"), a);
    EXPECT_EQ(ScratchDirectory::read_file("B.DAT"), b);
    // The folder is made for every row, so it is always listed. Nothing else may appear, such as a
    // file under a shortened form of the long name.
    EXPECT_EQ(ScratchDirectory::list(), (std::vector<std::string>{"A.DAT", "B.DAT", "C.DAT", "folder"}));
}

// The empty and the overlong name expect no last line; the two that are taken as names but cannot
// be written do.
INSTANTIATE_TEST_SUITE_P(
    Names, UnusableNameTable,
    ::testing::Values(UnusableName{"enter_at_once", "", ""},
                      UnusableName{"a_directory", "folder", "\r\nfolder: not changed"},
                      UnusableName{"in_no_directory", "missing/OUT.DAT", "\r\nmissing/OUT.DAT: not changed"},
                      UnusableName{"longer_than_the_name_buffer", std::string(80, 'x'), ""}),
    [](const ::testing::TestParamInfo<UnusableName>& test) { return std::string(test.param.what); });

TEST_F(ConnectTest, StopsAtTheFirstFileThatCannotBeOpened)
{
    files.fail_open_name = "B.DAT";
    EXPECT_EQ(run("a{Down}a{Down}acNEW.DAT{Enter}"), 1);
    // A source that cannot be opened ends the joining but keeps what was joined before it, unlike
    // the failed reads and writes below, which leave no new output.
    EXPECT_EQ(ScratchDirectory::read_file("NEW.DAT"), a);
    EXPECT_EQ(host.output, "1/2/[Connect] filename :NEW.DAT\r\n\r\nA.DAT ... Connected\r\n[Error] Data reading"
                           "\r\nNEW.DAT: 1 course joined");
}

// The output is one of the chosen files: each source is read as it was
// before the command, and the result is what distinct files would give.
TEST_F(ConnectTest, IntoAChosenFileOverwritten)
{
    // A.DAT is both the first source and the output. Emptying it on opening would lose its two
    // holes before they were read.
    EXPECT_EQ(run("a{Down}acA.DAT{Enter}o"), 1);
    EXPECT_EQ(ScratchDirectory::read_file("A.DAT"), joined({a, b}));
    EXPECT_EQ(ScratchDirectory::read_file("B.DAT"), b);
    EXPECT_EQ(ScratchDirectory::list(), (std::vector<std::string>{"A.DAT", "B.DAT", "C.DAT"}));
}

TEST_F(ConnectTest, IntoAChosenFileAddedTo)
{
    EXPECT_EQ(run("a{Down}acA.DAT{Enter}a"), 1);
    // The former content comes first, then A.DAT again as a source, then B.DAT: 2 + 2 + 1 = 5
    // holes. The source must end where it ended before the command, not grow with the output.
    EXPECT_EQ(ScratchDirectory::read_file("A.DAT"), joined({a, a, b}));
    EXPECT_EQ(ScratchDirectory::list(), (std::vector<std::string>{"A.DAT", "B.DAT", "C.DAT"}));
}

TEST_F(ConnectTest, IntoAChosenFileByAnotherNameOfIt)
{
    // The output is written in place, so both names of the file hold the
    // result; every source was read before the file changed.
    ASSERT_EQ(::link("B.DAT", "LINK.BIN"), 0);
    // The link does not match *.dat, so it is not listed and row 1 is still B.DAT.
    EXPECT_EQ(run("a{Down}acLINK.BIN{Enter}o"), 1);
    EXPECT_EQ(ScratchDirectory::read_file("LINK.BIN"), joined({a, b}));
    EXPECT_EQ(ScratchDirectory::read_file("B.DAT"), joined({a, b}));
}

// Write and close failures: reported, and no output is left that could be
// taken for a complete one.
TEST_F(ConnectTest, AFailedWriteRemovesANewOutput)
{
    files.writes_before_failure = 1300; // within B.DAT
    EXPECT_EQ(run("a{Down}acNEW.DAT{Enter}"), 1);
    // A.DAT is reported as connected before the failure, so that line alone does not mean that an
    // output was kept; the last line tells.
    EXPECT_EQ(host.output, "1/2/[Connect] filename :NEW.DAT\r\n\r\nA.DAT ... Connected\r\n[Error] Data writing"
                           "\r\nNEW.DAT: not changed");
    EXPECT_FALSE(ScratchDirectory::exists("NEW.DAT"));
}

TEST_F(ConnectTest, AFailedCloseRemovesANewOutput)
{
    // The copying itself succeeds here, and the error shows only at the close, after the source's
    // own report.
    files.fail_close = true;
    EXPECT_EQ(run("acNEW.DAT{Enter}"), 1);
    EXPECT_EQ(host.output, "1/2/[Connect] filename :NEW.DAT\r\n\r\nA.DAT ... Connected\r\n[Error] Data writing"
                           "\r\nNEW.DAT: not changed");
    EXPECT_FALSE(ScratchDirectory::exists("NEW.DAT"));
}

TEST_F(ConnectTest, AFailedWriteWhileAddingLeavesTheOutputAsItWas)
{
    files.writes_before_failure = 2000;
    // Chooses A.DAT and C.DAT, so the output B.DAT is not itself a source.
    EXPECT_EQ(run("a{Down}{Down}acB.DAT{Enter}a"), 1);
    EXPECT_EQ(ScratchDirectory::read_file("B.DAT"), b);
    EXPECT_EQ(ScratchDirectory::list(), (std::vector<std::string>{"A.DAT", "B.DAT", "C.DAT"}));
    EXPECT_NE(host.output.find("[Error] Data writing\r\nB.DAT: not changed"), std::string::npos);
}

TEST_F(ConnectTest, AFailedReplaceLeavesTheChosenOutputAsItWas)
{
    files.fail_close = true;
    // The same keys succeed in IntoAChosenFileOverwritten; with the close failing, A.DAT must
    // still hold its own two holes.
    EXPECT_EQ(run("a{Down}acA.DAT{Enter}o"), 1);
    EXPECT_EQ(ScratchDirectory::read_file("A.DAT"), a);
    EXPECT_EQ(ScratchDirectory::list(), (std::vector<std::string>{"A.DAT", "B.DAT", "C.DAT"}));
    EXPECT_TRUE(host.output.ends_with("\r\n[Error] Data writing\r\nA.DAT: not changed")) << host.output;
}

TEST_F(ConnectTest, AFailedReadDiscardsTheOutput)
{
    // This failure comes while data is being copied, not at opening, so the whole output is
    // dropped.
    files.reads_before_failure = 900;
    EXPECT_EQ(run("a{Down}acNEW.DAT{Enter}"), 1);
    EXPECT_FALSE(ScratchDirectory::exists("NEW.DAT"));
    EXPECT_TRUE(host.output.ends_with("\r\n[Error] Data reading\r\nNEW.DAT: not changed")) << host.output;
}

} // namespace
} // namespace tarvell::courseutil_testing

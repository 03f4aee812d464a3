/*
 * Runs the course maker from its menu to the written file, with keys queued in advance, and
 * compares the exit status, the console output and the files left in a scratch directory. The
 * CoursegenRun fixture supplies the host, the file systems, the generator and the state, and its
 * run() drives one whole run; the parameterized suites derive from it to repeat a scenario over a
 * table of answers or faults. Keys must be queued and faults set before a run starts, since
 * nothing can be added while it is under way.
 */
#include "coursegen/coursegen.hpp"

#include "platform/testing/faulty_file_system.hpp"
#include "coursegen/tests/hole_checks.hpp"
#include "platform/files/host_file_system.hpp"
#include "platform/keys/pc_keyboard.hpp"
#include "platform/testing/scratch_directory.hpp"
#include "coursegen/tests/sequence_random.hpp"
#include "platform/testing/test_host.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace tarvell {
namespace {

const std::string BANNER = "-- Random Course Maker for TARVELL -- (by N.Quorvelle)\n"
                           "[1] 18 holes\n[2]  9 holes\n->";

// A run in a fresh directory on the test host; files through a faulty
// file system that fails nothing unless told to.
class CoursegenRun : public ::testing::Test {
protected:
    // Adds typed behind any keys already queued. The Machine is new for each call, but host.output
    // and state carry over, so a test that runs twice must clear the output in between.
    int run(const std::string& typed)
    {
        host.queue_text(typed);
        Machine machine(host, faulty, ConsoleKind::TEXT);
        return run_program(machine, [&] { return run_coursegen(machine, random, state); });
    }

    testing::ScratchDirectory scratch;
    TestHost host;
    HostFileSystem files;
    // Built from files, which must therefore be declared before it.
    FaultyFileSystem faulty{files};
    LcgRandom random;
    // Kept outside the run so that a test can read num_holes afterwards.
    Coursegen state;
};

TEST_F(CoursegenRun, WritesEighteenHoles)
{
    EXPECT_EQ(run("1demo.dat\r"), COURSEGEN_DONE);
    EXPECT_EQ(host.output, BANNER + "1\nFilename:demo.dat\r\n\nWrite completed.");
    // Every queued key was read; a run that wanted one more would have ended with
    // KEYS_USED_UP_STATUS.
    EXPECT_EQ(host.keys_left(), 0u);
    expect_course(testing::ScratchDirectory::read_file("demo.dat"), 18);
}

TEST_F(CoursegenRun, OtherKeysAtTheMenuAreIgnoredAndNotEchoed)
{
    // Both keys go in ahead of the text that run() queues, so the menu meets UP, Alt+n, x, 3 and
    // Enter before the 2 it accepts.
    host.queue_key(pc_named_key_code(NamedKey::UP, SHIFT_NUM_LOCK));
    host.queue_key(pc_character_key_code('n', SHIFT_NUM_LOCK | SHIFT_ALT)); // scan code 31h, like "1"
    EXPECT_EQ(run("x3\r2short\r"), COURSEGEN_DONE);
    EXPECT_EQ(host.output, BANNER + "2\nFilename:short\r\n\nWrite completed.");
    EXPECT_EQ(state.num_holes, 9);
    expect_course(testing::ScratchDirectory::read_file("short"), 9);
}

TEST_F(CoursegenRun, NameIsUsedAsTyped)
{
    EXPECT_EQ(run("2My Course.x\r"), COURSEGEN_DONE);
    EXPECT_TRUE(testing::ScratchDirectory::exists("My Course.x"));
    // The single entry shows that the name got no added extension or changed case, and that no
    // working file stayed behind.
    EXPECT_EQ(testing::ScratchDirectory::list(), std::vector<std::string>{"My Course.x"});
}

TEST_F(CoursegenRun, SeedsFromTheClock)
{
    SequenceRandom fixed({}, 1);
    host.queue_text("2demo.dat\r");
    Machine machine(host, faulty, ConsoleKind::TEXT);
    const auto before = static_cast<std::uint16_t>(static_cast<unsigned long long>(std::time(nullptr)) & 0xFFFF);
    EXPECT_EQ(run_program(machine, [&] { return run_coursegen(machine, fixed, state); }), COURSEGEN_DONE);
    ASSERT_TRUE(fixed.seeded);
    // The cast back to 16 bits keeps the difference right when the clock's low bits wrap: with
    // before at 65535 and a seed of 0 it is 1. Up to two seconds may pass between the two
    // readings.
    EXPECT_LE(static_cast<std::uint16_t>(fixed.seed_value - before), 2);
    // 100 shuffle draws, then 117 for each hole: every value 1 refuses no
    // terrain code.
    EXPECT_EQ(fixed.draws, 100u + 9u * 117u);
    // The pars are written in list order; an all-1 shuffle swaps nothing.
    const std::vector<std::uint8_t> bytes = testing::ScratchDirectory::read_file("demo.dat");
    // Must stop the test on a wrong size, as the loop below indexes up to the ninth record.
    ASSERT_EQ(bytes.size(), 9u * HOLE_RECORD_SIZE);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(bytes[i * HOLE_RECORD_SIZE + RECORD_PAR_OFFSET], 3 + i % 3);
}

struct OverwriteCase {
    const char* name;
    std::string answer;
    bool overwritten;
};

// GoogleTest finds this by its name and prints the case with it instead of dumping the struct's
// bytes.
void PrintTo(const OverwriteCase& c, std::ostream* os)
{
    *os << c.name;
}

class OverwriteQuestion : public CoursegenRun, public ::testing::WithParamInterface<OverwriteCase> {};

TEST_P(OverwriteQuestion, OnlyYesOverwrites)
{
    const OverwriteCase& c = GetParam();
    // Three bytes are far too short for a course, so a refused overwrite and a finished one can't
    // be confused.
    const std::vector<std::uint8_t> old_bytes{1, 2, 3};
    testing::ScratchDirectory::write_file("demo.dat", old_bytes);
    const int status = run("2demo.dat\r" + c.answer);
    const std::string asked = BANNER + "2\nFilename:demo.dat\r\n\ndemo.dat already exists. Overwrite?(y/n)";
    if (c.overwritten) {
        EXPECT_EQ(status, COURSEGEN_DONE);
        EXPECT_EQ(host.output, asked + "\nWrite completed.");
        expect_course(testing::ScratchDirectory::read_file("demo.dat"), 9);
    } else {
        EXPECT_EQ(status, COURSEGEN_FAILED);
        EXPECT_EQ(host.output, asked); // nothing more, not even the answer
        EXPECT_EQ(testing::ScratchDirectory::read_file("demo.dat"), old_bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, OverwriteQuestion,
                         ::testing::Values(OverwriteCase{"LowerY", "y", true}, OverwriteCase{"UpperY", "Y", true},
                                           OverwriteCase{"LowerN", "n", false}, OverwriteCase{"Enter", "\r", false},
                                           OverwriteCase{"OtherLetter", "q", false}),
                         [](const ::testing::TestParamInfo<OverwriteCase>& test) {
                             // Becomes part of the test's name, so it must be unique in the table
                             // and hold only letters and digits.
                             return std::string(test.param.name);
                         });

TEST_F(CoursegenRun, KeyWithoutCharacterDoesNotAnswerYes)
{
    testing::ScratchDirectory::write_file("demo.dat", {9});
    host.queue_text("1demo.dat\r");
    host.queue_key(pc_named_key_code(NamedKey::F6, SHIFT_NUM_LOCK | SHIFT_LEFT)); // 5900h, 59h is "Y"
    host.queue_text("n");
    Machine machine(host, faulty, ConsoleKind::TEXT);
    EXPECT_EQ(run_program(machine, [&] { return run_coursegen(machine, random, state); }), COURSEGEN_FAILED);
    // Had F6 been taken as an answer, the n would still be queued; zero keys left shows it was
    // passed over.
    EXPECT_EQ(host.keys_left(), 0u);
    EXPECT_EQ(testing::ScratchDirectory::read_file("demo.dat"), std::vector<std::uint8_t>{9});
}

TEST_F(CoursegenRun, EmptyNameCannotBeOpened)
{
    EXPECT_EQ(run("1\r"), COURSEGEN_FAILED);
    // The name is empty, so the message begins with the space that follows it.
    EXPECT_EQ(host.output, BANNER + "1\nFilename:\r\n\n can't be opened.");
    EXPECT_TRUE(testing::ScratchDirectory::list().empty());
}

TEST_F(CoursegenRun, NameOfEightyNineCharactersIsTaken)
{
    const std::string name(COURSE_NAME_CHARS, 'a');
    EXPECT_EQ(run("2" + name + "\r"), COURSEGEN_DONE);
    expect_course(testing::ScratchDirectory::read_file(name), 9);
}

TEST_F(CoursegenRun, LongerNameIsRefusedNotCut)
{
    const std::string kept(COURSE_NAME_CHARS, 'a');
    // A file of the cut name exists: it is neither asked about nor touched.
    testing::ScratchDirectory::write_file(kept, {7});
    EXPECT_EQ(run("2" + kept + "bc\r"), COURSEGEN_FAILED);
    // The echo holds all that was typed, while the message shows just the first COURSE_NAME_CHARS
    // characters.
    EXPECT_EQ(host.output, BANNER + "2\nFilename:" + kept + "bc\r\n\n" + kept + " can't be opened.");
    EXPECT_EQ(testing::ScratchDirectory::list(), std::vector<std::string>{kept});
    EXPECT_EQ(testing::ScratchDirectory::read_file(kept), std::vector<std::uint8_t>{7});
}

TEST_F(CoursegenRun, FileThatCannotBeCreated)
{
    faulty.fail_open_for_writing = true;
    EXPECT_EQ(run("1demo.dat\r"), COURSEGEN_FAILED);
    EXPECT_EQ(host.output, BANNER + "1\nFilename:demo.dat\r\n\ndemo.dat can't be opened.");
}

TEST_F(CoursegenRun, DirectoryOfThatNameCannotBeOpened)
{
    std::filesystem::create_directory("sub");
    EXPECT_EQ(run("1sub\r"), COURSEGEN_FAILED);
    // A directory is refused at once, without the overwrite question a plain file would bring.
    EXPECT_EQ(host.output, BANNER + "1\nFilename:sub\r\n\nsub can't be opened.");
}

// A typed name reaches the terminal in the messages with the bytes a
// terminal would obey escaped; printable ASCII and UTF-8 read as typed.
TEST_F(CoursegenRun, MessagesShowTheTypedNameEscaped)
{
    struct Case {
        std::string typed;
        std::string shown;
    };
    // Some literals are split because a hex escape takes in every hex digit after it: "\x9b2"
    // would be read as one escape. The last name holds a lone FCh, which is not valid UTF-8 and so
    // is escaped, unlike the C3h BCh pair above.
    const Case cases[] = {
        {"demo.dat", "demo.dat"},
        {"gr\xc3\xbcn.dat", "gr\xc3\xbcn.dat"},
        {"a\x9b"
         "2Jb",
         "a\\x9B2Jb"},
        {"a\xc2\x9b"
         "2J",
         "a\\xC2\\x9B2J"},
        {"gr\xfcn", "gr\\xFCn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        host.output.clear();
        // Each name goes through both messages: first the open fails while no such file exists,
        // then the file is there and the question is answered with n. The names all differ, so a
        // file from an earlier case can't bring up the question early.
        faulty.fail_open_for_writing = true;
        EXPECT_EQ(run("1" + c.typed + "\r"), COURSEGEN_FAILED);
        EXPECT_EQ(host.output, BANNER + "1\nFilename:" + c.typed + "\r\n\n" + c.shown + " can't be opened.");
        faulty.fail_open_for_writing = false;
        testing::ScratchDirectory::write_file(c.typed, {7});
        host.output.clear();
        EXPECT_EQ(run("1" + c.typed + "\rn"), COURSEGEN_FAILED);
        EXPECT_EQ(host.output,
                  BANNER + "1\nFilename:" + c.typed + "\r\n\n" + c.shown + " already exists. Overwrite?(y/n)");
    }
}

struct WriteFailureCase {
    const char* name;
    long writes_before_failure;
    bool fail_close;
};

void PrintTo(const WriteFailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class WriteFailure : public CoursegenRun, public ::testing::WithParamInterface<WriteFailureCase> {};

TEST_P(WriteFailure, IsReportedAndNotCalledCompleted)
{
    const WriteFailureCase& c = GetParam();
    faulty.writes_before_failure = c.writes_before_failure;
    faulty.fail_close = c.fail_close;
    EXPECT_EQ(run("1demo.dat\r"), COURSEGEN_FAILED);
    // The wording tells a failed write or close from a failed open, which says "can't be opened".
    EXPECT_EQ(host.output, BANNER + "1\nFilename:demo.dat\r\n\ndemo.dat can't be written.");
}

// Four records plus 100 puts the failure inside the fifth hole, and 18 records less 1 leaves just
// the end of the course unwritten. In the Close row -1 lets every write through, so the close
// alone fails.
INSTANTIATE_TEST_SUITE_P(Faults, WriteFailure,
                         ::testing::Values(WriteFailureCase{"FirstByte", 0, false},
                                           WriteFailureCase{"InTheFifthHole", 4 * HOLE_RECORD_SIZE + 100, false},
                                           WriteFailureCase{"LastByte", 18 * HOLE_RECORD_SIZE - 1, false},
                                           WriteFailureCase{"Close", -1, true}),
                         [](const ::testing::TestParamInfo<WriteFailureCase>& test) {
                             return std::string(test.param.name);
                         });

TEST_F(CoursegenRun, KeysRunningOutEndTheRunWithoutAFile)
{
    // Without an Enter the name is never finished, so the run ends before there is a file to
    // create.
    EXPECT_EQ(run("1demo"), TestHost::KEYS_USED_UP_STATUS);
    EXPECT_TRUE(testing::ScratchDirectory::list().empty());
}

} // namespace
} // namespace tarvell

// The built coursegen run as a user runs it: fed through a pipe, and typed
// into a terminal.

#include "coursegen/tests/hole_checks.hpp"
#include "platform/testing/process_runner.hpp"
#include "platform/testing/scratch_directory.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace tarvell {
namespace {

using testing::ProcessRequest;
using testing::ProcessResult;
using testing::ScratchDirectory;

// Ends at the prompt without a line end, so the chosen digit follows "->" directly in the expected
// outputs. It holds plain LF line ends and therefore fits only the piped runs.
const std::string BANNER = "-- Random Course Maker for TARVELL -- (by N.Quorvelle)\n"
                           "[1] 18 holes\n[2]  9 holes\n->";

// Feeds the same kind of input string either through a pipe or, with terminal set, as typing in a
// terminal. The time limit keeps a program still waiting for a key from blocking the tests.
ProcessResult run_coursegen_process(const ScratchDirectory& scratch, const std::string& input, bool terminal = false)
{
    ProcessRequest request;
    request.program = testing::built_program("bin/coursegen");
    request.working_directory = scratch.path();
    request.input = input;
    request.use_terminal = terminal;
    request.timeout_ms = 10000;
    return testing::run_process(request);
}

// The bare name is looked up where coursegen ran, so the caller's ScratchDirectory must still be
// alive.
void expect_course_file(const std::string& name, int holes)
{
    expect_course(ScratchDirectory::read_file(name), holes);
}

// The menu takes one key, so "1" needs no line end of its own and "demo.dat" up to the line end is
// the name. The "1" in the output is printed by the program itself.
TEST(CoursegenProcess, PipedAnswersMakeACourse)
{
    ScratchDirectory scratch;
    const ProcessResult result = run_coursegen_process(scratch, "1demo.dat\n");
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_status, 0);
    // Piped input is not echoed.
    EXPECT_EQ(result.output, BANNER + "1\nFilename:\nWrite completed.");
    EXPECT_EQ(result.errors, "");
    expect_course_file("demo.dat", 18);
}

// The overwrite question also takes a single key, hence no line end after "y". The three old bytes
// must be gone completely, leaving a course of nine holes.
TEST(CoursegenProcess, PipedYesOverwrites)
{
    ScratchDirectory scratch;
    ScratchDirectory::write_file("demo.dat", {1, 2, 3});
    const ProcessResult result = run_coursegen_process(scratch, "2demo.dat\ny");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output, BANNER + "2\nFilename:\ndemo.dat already exists. Overwrite?(y/n)\nWrite completed.");
    expect_course_file("demo.dat", 9);
}

// A refusal ends with 255, unlike the 1 of ended input, and must leave the old three bytes as they
// were.
TEST(CoursegenProcess, PipedNoKeepsTheFile)
{
    ScratchDirectory scratch;
    ScratchDirectory::write_file("demo.dat", {1, 2, 3});
    const ProcessResult result = run_coursegen_process(scratch, "2demo.dat\nn");
    EXPECT_EQ(result.exit_status, 255);
    EXPECT_EQ(result.output, BANNER + "2\nFilename:\ndemo.dat already exists. Overwrite?(y/n)");
    EXPECT_EQ(ScratchDirectory::read_file("demo.dat"), (std::vector<std::uint8_t>{1, 2, 3}));
}

// The message starts with a space because the name printed in front of it is empty.
TEST(CoursegenProcess, EmptyNameIsReported)
{
    ScratchDirectory scratch;
    const ProcessResult result = run_coursegen_process(scratch, "1\n");
    EXPECT_EQ(result.exit_status, 255);
    EXPECT_EQ(result.output, BANNER + "1\nFilename:\n can't be opened.");
}

// Input that stops before coursegen has all its answers; file_exists puts a demo.dat in place
// first, so that the overwrite question comes up.
struct EndedInputCase {
    const char* name;
    std::string input;
    bool file_exists;
};

// GoogleTest finds this function through the parameter's namespace and shows the case name instead
// of raw bytes.
void PrintTo(const EndedInputCase& c, std::ostream* os)
{
    *os << c.name;
}

class CoursegenEndedInput : public ::testing::TestWithParam<EndedInputCase> {};

// Whichever question the input ends at, the program must stop with status 1 rather than wait, and
// must not touch the disk: an existing file keeps its one byte, and otherwise no file appears.
TEST_P(CoursegenEndedInput, EndsWithAClearMessage)
{
    const EndedInputCase& c = GetParam();
    ScratchDirectory scratch;
    if (c.file_exists)
        ScratchDirectory::write_file("demo.dat", {5});
    const ProcessResult result = run_coursegen_process(scratch, c.input);
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.errors, "coursegen: standard input ended while waiting for a key\n");
    if (c.file_exists) {
        EXPECT_EQ(ScratchDirectory::read_file("demo.dat"), std::vector<std::uint8_t>{5});
    } else {
        EXPECT_TRUE(ScratchDirectory::list().empty());
    }
}

// "abc" holds no menu key, so the menu is still waiting when the input ends. "1demo.dat" lacks the
// line end that would finish the name, so no file may be created from it.
INSTANTIATE_TEST_SUITE_P(Pipes, CoursegenEndedInput,
                         ::testing::Values(EndedInputCase{"Nothing", "", false},
                                           EndedInputCase{"OnlyOtherKeys", "abc", false},
                                           EndedInputCase{"NameWithoutLineEnd", "1demo.dat", false},
                                           EndedInputCase{"NoAnswerToOverwrite", "1demo.dat\n", true}),
                         [](const ::testing::TestParamInfo<EndedInputCase>& test) {
                             return std::string(test.param.name);
                         });

// Enter arrives from a terminal as a carriage return, so the name ends with \r here and not with
// \n. The leading "x" checks that a key outside the menu is passed over and the following "2"
// still counts.
TEST(CoursegenProcess, TypedInATerminal)
{
    ScratchDirectory scratch;
    const ProcessResult result = run_coursegen_process(scratch, "x2demo.dat\r", true);
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_status, 0);
    // The terminal shows line ends as CR LF; the refused "x" is not shown,
    // the name is echoed as it is typed.
    EXPECT_EQ(result.output, "-- Random Course Maker for TARVELL -- (by N.Quorvelle)\r\n"
                             "[1] 18 holes\r\n[2]  9 holes\r\n->2\r\nFilename:demo.dat\r\r\n\r\nWrite completed.");
    expect_course_file("demo.dat", 9);
}

// Byte 3 is what Ctrl-C sends. The expected 130 follows the shell's convention of 128 plus the
// signal number, SIGINT being 2.
TEST(CoursegenProcess, CtrlCInATerminalEndsIt)
{
    ScratchDirectory scratch;
    const ProcessResult result = run_coursegen_process(scratch, "\x03", true);
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_status, 128 + 2);
    EXPECT_TRUE(ScratchDirectory::list().empty());
}

} // namespace
} // namespace tarvell

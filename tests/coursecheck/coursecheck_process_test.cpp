// The built coursecheck run as a user runs it, on courses the built
// coursegen makes and on files it cannot use: what it prints, where, and
// its exit status.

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

// Both coursegen and coursecheck go through here. They run inside the scratch directory, so the
// bare file names in the arguments, in coursegen's input and in the expected reports all mean the
// same files.
ProcessResult run_built(const ScratchDirectory& scratch, const std::string& program,
                        const std::vector<std::string>& arguments, const std::string& input = "")
{
    ProcessRequest request;
    request.program = testing::built_program("bin/" + program);
    request.arguments = arguments;
    request.working_directory = scratch.path();
    request.input = input;
    request.timeout_ms = 10000;
    return testing::run_process(request);
}

struct ProcessCase {
    const char* name;
    std::vector<std::string> arguments;
    // 0 when each course named is sound, 1 for a damaged one, 2 for an unreadable file or an
    // unknown option. MissingCourse expects 2 although nine.dat is still checked and reported
    // sound.
    int status;
    std::string output;
    std::string errors;
};

// GoogleTest prints a failing case through this operator, so the message shows the case's name
// instead of a dump of the struct.
std::ostream& operator<<(std::ostream& out, const ProcessCase& c)
{
    return out << c.name;
}

// clang-format off
const ProcessCase PROCESS_CASES[] = {
    {"SoundCourses", {"eighteen.dat", "nine.dat"}, 0,
     "eighteen.dat: sound, 18 holes\nnine.dat: sound, 9 holes\n", ""},
    {"CutOffCourse", {"eighteen.dat", "cut.dat"}, 1,
     "eighteen.dat: sound, 18 holes\ncut.dat: 1 byte after hole 18, a cut-off record\n", ""},
    {"MissingCourse", {"missing.dat", "nine.dat"}, 2, "nine.dat: sound, 9 holes\n",
     "coursecheck: missing.dat: cannot be read: No such file or directory\n"},
    {"BadArgument", {"--colour", "nine.dat"}, 2, "",
     "coursecheck: unknown option '--colour'; see 'coursecheck --help'\n"},
    {"JsonOfASoundCourse", {"--json", "nine.dat"}, 0, "", ""},
};
// clang-format on

class CoursecheckProcess : public ::testing::TestWithParam<ProcessCase> {};

TEST_P(CoursecheckProcess, OutputAndStatus)
{
    const ProcessCase& c = GetParam();
    ScratchDirectory scratch;
    // The leading digit of the input picks the course: 1 gives the eighteen holes, 2 the nine that
    // the cases expect.
    ASSERT_EQ(run_built(scratch, "coursegen", {}, "1eighteen.dat\n").exit_status, 0);
    ASSERT_EQ(run_built(scratch, "coursegen", {}, "2nine.dat\n").exit_status, 0);
    // One byte after the last whole record makes cut.dat: its eighteen holes stay intact, hence "1
    // byte after hole 18".
    std::vector<std::uint8_t> cut = ScratchDirectory::read_file("eighteen.dat");
    cut.push_back(0xFF);
    ScratchDirectory::write_file("cut.dat", cut);

    const ProcessResult result = run_built(scratch, "coursecheck", c.arguments);
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_status, c.status);
    EXPECT_EQ(result.errors, c.errors);
    // The JSON case leaves its expected output empty, so it must not reach the exact comparison
    // below. front() needs at least one argument in each case.
    if (c.arguments.front() == "--json") {
        // Its shape is read back by the in-process tests; here, that the
        // built program writes the whole document.
        EXPECT_EQ(result.output.rfind("{\"files\":[", 0), 0u) << result.output;
        // This piece runs through the closing brace and its newline, so a document that stops
        // early fails here.
        EXPECT_NE(result.output.find("\"hole_count\":9}\n],\"sound\":true,\"exit_status\":0}\n"), std::string::npos)
            << result.output;
    } else {
        EXPECT_EQ(result.output, c.output);
    }
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Runs, CoursecheckProcess, ::testing::ValuesIn(PROCESS_CASES),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

} // namespace
} // namespace tarvell

// courseview -o - writes the picture to standard output, for a pipe: the
// same bytes as the file it writes otherwise; on a terminal it refuses.

#include "editor/editor.hpp"
#include "editor/tests/editor_session.hpp"
#include "platform/testing/process_runner.hpp"
#include "platform/testing/scratch_directory.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvell {
namespace {

using testing::ProcessRequest;
using testing::ProcessResult;
using testing::ScratchDirectory;

// Runs the built courseview on one small course and compares its ways of writing the picture. The
// helper starts the program with the given arguments, on a terminal when asked. The test takes the
// bytes of an ordinary output file as the measure for the piped run, then repeats the same command
// on a terminal and expects it to fail.
ProcessResult courseview(const std::vector<std::string>& arguments, bool use_terminal = false)
{
    ProcessRequest request;
    request.program = testing::built_program("bin/courseview");
    request.arguments = arguments;
    request.use_terminal = use_terminal;
    return testing::run_process(request);
}

TEST(CourseviewOutput, DashIsStandardOutput)
{
    ScratchDirectory scratch;
    ScratchDirectory::write_file(PICTURE_FILE_NAME, editor_testing::picture_file_bytes());
    ScratchDirectory::write_file(
        "c.dat", editor_testing::course_bytes({editor_testing::complete_hole(3), editor_testing::plain_hole(5)}));
    const ProcessResult to_file = courseview({"c.dat", "-o", "c.png"});
    ASSERT_EQ(to_file.exit_status, 0) << to_file.errors;
    const std::vector<std::uint8_t> file = ScratchDirectory::read_file("c.png");

    const ProcessResult piped = courseview({"c.dat", "-o", "-"});
    EXPECT_EQ(piped.exit_status, 0) << piped.errors;
    EXPECT_EQ(piped.errors, "");
    // Comparing whole vectors also catches a stray byte before or after the picture.
    EXPECT_EQ(std::vector<std::uint8_t>(piped.output.begin(), piped.output.end()), file);
    // Had the dash been taken as a file name, a file called - would be left here.
    EXPECT_FALSE(ScratchDirectory::exists("-"));

    const ProcessResult shown = courseview({"c.dat", "-o", "-"}, true);
    EXPECT_EQ(shown.exit_status, 1);
    EXPECT_NE(shown.output.find("courseview: cannot write \"-\": standard output is a terminal"), std::string::npos)
        << shown.output;
}

} // namespace
} // namespace tarvell

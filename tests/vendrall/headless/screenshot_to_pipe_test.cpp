// TARVELL_SCREENSHOT=- writes the last screen to standard output, for a
// pipe: the same bytes as the file it writes otherwise (the editor shows
// its screen on the headless host and writes no text there).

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

ProcessResult vendrall_headless(const std::string& shot, const std::string& screenshot)
{
    ProcessRequest request;
    request.program = testing::built_program("bin/vendrall");
    request.environment = {{"TARVELL_DISPLAY", "headless"},
                           {"TARVELL_KEYS", "a{Right}{shot:" + shot + "}{Esc}y"},
                           {"TARVELL_KEYS_FILE", ""},
                           {"TARVELL_SCREENSHOT", screenshot}};
    return testing::run_process(request);
}

TEST(HeadlessScreenshot, DashIsStandardOutput)
{
    ScratchDirectory scratch;
    ScratchDirectory::write_file(PICTURE_FILE_NAME, editor_testing::picture_file_bytes());
    const ProcessResult to_file = vendrall_headless("shot.png", "last.png");
    ASSERT_EQ(to_file.exit_status, 0) << to_file.errors;
    std::vector<std::uint8_t> both = ScratchDirectory::read_file("shot.png");
    const std::vector<std::uint8_t> last = ScratchDirectory::read_file("last.png");
    both.insert(both.end(), last.begin(), last.end());

    // Both pictures on the pipe, one after the other: the shot in the
    // script, then the last screen.
    const ProcessResult piped = vendrall_headless("-", "-");
    EXPECT_EQ(piped.exit_status, 0) << piped.errors;
    EXPECT_EQ(piped.errors, "");
    EXPECT_EQ(std::vector<std::uint8_t>(piped.output.begin(), piped.output.end()), both);
    EXPECT_FALSE(ScratchDirectory::exists("-"));
}

} // namespace
} // namespace tarvell

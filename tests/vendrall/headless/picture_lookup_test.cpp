// Where the built vendrall finds its picture file: in the current folder
// first, else beside its own folder, in ../share/tarvell/ (the build tree
// has the installed tree's shape).

#include "editor/tests/editor_session.hpp"

#include "platform/testing/process_runner.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tarvell::editor_testing {
namespace {

using testing::ProcessRequest;
using testing::ProcessResult;
using testing::ScratchDirectory;

ProcessResult run_vendrall(const std::string& program, const ScratchDirectory& scratch)
{
    ProcessRequest request;
    request.program = program;
    request.working_directory = scratch.path();
    request.environment = {{"TARVELL_DISPLAY", "headless"},
                           {"TARVELL_KEYS", "{Esc}y"},
                           {"TARVELL_KEYS_FILE", ""},
                           {"TARVELL_SCREENSHOT", ""}};
    return testing::run_process(request);
}

TEST(PictureLookup, FromAnotherFolderTheBuiltPicturesAreFound)
{
    ScratchDirectory scratch;
    const ProcessResult result = run_vendrall(testing::built_program("bin/vendrall"), scratch);
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    EXPECT_EQ(result.errors, "");
}

TEST(PictureLookup, TheCurrentFoldersFileWins)
{
    ScratchDirectory scratch;
    // Too short to hold the 16 pictures: the editor must read this one,
    // and fail, rather than the good one beside it.
    ScratchDirectory::write_file(PICTURE_FILE_NAME, {0x10, 0x00});
    const ProcessResult result = run_vendrall(testing::built_program("bin/vendrall"), scratch);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_NE(result.errors.find("error: vendrall.cg2\n"), std::string::npos) << result.errors;
}

// A copy of the program in bin/ of a tree with share/tarvell/ beside it,
// as cmake --install lays it out.
TEST(PictureLookup, AMovedTreeFindsItsOwnSharedFolder)
{
    ScratchDirectory scratch;
    namespace fs = std::filesystem;
    fs::create_directories("tree/bin");
    fs::create_directories("tree/share/tarvell");
    fs::copy_file(testing::built_program("bin/vendrall"), "tree/bin/vendrall");
    const std::string program = scratch.path() + "/tree/bin/vendrall";
    ScratchDirectory elsewhere_scratch; // another current folder, without pictures
    const ProcessResult without = run_vendrall(program, elsewhere_scratch);
    EXPECT_EQ(without.exit_status, 1) << "tree/share/tarvell/ is still empty";
    fs::copy_file(testing::built_program("data/vendrall.cg2"), scratch.path() + "/tree/share/tarvell/vendrall.cg2");
    const ProcessResult with = run_vendrall(program, elsewhere_scratch);
    EXPECT_EQ(with.exit_status, 0) << with.errors;
}

} // namespace
} // namespace tarvell::editor_testing

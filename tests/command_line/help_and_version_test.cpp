// --help and --version of the four built programs: status 0, the answer on
// standard output, and only those two exact first arguments taken so.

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

struct ProgramCase {
    const char* name;
    const char* usage_line; // the first line of --help
};

ProcessResult run(const ScratchDirectory& scratch, const std::string& program, std::vector<std::string> arguments)
{
    ProcessRequest request;
    request.program = testing::built_program("bin/" + program);
    request.arguments = std::move(arguments);
    request.working_directory = scratch.path();
    // The graphics programs' ordinary runs stay headless and end at once.
    request.environment = {{"TARVELL_DISPLAY", "headless"}, {"TARVELL_KEYS", ""}, {"TARVELL_KEYS_FILE", ""}};
    return testing::run_process(request);
}

std::string first_line(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

class HelpAndVersion : public ::testing::TestWithParam<ProgramCase> {
protected:
    ScratchDirectory scratch;
};

TEST_P(HelpAndVersion, HelpGoesToStandardOutputWithStatusZero)
{
    const ProcessResult result = run(scratch, GetParam().name, {"--help"});
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    EXPECT_EQ(first_line(result.output), GetParam().usage_line);
    EXPECT_NE(result.output.find("Exit status:"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("TARVELL_"), std::string::npos) << "names the settings it reads";
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(ScratchDirectory::list(), std::vector<std::string>{}) << "asked for help, it touches no file";
}

TEST_P(HelpAndVersion, VersionIsTheProgramAndTheProjectVersion)
{
    const ProcessResult result = run(scratch, GetParam().name, {"--version"});
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    EXPECT_EQ(result.output, std::string(GetParam().name) + " " + TARVELL_VERSION + "\n");
}

// Only the first argument, spelled exactly so, asks: anything else runs
// the program as always, which for these command lines ends at once in
// its usual way (the courseutil of an empty folder ends with status 0).
TEST_P(HelpAndVersion, OtherSpellingsKeepTheirOldMeaning)
{
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--HELP"}, {"-h"}, {"./--help"}, {"--version=1"}, {"x", "--help"}}) {
        const ProcessResult result = run(scratch, GetParam().name, arguments);
        EXPECT_EQ(result.output.find("Usage: " + std::string(GetParam().name) + " "), std::string::npos)
            << arguments[0] << ": " << result.output;
        EXPECT_EQ(result.output.find(TARVELL_VERSION + std::string("\n")), std::string::npos) << arguments[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, HelpAndVersion,
                         ::testing::Values(ProgramCase{"vendrall", "Usage: vendrall [COURSE-FILE]"},
                                           ProgramCase{"courseutil", "Usage: courseutil"},
                                           ProgramCase{"coursegen", "Usage: coursegen"},
                                           ProgramCase{"perlomat", "Usage: perlomat FILENAME"}),
                         [](const ::testing::TestParamInfo<ProgramCase>& test) {
                             return std::string(test.param.name);
                         });

// The old meaning, shown where it can be seen: a file named "--help".
TEST(HelpAndVersionArguments, APathToAFileNamedHelpIsThatFile)
{
    ScratchDirectory scratch;
    ScratchDirectory::write_text("--help", "");
    const ProcessResult perlomat = run(scratch, "perlomat", {"./--help"});
    EXPECT_EQ(perlomat.exit_status, 0) << perlomat.output << perlomat.errors;
    EXPECT_NE(perlomat.output.find("0 Hole(s) Completed."), std::string::npos) << perlomat.output;

    const ProcessResult usage = run(scratch, "perlomat", {});
    EXPECT_EQ(usage.exit_status, 1);
    EXPECT_EQ(usage.output, "Ver.1.02\nUsage: PERLOMAT filename\n");
}

} // namespace
} // namespace tarvell

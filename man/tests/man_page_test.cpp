// The built man pages render without a warning, and each has the sections
// a reader looks for.

#include "platform/testing/process_runner.hpp"
#include "platform/testing/skip_or_fail.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace tarvell {
namespace {

using testing::ProcessRequest;
using testing::ProcessResult;

// The parameter is a program name, which page() turns into the path of its built section 1 page,
// as in TARVELL_MAN_DIR/perlomat.1.
class ManPage : public ::testing::TestWithParam<const char*> {
protected:
    std::string page() const { return std::string(TARVELL_MAN_DIR) + "/" + GetParam() + ".1"; }
};

TEST_P(ManPage, RendersWithoutWarnings)
{
    TARVELL_SKIP_OR_FAIL_UNLESS(std::ifstream(TARVELL_MAN_COMMAND).good(), testing::tools_required(),
                                "man (man-db) is not installed", "CI=true: every tool of packages.txt is there");
    ProcessRequest request;
    request.program = TARVELL_MAN_COMMAND;
    request.arguments = {"-l", "--warnings", page()};
    // The fixed width, locale and cat as pager keep the output independent of the caller's
    // settings. At 80 columns the longest heading sought, 38 characters, stays on one line, as the
    // search needs.
    request.environment = {{"MANWIDTH", "80"}, {"MANPAGER", "cat"}, {"PAGER", "cat"}, {"LC_ALL", "C.UTF-8"}};
    const ProcessResult result = testing::run_process(request);
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    // Warnings go to standard error and need not change the exit status, so that stream must be
    // empty too.
    EXPECT_EQ(result.errors, "") << page();
    for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "FILES", "ENVIRONMENT", "EXIT STATUS",
                                "DIFFERENCES FROM THE ORIGINAL PROGRAMS"})
        EXPECT_NE(result.output.find(section), std::string::npos) << page() << " lacks " << section;
}

// Each name also becomes the test's suffix, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Programs, ManPage, ::testing::Values("vendrall", "courseutil", "coursegen", "perlomat"),
                         [](const ::testing::TestParamInfo<const char*>& test) { return std::string(test.param); });

// The editor's and the utility's pages name every key their code reads.
TEST(ManPageKeys, EveryKeyOfTheEditorAndTheUtilityIsThere)
{
    // This reads the page's source, not the built page. A file that cannot be opened gives an
    // empty text, so every key is then reported as lacking.
    const auto text_of = [](const char* program) {
        std::ifstream file(std::string(TARVELL_MAN_SOURCE_DIR) + "/" + program + ".1.scd");
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    };
    const std::string editor = text_of("vendrall");
    // Keys are matched with their scdoc markup, byte for byte: "*\\**" is *\** in the source, an
    // escaped star in bold. The last entry spans a line break and a tab, so rewrapping that
    // paragraph fails the test.
    for (const char* key : {"*Up*", "*Down*", "*Left*", "*Right*", "*Shift*+_arrow_", "*Space*", "*\\**", "*/*",
                            "*N*, *n*", "*Enter*", "*Esc*", "*a* *b* *c* *d* *e* *f* *g* *i* *j*",
                            "*a* *b* *c* *d* *e* *f* (slope view)", "a tee, a\n\tgreen and a cup"})
        EXPECT_NE(editor.find(key), std::string::npos) << "vendrall.1.scd lacks " << key;
    const std::string utility = text_of("courseutil");
    for (const char* key : {"*Up*", "*Down*", "*Left*", "*Right*", "*A*, *a*", "*D*, *d*", "*Space*", "*C*, *c*",
                            "*E*, *e*", "*Esc*, *Q*, *q*"})
        EXPECT_NE(utility.find(key), std::string::npos) << "courseutil.1.scd lacks " << key;
}

} // namespace
} // namespace tarvell

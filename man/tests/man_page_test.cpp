// The built man pages render without a warning and without scdoc markup
// shown as it was typed, each has the sections of every page, and the
// editor's and the utility's pages name every key.

#include "platform/testing/process_runner.hpp"
#include "platform/testing/skip_or_fail.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace tarvell {
namespace {

using testing::ProcessRequest;
using testing::ProcessResult;

struct PageCase {
    // Names the page file, PROGRAM.1, and the test instance.
    const char* program;
    // Checked both ways: a page must have a KEYS section when this is true and must not have one
    // when it is false.
    bool has_keys;
    // When true, the DIFFERENCES heading is required between EXIT STATUS and SEE ALSO; when false,
    // nothing checks that it is absent.
    bool is_an_old_program;
};

class ManPage : public ::testing::TestWithParam<PageCase> {
protected:
    std::string page() const { return std::string(TARVELL_MAN_DIR) + "/" + GetParam().program + ".1"; }
};

// Runs man on the page file itself (-l) instead of searching the manual path. The fixed width and
// locale keep line breaks and characters the same on every machine, which the text searches below
// rely on, and cat as the pager keeps man from waiting for a key.
ProcessResult render(const std::string& page)
{
    ProcessRequest request;
    request.program = TARVELL_MAN_COMMAND;
    request.arguments = {"-l", "--warnings", page};
    request.environment = {{"MANWIDTH", "80"}, {"MANPAGER", "cat"}, {"PAGER", "cat"}, {"LC_ALL", "C.UTF-8"}};
    return testing::run_process(request);
}

TEST_P(ManPage, RendersCleanlyWithEverySection)
{
    TARVELL_SKIP_OR_FAIL_UNLESS(std::ifstream(TARVELL_MAN_COMMAND).good(), testing::tools_required(),
                                "man (man-db) is not installed", "CI=true: every tool of packages.txt is there");
    const ProcessResult result = render(page());
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    // Warnings go to the error output and need not change the exit status, so both are checked.
    EXPECT_EQ(result.errors, "") << page();

    // Each section heading on a line of its own, in this order.
    std::vector<std::string> sections = {"NAME", "SYNOPSIS", "DESCRIPTION"};
    // The optional headings are added at their place in the page, since the loop below also checks
    // the order.
    if (GetParam().has_keys)
        sections.emplace_back("KEYS");
    for (const char* section : {"OPTIONS", "ENVIRONMENT", "FILES", "EXIT STATUS"})
        sections.emplace_back(section);
    if (GetParam().is_an_old_program)
        sections.emplace_back("DIFFERENCES FROM THE ORIGINAL PROGRAMS");
    sections.emplace_back("SEE ALSO");
    sections.emplace_back("COPYRIGHT");
    std::size_t at = 0;
    for (const std::string& section : sections) {
        // The newlines on both sides accept only a whole unindented line, so the same word in the
        // indented body text does not count as the heading.
        const std::size_t found = result.output.find("\n" + section + "\n", at);
        EXPECT_NE(found, std::string::npos) << page() << " lacks " << section << " (or has it out of order)";
        // The next search starts from this heading, which enforces the order. A missing heading
        // leaves the position alone, so the ones after it are still checked and reported by
        // themselves.
        if (found != std::string::npos)
            at = found;
    }
    EXPECT_EQ(result.output.find("\nKEYS\n") != std::string::npos, GetParam().has_keys) << page();

    // A reference to another page names its section: vendrall(1).
    const std::string see_also = result.output.substr(result.output.find("\nSEE ALSO\n"));
    // The lookahead refuses a program name that "(1)" does not follow: "vendrall(1)" passes,
    // "vendrall, courseutil(1)" is caught at its first name.
    const std::regex unsectioned(R"(\b(vendrall|courseutil|coursegen|perlomat|courseview|coursecheck)\b(?!\(1\)))");
    const std::string references = see_also.substr(0, see_also.find("\nCOPYRIGHT\n"));
    EXPECT_FALSE(std::regex_search(references, unsectioned)) << references;
    EXPECT_NE(result.output.find("MIT licence"), std::string::npos) << page();

    // scdoc's *bold* and _underline_ that it did not take as markup (an
    // underscore inside a word, a star that opens no bold) show as typed.
    const std::regex literal_markup(R"((^|[^A-Za-z0-9])(_[A-Za-z][A-Za-z.-]*_|\*[A-Za-z][^*\s]*\*)([^A-Za-z0-9]|$))");
    std::smatch match;
    // "(_name_)" is caught, while "old_file_name" is not, because a letter stands before its first
    // underscore. The message shows the first match with the characters on either side of it.
    EXPECT_FALSE(std::regex_search(result.output, match, literal_markup)) << page() << ": " << match.str();
}

INSTANTIATE_TEST_SUITE_P(Programs, ManPage,
                         ::testing::Values(PageCase{"vendrall", true, true}, PageCase{"courseutil", true, true},
                                           PageCase{"coursegen", false, true}, PageCase{"perlomat", false, true},
                                           PageCase{"courseview", false, false}, PageCase{"coursecheck", false, false}),
                         [](const ::testing::TestParamInfo<PageCase>& test) {
                             // Ends each test's name with its program, so a failure shows which
                             // page it is about.
                             return std::string(test.param.program);
                         });

// The editor's and the utility's pages name every key their code reads,
// and the keys the window keeps for itself.
TEST(ManPageKeys, EveryKeyOfTheEditorAndTheUtilityIsThere)
{
    TARVELL_SKIP_OR_FAIL_UNLESS(std::ifstream(TARVELL_MAN_COMMAND).good(), testing::tools_required(),
                                "man (man-db) is not installed", "CI=true: every tool of packages.txt is there");
    // Cuts out the text from the KEYS heading up to OPTIONS, so that a key mentioned elsewhere on
    // the page does not count. Without a KEYS heading the result is empty, and every key is then
    // reported as lacking.
    const auto keys_of = [](const char* program) {
        const std::string text = render(std::string(TARVELL_MAN_DIR) + "/" + program + ".1").output;
        const std::size_t keys = text.find("\nKEYS\n");
        return keys == std::string::npos ? std::string() : text.substr(keys, text.find("\nOPTIONS\n") - keys);
    };
    const std::vector<const char*> window_keys = {"Alt+Enter", "Print Screen, Ctrl+F12", "The close button"};
    const std::string editor = keys_of("vendrall");
    // Each entry must match the rendered text exactly, spaces and commas included. The star and
    // the slash are looked for alone on a line indented by seven spaces, since a bare "/" could
    // turn up anywhere.
    std::vector<const char*> editor_keys = {"Up, Down, Left, Right",
                                            "Shift+Up, Shift+Down, Shift+Left, Shift+Right",
                                            "Space",
                                            "\n       *\n",
                                            "\n       /\n",
                                            "N, n",
                                            "Enter",
                                            "Esc",
                                            "a b c d e f g i j (terrain view)",
                                            "a b c d e f (slope view)"};
    editor_keys.insert(editor_keys.end(), window_keys.begin(), window_keys.end());
    for (const char* key : editor_keys)
        EXPECT_NE(editor.find(key), std::string::npos) << "vendrall(1) lacks " << key << "\n" << editor;
    const std::string utility = keys_of("courseutil");
    std::vector<const char*> utility_keys = {"Up",   "Down",  "Left", "Right", "A, a",
                                             "D, d", "Space", "C, c", "E, e",  "Esc, Q, q"};
    utility_keys.insert(utility_keys.end(), window_keys.begin(), window_keys.end());
    for (const char* key : utility_keys)
        EXPECT_NE(utility.find(key), std::string::npos) << "courseutil(1) lacks " << key << "\n" << utility;
}

} // namespace
} // namespace tarvell

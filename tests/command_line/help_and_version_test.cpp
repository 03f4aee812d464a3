// -h, --help, -V, --version and an unknown option, for each of the six
// built programs: which stream answers, the exit status, the first line,
// and that no line is wider than 80 columns. The four old programs take
// only the first argument, spelled exactly so, as a question: any other
// command line keeps its old meaning.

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

enum class Stream { OUT, ERR };

struct ArgumentCase {
    const char* program;
    std::vector<std::string> arguments;
    Stream answered_on;
    int status;
    std::string first_line; // of the stream that answers
    bool other_stream_empty = true;
};

std::ostream& operator<<(std::ostream& out, const ArgumentCase& c)
{
    out << c.program;
    for (const std::string& argument : c.arguments)
        out << " " << argument;
    return out;
}

ProcessResult run(const std::string& program, std::vector<std::string> arguments)
{
    ScratchDirectory scratch;
    ProcessRequest request;
    request.program = testing::built_program("bin/" + program);
    request.arguments = std::move(arguments);
    request.working_directory = scratch.path();
    // The graphics programs' ordinary runs stay headless and end at once.
    request.environment = {{"TARVELL_DISPLAY", "headless"}, {"TARVELL_KEYS", ""}, {"TARVELL_KEYS_FILE", ""}};
    ProcessResult result = testing::run_process(request);
    EXPECT_EQ(ScratchDirectory::list(), std::vector<std::string>{}) << "the run touches no file";
    return result;
}

std::string first_line(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

// Columns of a line of ASCII text (the help is ASCII).
std::size_t widest_line(const std::string& text)
{
    std::size_t widest = 0, start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        widest = std::max(widest, end - start);
        start = end + 1;
    }
    return widest;
}

const std::string VERSION_LINE = " (TARVELL course tools) " TARVELL_VERSION;

std::vector<ArgumentCase> cases()
{
    struct Program {
        const char* name;
        const char* usage;
        int unknown_status;
        Stream unknown_stream;
        const char* unknown_first_line;
    };
    // An unknown option: vendrall opens a course of that name (and its
    // empty key script runs out), courseutil and coursegen ignore it (and
    // coursegen's input ends), perlomat cannot open it.
    const Program programs[] = {
        {"vendrall", "Usage: vendrall [COURSE-FILE]", 3, Stream::ERR,
         "vendrall: no keys left in the key script while the program waits for one"},
        {"courseutil", "Usage: courseutil", 0, Stream::OUT, ""},
        {"coursegen", "Usage: coursegen", 1, Stream::ERR, "coursegen: standard input ended while waiting for a key"},
        {"perlomat", "Usage: perlomat FILENAME", 1, Stream::OUT, "file can't open"},
        {"courseview", "Usage: courseview COURSE [OPTION]...", 2, Stream::ERR,
         "courseview: unknown option '--bogus'; see 'courseview --help'"},
        {"coursecheck", "Usage: coursecheck [--json] COURSE...", 2, Stream::ERR,
         "coursecheck: unknown option '--bogus'; see 'coursecheck --help'"},
    };
    std::vector<ArgumentCase> all;
    for (const Program& p : programs) {
        for (const char* help : {"-h", "--help"})
            all.push_back({p.name, {help}, Stream::OUT, 0, p.usage});
        for (const char* version : {"-V", "--version"})
            all.push_back({p.name, {version}, Stream::OUT, 0, p.name + VERSION_LINE});
        // coursegen asks on standard output before its input ends.
        all.push_back({p.name,
                       {"--bogus"},
                       p.unknown_stream,
                       p.unknown_status,
                       p.unknown_first_line,
                       std::string(p.name) != "coursegen"});
    }
    return all;
}

class CommandLine : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(CommandLine, AnswersOnItsStreamWithItsStatus)
{
    const ArgumentCase& c = GetParam();
    const ProcessResult result = run(c.program, c.arguments);
    const std::string& answer = c.answered_on == Stream::OUT ? result.output : result.errors;
    const std::string& other = c.answered_on == Stream::OUT ? result.errors : result.output;
    EXPECT_EQ(result.exit_status, c.status) << result.output << result.errors;
    EXPECT_EQ(first_line(answer), c.first_line) << answer;
    if (c.other_stream_empty) {
        EXPECT_EQ(other, "") << "only the one stream";
    }
    EXPECT_LE(widest_line(result.output), 80u) << result.output;
    EXPECT_LE(widest_line(result.errors), 80u) << result.errors;
}

INSTANTIATE_TEST_SUITE_P(Programs, CommandLine, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<ArgumentCase>& test) {
                             std::string name = std::string(test.param.program) + "_";
                             for (const char c : test.param.arguments.front())
                                 name += c == '-' ? "" : std::string(1, c);
                             return name;
                         });

// What every help says besides its usage line, and what the version says.
TEST(HelpText, NamesItsOptionsSettingsAndExitStatuses)
{
    for (const char* program : {"vendrall", "courseutil", "coursegen", "perlomat", "courseview", "coursecheck"}) {
        const std::string help = run(program, {"--help"}).output;
        for (const char* part : {"  -h, --help ", "  -V, --version ", "Exit status: 0 ", "TARVELL_"})
            EXPECT_NE(help.find(part), std::string::npos) << program << " lacks " << part << "\n" << help;
        EXPECT_NE(help.find(std::string("See ") + program + "(1)"), std::string::npos) << help;
        EXPECT_EQ(run(program, {"-V"}).output,
                  program + VERSION_LINE +
                      "\nCopyright (C) 2027 The TARVELL course tools authors.\n"
                      "License MIT: <https://opensource.org/licenses/MIT>.\n"
                      "This is free software: you are free to change and redistribute it.\n"
                      "There is NO WARRANTY, to the extent permitted by law.\n");
    }
}

// Only the first argument, spelled exactly so, asks the four old
// programs: anything else runs the program as always, which for these
// command lines ends at once in its usual way.
TEST(OldPrograms, OtherSpellingsKeepTheirOldMeaning)
{
    for (const char* program : {"vendrall", "courseutil", "coursegen", "perlomat"}) {
        for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
                 {"--HELP"}, {"-H"}, {"./--help"}, {"--version=1"}, {"x", "--help"}, {"x", "-V"}}) {
            const ProcessResult result = run(program, arguments);
            EXPECT_EQ(result.output.find("Usage: " + std::string(program) + " "), std::string::npos)
                << program << " " << arguments[0] << ": " << result.output;
            EXPECT_EQ(result.output.find(VERSION_LINE), std::string::npos) << program << " " << arguments[0];
        }
    }
}

// The old meaning, shown where it can be seen: a file named "--help".
TEST(OldPrograms, APathToAFileNamedHelpIsThatFile)
{
    ScratchDirectory scratch;
    ScratchDirectory::write_text("--help", "");
    ProcessRequest request;
    request.program = testing::built_program("bin/perlomat");
    request.arguments = {"./--help"};
    request.working_directory = scratch.path();
    const ProcessResult perlomat = testing::run_process(request);
    EXPECT_EQ(perlomat.exit_status, 0) << perlomat.output << perlomat.errors;
    EXPECT_NE(perlomat.output.find("0 Hole(s) Completed."), std::string::npos) << perlomat.output;

    request.arguments = {};
    const ProcessResult usage = testing::run_process(request);
    EXPECT_EQ(usage.exit_status, 1);
    EXPECT_EQ(usage.output, "Ver.1.02\nUsage: PERLOMAT filename\n");
}

} // namespace
} // namespace tarvell

// screen_demo run as a user runs it, with settings and file names that hold
// control characters: every message shows them escaped, as key names are
// (escaped_text.hpp), and never sends them to the terminal; and a run whose
// screenshots could not be written ends with exit status 1.

#include "platform/escaped_text.hpp"
#include "platform/testing/process_runner.hpp"
#include "platform/testing/scratch_directory.hpp"
#include "platform/testing/skip_or_fail.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tarvell {
namespace {

namespace fs = std::filesystem;
using testing::ProcessRequest;
using testing::ProcessResult;
using testing::ScratchDirectory;

// A value that would set the terminal's title, then a raw C1 control (CSI
// on a terminal that reads 8-bit controls), the same in UTF-8, and a "ü",
// which is no control and stays as it is.
const std::string HOSTILE = "\x1b]0;owned\x07\x9b\xc2\x9b\xc3\xbc";
const std::string HOSTILE_SHOWN = "\\x1B]0;owned\\x07\\x9B\\xC2\\x9B\xc3\xbc";

constexpr const char* VARIABLES[] = {"TARVELL_DISPLAY",          "TARVELL_KEYS",         "TARVELL_KEYS_FILE",
                                     "TARVELL_SCREENSHOT",       "TARVELL_WINDOW_SCALE", "TARVELL_ASPECT",
                                     "TARVELL_TERMINAL_GRAPHICS"};

ProcessResult run_demo(const std::vector<std::pair<std::string, std::string>>& settings)
{
    ProcessRequest request;
    request.program = testing::built_program("bin/screen_demo");
    for (const char* name : VARIABLES)
        request.environment.emplace_back(name, "");
    for (const auto& setting : settings)
        request.environment.push_back(setting);
    return testing::run_process(request);
}

// Whether text reaches a terminal as it is shown: escaping changes nothing
// in any of its lines.
bool safe_for_a_terminal(const std::string& text)
{
    std::string lines = text;
    std::erase(lines, '\n');
    return escaped_text(lines) == lines;
}

struct MessageCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> settings;
    int status;
    std::string message; // a part of standard error
};

void PrintTo(const MessageCase& c, std::ostream* out)
{
    *out << c.name;
}

class HostMessages : public ::testing::TestWithParam<MessageCase> {
protected:
    void SetUp() override
    {
        TARVELL_SKIP_OR_FAIL_WITHOUT(ScratchDirectory::exists(testing::built_program("bin/screen_demo")),
                                     "the built screen_demo");
    }
    ScratchDirectory scratch_;
};

TEST_P(HostMessages, ShowControlCharactersEscaped)
{
    const MessageCase& c = GetParam();
    const ProcessResult result = run_demo(c.settings);
    ASSERT_FALSE(result.timed_out);
    if (result.errors.find("this build has no window host") != std::string::npos)
        GTEST_SKIP() << "no window host in this build";
    EXPECT_EQ(result.exit_status, c.status) << result.errors;
    EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
    EXPECT_TRUE(safe_for_a_terminal(result.errors)) << result.errors;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, HostMessages,
    ::testing::Values(
        MessageCase{"display",
                    {{"TARVELL_DISPLAY", HOSTILE}},
                    1,
                    "TARVELL_DISPLAY must be headless, window or terminal, not \"" + HOSTILE_SHOWN + "\""},
        MessageCase{"window_scale",
                    {{"TARVELL_DISPLAY", "window"}, {"TARVELL_WINDOW_SCALE", HOSTILE}},
                    1,
                    "TARVELL_WINDOW_SCALE must be 1 to 16, not \"" + HOSTILE_SHOWN + "\""},
        MessageCase{"window_aspect",
                    {{"TARVELL_DISPLAY", "window"}, {"TARVELL_ASPECT", HOSTILE}},
                    1,
                    "TARVELL_ASPECT must be 4:3, crt or square, not \"" + HOSTILE_SHOWN + "\""},
        MessageCase{"terminal_graphics",
                    {{"TARVELL_DISPLAY", "terminal"}, {"TARVELL_TERMINAL_GRAPHICS", HOSTILE}},
                    1,
                    "TARVELL_TERMINAL_GRAPHICS must be auto, braille, sixel or kitty, not \"" + HOSTILE_SHOWN + "\""},
        MessageCase{"keys_file",
                    {{"TARVELL_DISPLAY", "headless"}, {"TARVELL_KEYS_FILE", HOSTILE}},
                    1,
                    "cannot open key script file \"" + HOSTILE_SHOWN + "\": No such file or directory"},
        MessageCase{"key_name",
                    {{"TARVELL_DISPLAY", "headless"}, {"TARVELL_KEYS", "{" + HOSTILE + "}"}},
                    1,
                    "unknown key name \"" + HOSTILE_SHOWN + "\""},
        MessageCase{"shot",
                    {{"TARVELL_DISPLAY", "headless"}, {"TARVELL_KEYS", "{shot:missing/" + HOSTILE + ".png}x"}},
                    1,
                    "screen_demo: cannot write screenshot \"missing/" + HOSTILE_SHOWN + ".png\""},
        MessageCase{"shot_never_reached",
                    {{"TARVELL_DISPLAY", "headless"}, {"TARVELL_KEYS", "xy{shot:" + HOSTILE + ".png}"}},
                    1,
                    "screen_demo: " + HOSTILE_SHOWN + ".png not written: the program ended before"},
        MessageCase{"screenshot",
                    {{"TARVELL_DISPLAY", "headless"},
                     {"TARVELL_KEYS", "x"},
                     {"TARVELL_SCREENSHOT", "missing/" + HOSTILE + ".png"}},
                    1,
                    "screen_demo: cannot write screenshot \"missing/" + HOSTILE_SHOWN + ".png\""},
        // The last screen is written under that name all the same.
        MessageCase{"screenshot_named_when_keys_run_out",
                    {{"TARVELL_DISPLAY", "headless"}, {"TARVELL_SCREENSHOT", HOSTILE + ".png"}},
                    3,
                    "no keys left in the key script while the program waits for one; the last screen goes to " +
                        HOSTILE_SHOWN + ".png\n"}),
    [](const ::testing::TestParamInfo<MessageCase>& test) { return std::string(test.param.name); });

// Where a screenshot goes, and whether it can be written there.
struct ShotTarget {
    const char* name;
    std::string path;
    bool written;
};

void PrintTo(const ShotTarget& target, std::ostream* out)
{
    *out << target.name;
}

class ScreenshotStatus : public ::testing::TestWithParam<ShotTarget> {
protected:
    void SetUp() override
    {
        TARVELL_SKIP_OR_FAIL_WITHOUT(ScratchDirectory::exists(testing::built_program("bin/screen_demo")),
                                     "the built screen_demo");
        fs::create_directory("folder");
    }

    void expect_run(const ProcessResult& result, int status_when_written)
    {
        const ShotTarget& target = GetParam();
        ASSERT_FALSE(result.timed_out);
        if (target.written) {
            EXPECT_EQ(result.exit_status, status_when_written) << result.errors;
        } else {
            EXPECT_EQ(result.exit_status, 1) << result.errors;
            EXPECT_NE(result.errors.find("screen_demo: cannot write screenshot \"" + target.path + "\""),
                      std::string::npos)
                << result.errors;
        }
    }

    ScratchDirectory scratch_;
};

// A script that asked for a picture learns from the exit status that it
// did not get it, also when the keys running out would have said 3.
TEST_P(ScreenshotStatus, FailedShotEndsTheRunWithStatus1)
{
    expect_run(run_demo({{"TARVELL_DISPLAY", "headless"}, {"TARVELL_KEYS", "{shot:" + GetParam().path + "}x"}}), 0);
}

TEST_P(ScreenshotStatus, FailedFinalScreenshotEndsTheRunWithStatus1)
{
    const std::string path = GetParam().path;
    expect_run(run_demo({{"TARVELL_DISPLAY", "headless"}, {"TARVELL_KEYS", "x"}, {"TARVELL_SCREENSHOT", path}}), 0);
    expect_run(run_demo({{"TARVELL_DISPLAY", "headless"}, {"TARVELL_SCREENSHOT", path}}), 3);
}

INSTANTIATE_TEST_SUITE_P(Targets, ScreenshotStatus,
                         ::testing::Values(ShotTarget{"file", "shot.png", true},
                                           ShotTarget{"missing_folder", "no/such/folder/shot.png", false},
                                           ShotTarget{"folder", "folder", false},
                                           ShotTarget{"full_disk", "/dev/full", false}),
                         [](const ::testing::TestParamInfo<ShotTarget>& test) { return std::string(test.param.name); });

} // namespace
} // namespace tarvell

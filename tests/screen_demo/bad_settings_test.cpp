// screen_demo run with a bad value of each setting, under each way of
// choosing the host: the run ends at once with status 1 and a message that
// names the setting and quotes its value, also where the setting belongs to
// a host that is not the one chosen; and every good value still runs.

#include "platform/testing/process_runner.hpp"
#include "platform/testing/scratch_directory.hpp"
#include "platform/testing/skip_or_fail.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tarvell {
namespace {

using testing::ProcessRequest;
using testing::ProcessResult;
using testing::ScratchDirectory;
using Environment = std::vector<std::pair<std::string, std::string>>;

// Runs screen_demo once for each case with a controlled environment and checks its exit status and
// messages. The variables listed here are blanked before a case adds its own, so the tester's own
// settings and display do not decide the outcome. A table of bad values is crossed with the ways
// of choosing a host to make the parameterized runs; further tests on the same fixture cover an
// unknown host, two settings that exclude each other, and the good values.
constexpr const char* VARIABLES[] = {"TARVELL_DISPLAY",      "TARVELL_KEYS",   "TARVELL_KEYS_FILE",
                                     "TARVELL_SCREENSHOT",   "TARVELL_ASPECT", "TARVELL_TERMINAL_GRAPHICS",
                                     "TARVELL_WINDOW_SCALE", "DISPLAY",        "WAYLAND_DISPLAY"};

// Later pairs must win over earlier ones of the same name: the blanks go in first, then the
// settings in the order given. Callers build on this too, by listing a default and then the value
// that replaces it.
ProcessResult run_demo(const Environment& settings)
{
    ProcessRequest request;
    request.program = testing::built_program("bin/screen_demo");
    for (const char* name : VARIABLES)
        request.environment.emplace_back(name, "");
    for (const auto& setting : settings)
        request.environment.push_back(setting);
    return testing::run_process(request);
}

struct BadSetting {
    const char* name;
    const char* variable;
    const char* value;
    // The text after "screen_demo: " and without the closing newline; the test adds both.
    std::string message;
};

// clang-format off
const BadSetting BAD_SETTINGS[] = {
    {"window_scale_3x", "TARVELL_WINDOW_SCALE", "3x", "TARVELL_WINDOW_SCALE must be 1 to 16, not \"3x\""},
    {"window_scale_0", "TARVELL_WINDOW_SCALE", "0", "TARVELL_WINDOW_SCALE must be 1 to 16, not \"0\""},
    {"window_scale_17", "TARVELL_WINDOW_SCALE", "17", "TARVELL_WINDOW_SCALE must be 1 to 16, not \"17\""},
    {"window_scale_huge", "TARVELL_WINDOW_SCALE", "99999999999999999999",
     "TARVELL_WINDOW_SCALE must be 1 to 16, not \"99999999999999999999\""},
    {"aspect", "TARVELL_ASPECT", "Square", "TARVELL_ASPECT must be 4:3, crt or square, not \"Square\""},
    {"terminal_graphics", "TARVELL_TERMINAL_GRAPHICS", "sixels",
     "TARVELL_TERMINAL_GRAPHICS must be auto, braille, sixel or kitty, not \"sixels\""},
    {"keys", "TARVELL_KEYS", "{Nope}",
     "TARVELL_KEYS must be a key script, not \"{Nope}\": unknown key name \"Nope\" at character 2"},
    {"keys_file", "TARVELL_KEYS_FILE", "missing.txt",
     "TARVELL_KEYS_FILE must be a readable key script file, not \"missing.txt\": cannot open key script file "
     "\"missing.txt\": No such file or directory"},
};
// clang-format on

struct BadSettingRun {
    BadSetting setting;
    const char* display; // TARVELL_DISPLAY, "" for the automatic choice
};

void PrintTo(const BadSettingRun& c, std::ostream* out)
{
    *out << c.setting.name << " with " << (c.display[0] != '\0' ? c.display : "automatic");
}

// Crosses the table with four display choices, 8 times 4, or 32 runs. The expected message is the
// same for all four, so it may not depend on the host.
std::vector<BadSettingRun> bad_setting_runs()
{
    std::vector<BadSettingRun> runs;
    for (const BadSetting& setting : BAD_SETTINGS)
        for (const char* display : {"", "headless", "window", "terminal"})
            runs.push_back({setting, display});
    return runs;
}

// The scratch folder is made anew with the fixture for each test, so missing.txt is truly missing
// and files from one test do not reach another.
class BadSettings : public ::testing::TestWithParam<BadSettingRun> {
protected:
    void SetUp() override
    {
        TARVELL_SKIP_OR_FAIL_WITHOUT(ScratchDirectory::exists(testing::built_program("bin/screen_demo")),
                                     "the built screen_demo");
    }
    ScratchDirectory scratch_;
};

TEST_P(BadSettings, EndTheRunWithTheirNameAndValue)
{
    const BadSettingRun& run = GetParam();
    // A key script of one key, so that a run that went on would end at once.
    const bool keys_file = std::string(run.setting.variable) == "TARVELL_KEYS_FILE";
    // TARVELL_KEYS is emptied for the key file case, because setting both is refused with a
    // different message. In the keys case the list holds "x" and then "{Nope}", and the later one
    // counts.
    const ProcessResult result = run_demo({{"TARVELL_DISPLAY", run.display},
                                           {"TARVELL_KEYS", keys_file ? "" : "x"},
                                           {run.setting.variable, run.setting.value}});
    // Comes first because the status of a run stopped for time says nothing about the setting.
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_status, 1) << result.errors;
    // Compares all of standard error, so a second message or a warning beside the expected one
    // fails as well.
    EXPECT_EQ(result.errors, "screen_demo: " + run.setting.message + "\n");
}

INSTANTIATE_TEST_SUITE_P(Table, BadSettings, ::testing::ValuesIn(bad_setting_runs()),
                         [](const ::testing::TestParamInfo<BadSettingRun>& test) {
                             // Test names must be unique and cannot hold characters such as a
                             // colon or brace, hence the table's name rather than the value. An
                             // empty display becomes a word, as in keys_automatic.
                             return std::string(test.param.setting.name) + "_" +
                                    (test.param.display[0] != '\0' ? test.param.display : "automatic");
                         });

// A TEST_F on a parameterized fixture runs once and has no parameter, so GetParam must not be
// called here.
TEST_F(BadSettings, UnknownDisplayIsNamed)
{
    const ProcessResult result = run_demo({{"TARVELL_DISPLAY", "windows"}});
    EXPECT_EQ(result.exit_status, 1) << result.errors;
    EXPECT_EQ(result.errors, "screen_demo: TARVELL_DISPLAY must be headless, window or terminal, not \"windows\"\n");
}

TEST_F(BadSettings, KeysAndKeysFileTogetherAreRefused)
{
    // The file exists and holds a good script, so the refusal can only come from both being set.
    ScratchDirectory::write_text("keys.txt", "x");
    const ProcessResult result =
        run_demo({{"TARVELL_DISPLAY", "terminal"}, {"TARVELL_KEYS", "x"}, {"TARVELL_KEYS_FILE", "keys.txt"}});
    EXPECT_EQ(result.exit_status, 1) << result.errors;
    EXPECT_EQ(result.errors, "screen_demo: set TARVELL_KEYS or TARVELL_KEYS_FILE, not both\n");
}

// Every good value of the other hosts' settings is taken, and the headless
// run goes on as ever.
TEST_F(BadSettings, GoodValuesAllRun)
{
    ScratchDirectory::write_text("keys.txt", "x");
    // Each entry needs at least one pair, since the failure text reads the first. The last one
    // empties TARVELL_KEYS so that the file alone supplies the key.
    const Environment good[] = {
        {{"TARVELL_WINDOW_SCALE", "1"}},
        {{"TARVELL_WINDOW_SCALE", "16"}},
        {{"TARVELL_ASPECT", "4:3"}},
        {{"TARVELL_ASPECT", "crt"}},
        {{"TARVELL_ASPECT", "square"}},
        {{"TARVELL_TERMINAL_GRAPHICS", "auto"}},
        {{"TARVELL_TERMINAL_GRAPHICS", "braille"}},
        {{"TARVELL_TERMINAL_GRAPHICS", "sixel"}},
        {{"TARVELL_TERMINAL_GRAPHICS", "kitty"}},
        {{"TARVELL_SCREENSHOT", "last.png"}},
        {{"TARVELL_KEYS", ""}, {"TARVELL_KEYS_FILE", "keys.txt"}},
    };
    for (const Environment& settings : good) {
        Environment run = {{"TARVELL_DISPLAY", "headless"}, {"TARVELL_KEYS", "x"}};
        // Appended after the defaults so that an entry can override them.
        run.insert(run.end(), settings.begin(), settings.end());
        const ProcessResult result = run_demo(run);
        EXPECT_EQ(result.exit_status, 0) << settings.front().first << "=" << settings.front().second << ": "
                                         << result.errors;
    }
    // Shows that TARVELL_SCREENSHOT was acted on and not merely accepted.
    EXPECT_TRUE(ScratchDirectory::exists("last.png"));
}

} // namespace
} // namespace tarvell

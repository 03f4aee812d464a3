/*
 * Runs small programs on the headless host and checks what a key script makes of them: the keys
 * they read, the pictures and texts left behind, the messages and the exit status. A test sets
 * environment variables, then run opens a host from them and executes a lambda on a Machine. The
 * results land in the fixture's errors, final_screen and exit_status. Variables must be set before
 * run, because the settings are read while the host is being opened.
 */
#include "platform/headless/headless_host.hpp"

#include "screenlib/console.hpp"
#include "platform/host_file_system.hpp"
#include "platform/machine.hpp"
#include "platform/selection/host_selection.hpp"
#include "platform/settings.hpp"
#include "platform/testing/screen_png_reader.hpp"
#include "platform/testing/scratch_directory.hpp"
#include "platform/testing/screen_pixels.hpp"
#include "platform/testing/test_host.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace tarvell {
namespace {

using testing::same_pixels;
using testing::ScratchDirectory;

// Cleared around each test of the fixture; a variable left out of this list could leak from the
// caller's environment into the host's settings.
constexpr const char* VARIABLES[] = {"TARVELL_KEYS", "TARVELL_KEYS_FILE", "TARVELL_SCREENSHOT", "TARVELL_SCREEN_TEXT"};

struct ReadKey {
    KeyCode code;
    std::uint8_t shift_state;
    bool operator==(const ReadKey&) const = default;
};

// A program run on the headless host inside a scratch directory, with the
// host's variables set only as each test asks.
class HeadlessRun : public ::testing::Test {
protected:
    // Cleared here as well as in the destructor, so that neither the caller's environment nor an
    // earlier test decides what this one sees.
    HeadlessRun() { clear_variables(); }
    ~HeadlessRun() override { clear_variables(); }

    static void clear_variables()
    {
        for (const char* name : VARIABLES)
            ::unsetenv(name);
    }
    static void set(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }

    static constexpr const char* DISPLAYS[] = {"headless"};
    // The host request points at it, so it lives in the fixture: a local of open_host would be
    // gone once the host is returned.
    Settings settings_;

    // Reads the environment afresh on each call, so a test can change a variable between two runs.
    // The name "demo" is what the expected messages begin with.
    std::unique_ptr<Host> open_host()
    {
        std::string error;
        EXPECT_TRUE(read_settings(DISPLAYS, settings_, error)) << error;
        auto host = open_headless_host(HostRequest{"demo", "", &settings_}, error);
        EXPECT_NE(host, nullptr) << error;
        return host;
    }

    // Runs body on a graphics machine and returns its exit status, keeping
    // what it wrote on standard error.
    template <typename Body>
    int run(Body&& body, ConsoleKind kind = ConsoleKind::GRAPHICS)
    {
        auto host = open_host();
        if (!host)
            return -1000;
        Machine machine(*host, files, kind);
        ::testing::internal::CaptureStderr();
        // The status can differ from what body returned, as when a missing picture turns 7 into
        // HEADLESS_SHOT_MISSING_STATUS. When the keys run out, control leaves body from inside its
        // wait and still arrives here, so the captured messages are collected either way.
        const int status = run_program(machine, [&] { return body(machine); });
        errors = ::testing::internal::GetCapturedStderr();
        // Copied now, since the machine and the host are gone once run returns.
        final_screen = machine.video();
        exit_status = status;
        return status;
    }

    // Waits for a key the way the programs do, by polling.
    static std::uint16_t wait_key(Machine& machine)
    {
        // The loop has no way out of its own for a used-up script: the host ends the program from
        // within this wait, and the rest of body does not run.
        while (key_waiting(machine) == 0) {
        }
        return read_key(machine);
    }

    static FrameBuffer screenshot(const char* path)
    {
        FrameBuffer screen;
        std::string error;
        EXPECT_TRUE(read_screen_png(path, screen, error)) << error;
        return screen;
    }

    // Lights one byte's pixels of a line: a mark that shows in a picture.
    static void mark(Machine& machine, int line)
    {
        machine.video().bytes[static_cast<std::size_t>(video_offset(8 * line, line))] = 0xFF;
    }

    ScratchDirectory scratch;
    HostFileSystem files;
    std::string errors;
    FrameBuffer final_screen;
    int exit_status = -1000; // what the process ends with, after the last run
};

// Seven script items give six keys, because {CapsLock} is no key to read and only changes the
// state of those after it. With Caps Lock on, Shift+b gives the small letter, 0x3062.
TEST_F(HeadlessRun, KeysComeInOrderWithTheirShiftStates)
{
    set("TARVELL_KEYS", "aA{Shift+Right}{CapsLock}{Shift+b}{KP8}{Esc}");
    std::vector<ReadKey> keys;
    const int status = run([&](Machine& machine) {
        for (;;) {
            const std::uint16_t code = wait_key(machine);
            keys.push_back(ReadKey{code, shift_state(machine)});
            if (code == 0x011B)
                return 0;
        }
    });
    EXPECT_EQ(status, 0);
    const std::uint8_t num = SHIFT_NUM_LOCK;
    const std::uint8_t caps = SHIFT_CAPS_LOCK;
    const std::vector<ReadKey> expected = {
        {0x1E61, num},        {0x1E41, num | SHIFT_LEFT}, {0x4D00, num | SHIFT_LEFT}, {0x3062, num | caps | SHIFT_LEFT},
        {0x4838, num | caps}, {0x011B, num | caps},
    };
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(errors, "");
}

// at_waits holds the screen before each wait: unmarked, with mark 0, and with marks 0 and 1.
// first.png stands behind key a, so it is taken at the second wait and equals at_waits[1].
// second.png and again.png both come before {Esc} and equal at_waits[2].
TEST_F(HeadlessRun, ShotShowsTheScreenAtTheNextWait)
{
    set("TARVELL_KEYS", "a{shot:first.png}b{shot:second.png}{shot:again.png}{Esc}");
    std::vector<FrameBuffer> at_waits;
    const int status = run([&](Machine& machine) {
        for (int line = 0;; ++line) {
            at_waits.push_back(machine.video());
            if (wait_key(machine) == 0x011B)
                return 0;
            mark(machine, line);
        }
    });
    EXPECT_EQ(status, 0);
    ASSERT_EQ(at_waits.size(), 3u);
    EXPECT_TRUE(same_pixels(screenshot("first.png"), at_waits[1]));
    EXPECT_TRUE(same_pixels(screenshot("second.png"), at_waits[2]));
    EXPECT_TRUE(same_pixels(screenshot("again.png"), at_waits[2]));
    // The marks must change the screen, or the equal pairs above would prove nothing.
    EXPECT_FALSE(same_pixels(at_waits[1], at_waits[2]));
}

// One key serves two waits. The second wait takes end.png, finds no key left and ends the program,
// so mark 4 is in neither picture and final.png shows the same screen as end.png.
TEST_F(HeadlessRun, UsedUpScriptEndsWithStatus3AndTheFinalScreen)
{
    set("TARVELL_KEYS", "x{shot:end.png}");
    set("TARVELL_SCREENSHOT", "final.png");
    FrameBuffer at_second_wait;
    const auto start = std::chrono::steady_clock::now();
    const int status = run([&](Machine& machine) {
        wait_key(machine);
        mark(machine, 3);
        at_second_wait = machine.video();
        wait_key(machine);
        mark(machine, 4); // never reached
        return 0;
    });
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(status, HEADLESS_KEYS_USED_UP_STATUS);
    EXPECT_EQ(
        errors,
        "demo: no keys left in the key script while the program waits for one; the last screen goes to final.png\n");
    EXPECT_TRUE(same_pixels(screenshot("end.png"), at_second_wait));
    EXPECT_TRUE(same_pixels(screenshot("final.png"), at_second_wait));
    // Running out ends the wait at once, without spinning or sleeping.
    EXPECT_LT(elapsed, std::chrono::milliseconds(500));
}

// The program returns without a single wait. pending.png stands before the first key and is still
// taken from the last screen, while later.png lies behind key a, which was not read.
TEST_F(HeadlessRun, ProgramThatEndsFirstStillGetsItsPictures)
{
    set("TARVELL_KEYS", "{shot:pending.png}a{shot:later.png}");
    set("TARVELL_SCREENSHOT", "final.png");
    const int status = run([&](Machine& machine) {
        mark(machine, 1);
        return 7;
    });
    // later.png was never reached, so the run fails for all the program's 7.
    EXPECT_EQ(status, HEADLESS_SHOT_MISSING_STATUS);
    EXPECT_TRUE(same_pixels(screenshot("pending.png"), final_screen));
    EXPECT_TRUE(same_pixels(screenshot("final.png"), final_screen));
    EXPECT_FALSE(ScratchDirectory::exists("later.png"));
    EXPECT_EQ(errors, "demo: later.png not written: the program ended before that point of the key script\n");
    EXPECT_EQ(exit_status, HEADLESS_SHOT_MISSING_STATUS) << "a picture asked for is missing";
}

// Of the five looks, key_ready sees q (0x1071) and leaves it, read_key takes it, key_ready and
// console_key then find nothing, and the last 0 says that look.png does not exist yet. The closing
// wait_key takes the picture and ends the program.
TEST_F(HeadlessRun, LookingWithoutWaitingNeverEndsTheProgram)
{
    set("TARVELL_KEYS", "q{shot:look.png}");
    std::vector<std::uint16_t> looks;
    const int status = run([&](Machine& machine) {
        looks.push_back(key_ready(machine));
        looks.push_back(read_key(machine));
        mark(machine, 2);
        looks.push_back(key_ready(machine));
        ConsoleInput console;
        looks.push_back(console_key(machine, console));
        // A look takes no shot either: it waits for the real wait below.
        looks.push_back(ScratchDirectory::exists("look.png") ? 1 : 0);
        wait_key(machine);
        return 0;
    });
    EXPECT_EQ(status, HEADLESS_KEYS_USED_UP_STATUS);
    EXPECT_EQ(looks, (std::vector<std::uint16_t>{0x1071, 0x1071, 0, 0, 0}));
    EXPECT_TRUE(same_pixels(screenshot("look.png"), final_screen));
}

// The words on the screen as text, on the 80 x 25 grid: at the next wait
// for a key, and at the end; a name that is no file is refused.
TEST_F(HeadlessRun, ScreenTextAtTheNextWaitAndAtTheEnd)
{
    // Occupies the name that {text:folder} asks for, so that write is refused while key b and
    // final.txt still follow.
    ASSERT_TRUE(std::filesystem::create_directory("folder"));
    set("TARVELL_KEYS", "{text:first.txt}a{text:folder}b");
    set("TARVELL_SCREEN_TEXT", "final.txt");
    const int status = run([&](Machine& machine) {
        write_text_at(machine, 0, 23, "Par:");
        wait_key(machine);
        write_text_at(machine, 4, 23, "4");
        write_text_at(machine, 2, 24, "[ Hole 1/ 1 (Par4) ]");
        wait_key(machine);
        return 0;
    });
    EXPECT_EQ(status, HEADLESS_SHOT_MISSING_STATUS);
    EXPECT_EQ(errors, "demo: cannot write screen text \"folder\": not a regular file\n");
    // Rows 0 to 22 are blank, which gives 23 line feeds before row 23. Row 24 then completes the
    // 25 rows, empty in first.txt.
    const std::string blank_rows(23, '\n');
    const auto text_of = [](const char* path) {
        const std::vector<std::uint8_t> bytes = ScratchDirectory::read_file(path);
        return std::string(bytes.begin(), bytes.end());
    };
    EXPECT_EQ(text_of("first.txt"), blank_rows + "Par:\n\n");
    EXPECT_EQ(text_of("final.txt"), blank_rows + "Par:4\n  [ Hole 1/ 1 (Par4) ]\n");
}

TEST_F(HeadlessRun, KeysComeFromAFile)
{
    // The line feeds give no keys, so this file holds three: a, b and the Enter that {Enter}
    // names. The endless loop below is ended by the fourth wait.
    ScratchDirectory::write_text("keys.txt", "ab\n{Enter}\n");
    set("TARVELL_KEYS_FILE", "keys.txt");
    std::vector<std::uint16_t> codes;
    const int status = run([&](Machine& machine) {
        for (;;)
            codes.push_back(wait_key(machine));
        return 0;
    });
    EXPECT_EQ(status, HEADLESS_KEYS_USED_UP_STATUS);
    EXPECT_EQ(codes, (std::vector<std::uint16_t>{0x1E61, 0x3062, 0x1C0D}));
}

// Where a screenshot cannot be written: a missing folder, and names that
// are no regular file (a folder, devices, a FIFO), which are never opened.
struct UnwritableShot {
    const char* name;
    const char* path;
    const char* reason;
};

void PrintTo(const UnwritableShot& shot, std::ostream* out)
{
    *out << shot.name;
}

class HeadlessUnwritableShot : public HeadlessRun, public ::testing::WithParamInterface<UnwritableShot> {
protected:
    // The base class is built first, so the scratch directory already exists when the folder and
    // the FIFO are made in it.
    HeadlessUnwritableShot()
    {
        std::filesystem::create_directory("folder");
        ::mkfifo("fifo.png", 0644); // with no reader: opening it would wait for ever
    }

    std::string expected_message() const
    {
        return std::string("demo: cannot write screenshot \"") + GetParam().path + "\": " + GetParam().reason + "\n";
    }
};

// The failure is told at once, the script goes on to its end, and the
// process then ends with status 1 whatever the program's own was.
TEST_P(HeadlessUnwritableShot, ShotIsReportedTheRunGoesOnAndEndsWithStatus1)
{
    set("TARVELL_KEYS", std::string("{shot:") + GetParam().path + "}{Esc}");
    std::uint16_t code = 0;
    run([&](Machine& machine) {
        code = wait_key(machine);
        return 0;
    });
    EXPECT_EQ(code, 0x011B);
    EXPECT_EQ(exit_status, HEADLESS_SHOT_MISSING_STATUS);
    EXPECT_EQ(errors, expected_message());
}

// Covers both ways a run can end: with {Esc} the program returns 0, with an empty script the wait
// ends it. The unwritten picture decides the status in both, ahead of
// HEADLESS_KEYS_USED_UP_STATUS. The message is searched for, since an empty script adds one of its
// own.
TEST_P(HeadlessUnwritableShot, FinalScreenshotIsReportedAndTheRunEndsWithStatus1)
{
    set("TARVELL_SCREENSHOT", GetParam().path);
    for (const char* keys : {"{Esc}", ""}) {
        SCOPED_TRACE(keys);
        set("TARVELL_KEYS", keys);
        run([&](Machine& machine) {
            wait_key(machine);
            return 0;
        });
        EXPECT_EQ(exit_status, HEADLESS_SHOT_MISSING_STATUS);
        EXPECT_NE(errors.find(expected_message()), std::string::npos) << errors;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Places, HeadlessUnwritableShot,
    ::testing::Values(UnwritableShot{"missing_folder", "no/such/dir/x.png", "No such file or directory"},
                      UnwritableShot{"folder", "folder", "it is not a regular file"},
                      UnwritableShot{"full_device", "/dev/full", "it is not a regular file"},
                      UnwritableShot{"dev_null", "/dev/null", "it is not a regular file"},
                      UnwritableShot{"fifo", "fifo.png", "it is not a regular file"}),
    [](const ::testing::TestParamInfo<UnwritableShot>& test) { return std::string(test.param.name); });

// Both 0 and 7 come through unchanged, because first.png and final.png could be written. The
// second round replaces the first round's pictures in the same directory.
TEST_F(HeadlessRun, ExitStatusIsTheProgramsWhenEveryShotIsWritten)
{
    set("TARVELL_SCREENSHOT", "final.png");
    for (const int program_status : {0, 7}) {
        set("TARVELL_KEYS", "{shot:first.png}a");
        run([&](Machine& machine) {
            wait_key(machine);
            return program_status;
        });
        EXPECT_EQ(exit_status, program_status);
    }
    set("TARVELL_KEYS", "");
    // The lambda's value is not used: the wait ends the program first, and with final.png written
    // the used-up status stands.
    run([&](Machine& machine) { return static_cast<int>(wait_key(machine)); });
    EXPECT_EQ(exit_status, HEADLESS_KEYS_USED_UP_STATUS);
    EXPECT_EQ(errors.find("cannot write"), std::string::npos) << errors;
}

TEST_F(HeadlessRun, OtherHostsKeepTheProgramsStatus)
{
    TestHost other;
    EXPECT_EQ(other.exit_status(5), 5);
}

// Names from the script and the settings are shown with their control
// characters escaped, never sent to the terminal as they are.
TEST_F(HeadlessRun, NamesInMessagesHaveTheirControlCharactersEscaped)
{
    const std::string title = "\x1b]0;owned\x07";
    const std::string shown = "\\x1B]0;owned\\x07";
    set("TARVELL_KEYS", "{shot:no/" + title + ".png}x{shot:" + title + "later.png}");
    set("TARVELL_SCREENSHOT", "no/" + title + "final.png");
    run([&](Machine&) { return 0; });
    // Three messages in order: the first shot was still pending and fails on its missing folder,
    // the second lies behind x, which was not read, and the final screenshot comes last.
    EXPECT_EQ(errors, "demo: cannot write screenshot \"no/" + shown +
                          ".png\": No such file or directory\n"
                          "demo: " +
                          shown +
                          "later.png not written: the program ended before that point of the key script\n"
                          "demo: cannot write screenshot \"no/" +
                          shown + "final.png\": No such file or directory\n");
    EXPECT_EQ(exit_status, HEADLESS_SHOT_MISSING_STATUS);

    set("TARVELL_KEYS", "");
    set("TARVELL_SCREENSHOT", title + ".png");
    run([&](Machine& machine) { return static_cast<int>(wait_key(machine)); });
    // This name has no folder in it, so the picture can be written and the name appears in the
    // used-up message instead.
    EXPECT_EQ(errors, "demo: no keys left in the key script while the program waits for one; the last screen goes to " +
                          shown + ".png\n");
}

TEST_F(HeadlessRun, TextConsoleGoesToStandardOutput)
{
    ::testing::internal::CaptureStdout();
    const int status = run(
        [&](Machine& machine) {
            machine.print("%d holes\n", 18);
            return 0;
        },
        ConsoleKind::TEXT);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "18 holes\n");
    EXPECT_EQ(status, 0);
}

// A null keys or keys_file leaves that variable unset.
struct RefusalCase {
    const char* keys;
    const char* keys_file;
    std::string error;
};

void PrintTo(const RefusalCase& c, std::ostream* out)
{
    *out << "keys " << (c.keys != nullptr ? c.keys : "unset") << ", file "
         << (c.keys_file != nullptr ? c.keys_file : "unset");
}

class HeadlessRefusal : public HeadlessRun, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(HeadlessRefusal, RefusesBeforeTheProgramStarts)
{
    // The line feed counts as a character: o, k, line feed and brace are 1 to 4, so Nope is
    // reported at character 5.
    ScratchDirectory::write_text("bad.txt", "ok\n{Nope}");
    ScratchDirectory::write_text("bad\x1b.txt", "ok\n{Nope}");
    if (GetParam().keys != nullptr)
        set("TARVELL_KEYS", GetParam().keys);
    if (GetParam().keys_file != nullptr)
        set("TARVELL_KEYS_FILE", GetParam().keys_file);
    std::string error;
    EXPECT_FALSE(read_settings(DISPLAYS, settings_, error));
    EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Environment, HeadlessRefusal,
    ::testing::Values(
        RefusalCase{"ab{Nope}", nullptr,
                    "TARVELL_KEYS must be a key script, not \"ab{Nope}\": unknown key name \"Nope\" at character 4"},
        RefusalCase{"{shot:}", nullptr,
                    "TARVELL_KEYS must be a key script, not \"{shot:}\": empty shot file name at character 7"},
        RefusalCase{nullptr, "bad.txt",
                    "TARVELL_KEYS_FILE must be a readable key script file, not \"bad.txt\": unknown key name \"Nope\" "
                    "at character 5"},
        RefusalCase{nullptr, "bad\x1b.txt",
                    "TARVELL_KEYS_FILE must be a readable key script file, not \"bad\\x1B.txt\": unknown key name "
                    "\"Nope\" at character 5"},
        RefusalCase{nullptr, "missing.txt",
                    "TARVELL_KEYS_FILE must be a readable key script file, not \"missing.txt\": cannot open key script "
                    "file \"missing.txt\": No such file or directory"},
        RefusalCase{"a", "bad.txt", "set TARVELL_KEYS or TARVELL_KEYS_FILE, not both"}));

} // namespace
} // namespace tarvell

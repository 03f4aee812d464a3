// The editor in a real window on a private X server: keys typed through
// the X server, the course file it saves, and the screen it shows, compared
// with the headless host's run of the same keys.
//
// Needs Xvfb, xdotool and ImageMagick's import, and the built editor and
// picture file; skips when one is missing.

#include "course/hole_record.hpp"
#include "platform/testing/screen_png_reader.hpp"
#include "platform/testing/process_runner.hpp"
#include "platform/testing/scratch_directory.hpp"
#include "platform/testing/skip_or_fail.hpp"
#include "platform/testing/xvfb_session.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <sys/stat.h>
#include <thread>

namespace tarvell {
namespace {

using testing::built_program;
using testing::ChildProcess;
using testing::ProcessRequest;
using testing::ProcessResult;
using testing::run_process;
using testing::ScratchDirectory;
using testing::XvfbSession;

// The keys of one editing session, in two parts, once for xdotool and once
// as a key script. The terrain part paints woods at (2, 1) and drags it
// right with Shift held, lays the green at (10, 5) and the tee at (20, 3);
// the slope part puts the cup on the green and saves under a typed name.
// The screen is compared after each part.
const std::vector<std::string> TERRAIN_KEYS = {
    "Right", "Right", "Down",  "f",     "shift+Right", "shift+Right", "shift+Right", "Right", "Right", "Right",
    "Right", "Right", "Down",  "Down",  "Down",        "Down",        "g",           "Right", "Right", "Right",
    "Right", "Right", "Right", "Right", "Right",       "Right",       "Right",       "Up",    "Up",    "a",
};
const std::vector<std::string> SLOPE_KEYS = {
    "space", "Left", "Left", "Left", "Left", "Left", "Left",   "Left",
    "Left",  "Left", "Left", "Down", "Down", "e",    "Return",
};
const char* const TYPED_FILE_NAME = "test.dat";
const char* const TERRAIN_SHOT = "terrain.png";
const char* const KEY_SCRIPT = "{Right}{Right}{Down}f{Shift+Right}{Shift+Right}{Shift+Right}"
                               "{Right}{Right}{Right}{Right}{Right}{Down}{Down}{Down}{Down}g"
                               "{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Up}{Up}a"
                               "{shot:terrain.png}"
                               "{Space}{Left}{Left}{Left}{Left}{Left}{Left}{Left}{Left}{Left}{Left}{Down}{Down}e"
                               "{Enter}test.dat{Enter}";

// The built editor and its picture file.
class EditorProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        editor_ = built_program("bin/vendrall");
        pictures_ = built_program("data/vendrall.cg2");
        TARVELL_SKIP_OR_FAIL_WITHOUT(ScratchDirectory::exists(editor_) && ScratchDirectory::exists(pictures_),
                                     "the built editor and its picture file: " << editor_);
    }

    std::string editor_, pictures_;
};

class WindowEndToEnd : public EditorProgram {
protected:
    void SetUp() override
    {
        EditorProgram::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        TARVELL_SKIP_OR_FAIL_WITHOUT(XvfbSession::tools_available(), "Xvfb, xdotool and ImageMagick's import");
        x_ = std::make_unique<XvfbSession>();
        ASSERT_TRUE(x_->started()) << "Xvfb did not start";
    }

    // Types keys through the X server into the focused window.
    void press(const std::vector<std::string>& keys)
    {
        std::vector<std::string> arguments = {"key", "--delay", "20"};
        arguments.insert(arguments.end(), keys.begin(), keys.end());
        ASSERT_EQ(x_->xdotool(arguments).exit_status, 0);
    }

    std::unique_ptr<XvfbSession> x_;
};

TEST_F(WindowEndToEnd, TypedSessionSavesTheHoleAndShowsTheHeadlessScreen)
{
    ScratchDirectory scratch;
    const std::string window_dir = scratch.path() + "/window";
    const std::string headless_dir = scratch.path() + "/headless";
    ASSERT_EQ(::mkdir(window_dir.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(headless_dir.c_str(), 0700), 0);
    const std::vector<std::uint8_t> pictures = ScratchDirectory::read_file(pictures_);
    for (const std::string& dir : {window_dir, headless_dir})
        ScratchDirectory::write_file(dir + "/vendrall.cg2", pictures);

    // The same keys on the headless host: the screen and file to expect.
    ProcessRequest headless;
    headless.program = editor_;
    headless.working_directory = headless_dir;
    headless.environment = {{"TARVELL_DISPLAY", "headless"},
                            {"TARVELL_KEYS", KEY_SCRIPT},
                            {"TARVELL_SCREENSHOT", headless_dir + "/screen.png"},
                            {"DISPLAY", ""}};
    const ProcessResult headless_run = run_process(headless);
    ASSERT_FALSE(headless_run.timed_out);
    FrameBuffer expected_terrain, expected_screen;
    std::string error;
    ASSERT_TRUE(read_screen_png((headless_dir + "/" + TERRAIN_SHOT).c_str(), expected_terrain, error))
        << error << headless_run.errors;
    ASSERT_TRUE(read_screen_png((headless_dir + "/screen.png").c_str(), expected_screen, error))
        << error << headless_run.errors;
    const std::vector<std::uint8_t> expected_file = ScratchDirectory::read_file(headless_dir + "/" + TYPED_FILE_NAME);
    ASSERT_EQ(expected_file.size(), static_cast<std::size_t>(HOLE_RECORD_SIZE)) << headless_run.errors;
    // What the keys made, whichever host they went through.
    const auto terrain_at = [&](int x, int y) { return expected_file[static_cast<std::size_t>(terrain_byte(x, y))]; };
    EXPECT_EQ(expected_file[0], RECORD_MARKER);
    EXPECT_EQ(expected_file[RECORD_PAR_OFFSET], NEW_HOLE_PAR);
    EXPECT_EQ(terrain_at(1, 1), TERRAIN_ROUGH);
    for (int x = 2; x <= 5; ++x)
        EXPECT_EQ(terrain_at(x, 1), TERRAIN_WOODS) << "column " << x;
    EXPECT_EQ(terrain_at(6, 1), TERRAIN_ROUGH);
    EXPECT_EQ(terrain_at(10, 5), TERRAIN_GREEN);
    EXPECT_EQ(terrain_at(9, 4), TERRAIN_GREEN_RING);
    EXPECT_EQ(terrain_at(20, 3), TERRAIN_TEE);
    EXPECT_EQ(expected_file[static_cast<std::size_t>(slope_byte(10, 5))], SLOPE_CUP);

    ChildProcess editor({editor_},
                        {{"DISPLAY", x_->display()},
                         {"TARVELL_DISPLAY", "window"},
                         {"TARVELL_ASPECT", "square"},
                         {"TARVELL_WINDOW_SCALE", "1"}},
                        window_dir, window_dir + "/editor.log");
    const std::string window = x_->focused_window("^vendrall");
    ASSERT_FALSE(window.empty()) << "no editor window appeared and took the keyboard";

    press(TERRAIN_KEYS);
    EXPECT_TRUE(x_->wait_for_screen(window, window_dir + "/" + TERRAIN_SHOT, expected_terrain))
        << "the window's terrain view (" << window_dir << "/" << TERRAIN_SHOT << ") differs from the headless one";
    press(SLOPE_KEYS);
    // Line input echoes each character; give it a moment to ask first.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(x_->xdotool({"type", "--delay", "20", TYPED_FILE_NAME}).exit_status, 0);
    ASSERT_EQ(x_->xdotool({"key", "Return"}).exit_status, 0);
    EXPECT_TRUE(x_->wait_for_screen(window, window_dir + "/screen.png", expected_screen))
        << "the window's last screen (" << window_dir << "/screen.png) differs from the headless one";
    EXPECT_EQ(ScratchDirectory::read_file(window_dir + "/" + TYPED_FILE_NAME), expected_file);

    // Any key clears the message; Esc and y leave the editor.
    ASSERT_EQ(x_->xdotool({"key", "--delay", "50", "space", "Escape", "y"}).exit_status, 0);
    ASSERT_TRUE(editor.wait_for_exit(std::chrono::seconds(10))) << "the editor did not end";
    const std::vector<std::uint8_t> editor_log = ScratchDirectory::read_file(window_dir + "/editor.log");
    EXPECT_EQ(editor.exit_status(), 0) << std::string(editor_log.begin(), editor_log.end());
}

TEST_F(EditorProgram, WithoutDisplayTheProgramSaysSoInOneLineWithStatusOne)
{
    // No display named, or one that no server answers; a window asked for,
    // or the choice left to the program (with pipes, not a terminal).
    struct Case {
        const char* display;
        const char* chosen;
    };
    for (const Case c : {Case{"", "window"}, Case{"", ""}, Case{":64999", "window"}, Case{":64999", ""}}) {
        ScratchDirectory scratch;
        ProcessRequest request;
        request.program = editor_;
        request.working_directory = scratch.path();
        request.environment = {{"DISPLAY", c.display}, {"WAYLAND_DISPLAY", ""}, {"TARVELL_DISPLAY", c.chosen}};
        request.timeout_ms = 10000;
        const ProcessResult run = run_process(request);
        EXPECT_EQ(run.exit_status, 1) << c.display << " " << c.chosen;
        ASSERT_FALSE(run.errors.empty());
        EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << run.errors;
        std::string lower = run.errors;
        for (char& letter : lower)
            letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
        EXPECT_NE(lower.find("display"), std::string::npos) << run.errors;
    }
}

TEST_F(WindowEndToEnd, BadWindowSettingIsRefusedInOneLine)
{
    ScratchDirectory scratch;
    ProcessRequest request;
    request.program = editor_;
    request.working_directory = scratch.path();
    request.environment = {{"DISPLAY", x_->display()}, {"TARVELL_DISPLAY", "window"}, {"TARVELL_ASPECT", "wide"}};
    const ProcessResult run = run_process(request);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_NE(run.errors.find("TARVELL_ASPECT"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << run.errors;
}

} // namespace
} // namespace tarvell

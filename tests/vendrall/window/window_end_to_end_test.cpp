// The editor in a real window on a private X server: keys typed through
// the X server, the course file it saves, and the screen it shows, compared
// with the headless host's run of the same keys; the title that follows the
// course file and the hole, Print Screen's pictures, and a scale too large
// for the desktop.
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

// A course of three holes, all rough, in dir/demo.dat.
void write_demo_course(const std::string& dir)
{
    std::vector<std::uint8_t> course;
    for (int hole = 0; hole < 3; ++hole) {
        std::vector<std::uint8_t> record(HOLE_RECORD_SIZE, TERRAIN_ROUGH);
        record[0] = RECORD_MARKER;
        record[RECORD_PAR_OFFSET] = 4;
        for (int at = RECORD_SLOPE_OFFSET; at < HOLE_RECORD_SIZE; ++at)
            record[static_cast<std::size_t>(at)] = SLOPE_LEVEL;
        course.insert(course.end(), record.begin(), record.end());
    }
    ScratchDirectory::write_file(dir + "/demo.dat", course);
}

class EditorWindow : public WindowEndToEnd {
protected:
    void start(const std::vector<std::string>& arguments, const testing::Environment& settings)
    {
        ScratchDirectory::write_file(scratch_.path() + "/vendrall.cg2", ScratchDirectory::read_file(pictures_));
        write_demo_course(scratch_.path());
        std::vector<std::string> argv = {editor_};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        testing::Environment environment = {{"DISPLAY", x_->display()}, {"TARVELL_DISPLAY", "window"}};
        environment.insert(environment.end(), settings.begin(), settings.end());
        editor_run_ =
            std::make_unique<ChildProcess>(argv, environment, scratch_.path(), scratch_.path() + "/editor.log");
        window_ = x_->wait_for_window("^vendrall");
        ASSERT_FALSE(window_.empty()) << "no editor window appeared: " << log();
        ASSERT_TRUE(x_->focus(window_));
    }

    // The screen the same start on the headless host shows when its keys
    // take the screenshot shot: the editor on the demo course in a folder
    // of its own.
    ::testing::AssertionResult headless_screen(const std::string& keys, const std::string& shot, FrameBuffer& screen)
    {
        const std::string headless_dir = scratch_.path() + "/headless";
        if (::mkdir(headless_dir.c_str(), 0700) != 0)
            return ::testing::AssertionFailure() << "mkdir " << headless_dir;
        ScratchDirectory::write_file(headless_dir + "/vendrall.cg2", ScratchDirectory::read_file(pictures_));
        write_demo_course(headless_dir);
        ProcessRequest headless;
        headless.program = editor_;
        headless.arguments = {"demo.dat"};
        headless.working_directory = headless_dir;
        headless.environment = {{"TARVELL_DISPLAY", "headless"}, {"TARVELL_KEYS", keys}, {"DISPLAY", ""}};
        const ProcessResult headless_run = run_process(headless);
        std::string error;
        if (!read_screen_png((headless_dir + "/" + shot).c_str(), screen, error))
            return ::testing::AssertionFailure() << error << headless_run.errors;
        return ::testing::AssertionSuccess();
    }

    // Waits up to 10 s for the window's title to be title; the title then.
    std::string wait_for_title(const std::string& title) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (x_->window_title(window_) != title && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return x_->window_title(window_);
    }

    bool wait_for_log(const std::string& text) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (log().find(text) == std::string::npos && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return log().find(text) != std::string::npos;
    }

    std::string log() const
    {
        const std::vector<std::uint8_t> text = ScratchDirectory::read_file(scratch_.path() + "/editor.log");
        return std::string(text.begin(), text.end());
    }

    void leave()
    {
        ASSERT_EQ(x_->xdotool({"key", "--delay", "50", "Escape", "y"}).exit_status, 0);
        ASSERT_TRUE(editor_run_->wait_for_exit(std::chrono::seconds(10))) << "the editor did not end";
        EXPECT_EQ(editor_run_->exit_status(), 0) << log();
    }

    ScratchDirectory scratch_;
    std::unique_ptr<ChildProcess> editor_run_;
    std::string window_;
};

TEST_F(EditorWindow, TitleFollowsTheCourseFileAndTheHole)
{
    start({"demo.dat"}, {});
    EXPECT_EQ(wait_for_title("vendrall - demo.dat - hole 1/3"), "vendrall - demo.dat - hole 1/3");
    press({"slash"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    press({"2", "Return"});
    EXPECT_EQ(wait_for_title("vendrall - demo.dat - hole 2/3"), "vendrall - demo.dat - hole 2/3");
    press({"n", "y"});
    EXPECT_EQ(wait_for_title("vendrall - hole 1/1"), "vendrall - hole 1/1");
    // A complete hole, saved under a typed name.
    press(TERRAIN_KEYS);
    press(SLOPE_KEYS);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(x_->xdotool({"type", "--delay", "20", "other.dat"}).exit_status, 0);
    press({"Return"});
    // The title takes the name with the screen's name area, once a key
    // has cleared "Saved.".
    press({"space"});
    EXPECT_EQ(wait_for_title("vendrall - other.dat - hole 1/1"), "vendrall - other.dat - hole 1/1");
    EXPECT_TRUE(ScratchDirectory::exists(scratch_.path() + "/other.dat"));
    leave();
}

// Undo and redo, a drag and a click in the window, at one window pixel a
// screen pixel: the title marks the changes not saved, and the screen is
// the one the same keys and mouse give on the headless host.
TEST_F(EditorWindow, MouseAndUndoWorkAndTheTitleMarksUnsavedChanges)
{
    FrameBuffer expected;
    ASSERT_TRUE(headless_screen("b{Ctrl+z}{Ctrl+y}{drag:40,40,120,40,200,40}{click:328,120}{shot:mouse.png}{Esc}y",
                                "mouse.png", expected));

    start({"demo.dat"}, {{"TARVELL_ASPECT", "square"}, {"TARVELL_WINDOW_SCALE", "1"}});
    const std::string saved = "vendrall - demo.dat - hole 1/3";
    const std::string unsaved = "vendrall - demo.dat* - hole 1/3";
    EXPECT_EQ(wait_for_title(saved), saved);
    press({"b"});
    EXPECT_EQ(wait_for_title(unsaved), unsaved);
    press({"ctrl+z"});
    EXPECT_EQ(wait_for_title(saved), saved);
    press({"ctrl+y"});
    EXPECT_EQ(wait_for_title(unsaved), unsaved);
    ASSERT_EQ(x_->xdotool({"mousemove", "--window", window_, "40", "40", "mousedown", "1", "mousemove", "--window",
                           window_, "120", "40", "mousemove", "--window", window_, "200", "40", "mouseup", "1"})
                  .exit_status,
              0);
    ASSERT_EQ(x_->xdotool({"mousemove", "--window", window_, "328", "120", "click", "1"}).exit_status, 0);
    EXPECT_TRUE(x_->wait_for_screen(window_, scratch_.path() + "/mouse.png", expected))
        << "the window's screen (" << scratch_.path() << "/mouse.png) differs from the headless one";
    leave();
}

TEST_F(EditorWindow, PrintScreenAndCtrlF12WriteTheScreenAtTheWindowsShapeBesideTheCourse)
{
    // The same start on the headless host: the screen to expect.
    FrameBuffer expected;
    ASSERT_TRUE(headless_screen("{shot:start.png}{Esc}y", "start.png", expected));

    const std::vector<std::uint8_t> taken = {'k', 'e', 'e', 'p'};
    ScratchDirectory::write_file(scratch_.path() + "/demo-2.png", taken);
    start({"demo.dat"}, {});
    EXPECT_EQ(wait_for_title("vendrall - demo.dat - hole 1/3"), "vendrall - demo.dat - hole 1/3");
    // WM_CLASS is the desktop entry's StartupWMClass (data/tarvell-vendrall.desktop).
    for (const char* part : {"--classname", "--class"}) {
        const ProcessResult found = x_->xdotool({"search", part, "^vendrall$"});
        EXPECT_EQ(found.exit_status, 0) << part << ": " << found.output << found.errors;
    }
    press({"Print"});
    ASSERT_TRUE(wait_for_log("vendrall: screen saved in demo-1.png\n")) << log();
    press({"ctrl+F12"});
    ASSERT_TRUE(wait_for_log("vendrall: screen saved in demo-3.png\n")) << log();
    EXPECT_EQ(ScratchDirectory::read_file(scratch_.path() + "/demo-2.png"), taken);
    for (const char* name : {"demo-1.png", "demo-3.png"}) {
        FrameBuffer saved;
        std::string error;
        ASSERT_TRUE(read_monitor_shaped_screen_png((scratch_.path() + "/" + name).c_str(), saved, error))
            << name << ": " << error;
        EXPECT_EQ(saved.bytes, expected.bytes) << name << " is not the headless screen";
    }
    // Neither key reached the editor: Esc and y leave at once.
    leave();
}

// Scale 16 on a 1280 x 1024 screen is brought down to 2, said once.
class SmallDesktop : public EditorProgram {};

TEST_F(SmallDesktop, TooLargeAScaleIsFittedToTheDesktop)
{
    TARVELL_SKIP_OR_FAIL_WITHOUT(XvfbSession::tools_available(), "Xvfb, xdotool and ImageMagick's import");
    XvfbSession x("1280x1024x24");
    ASSERT_TRUE(x.started()) << "Xvfb did not start";
    ScratchDirectory scratch;
    ScratchDirectory::write_file(scratch.path() + "/vendrall.cg2", ScratchDirectory::read_file(pictures_));
    ChildProcess editor({editor_},
                        {{"DISPLAY", x.display()}, {"TARVELL_DISPLAY", "window"}, {"TARVELL_WINDOW_SCALE", "16"}},
                        scratch.path(), scratch.path() + "/editor.log");
    const std::string window = x.wait_for_window("^vendrall");
    ASSERT_FALSE(window.empty()) << "no editor window appeared";
    int width_px = 0, height_px = 0;
    ASSERT_TRUE(x.window_size(window, width_px, height_px));
    EXPECT_EQ(width_px, 1280);
    EXPECT_EQ(height_px, 960);
    const std::vector<std::uint8_t> text = ScratchDirectory::read_file(scratch.path() + "/editor.log");
    const std::string log(text.begin(), text.end());
    EXPECT_EQ(log, "vendrall: TARVELL_WINDOW_SCALE=16 is larger than the desktop (1280 x 1024); using 2\n");
}

} // namespace
} // namespace tarvell

// vendrall and courseutil in a window on a private X server (Xvfb), closed
// while they wait for a key. A close gives the program Esc: courseutil
// leaves at once, the editor asks " Exit OK? (Y/N)" and goes on editing
// after n; a second close in a row ends the program. Ending it, the window
// host, inside its module, calls Machine::halt, whose exception reaches the
// program's run_program across the module's boundary, and the program ends
// with status 0. Skips when Xvfb's tools are missing.

#include "course/hole_record.hpp"
#include "platform/testing/process_runner.hpp"
#include "platform/testing/scratch_directory.hpp"
#include "platform/testing/screen_png_reader.hpp"
#include "platform/testing/skip_or_fail.hpp"
#include "platform/testing/xvfb_session.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tarvell {
namespace {

using testing::ChildProcess;
using testing::ScratchDirectory;
using testing::XvfbSession;

class ClosedWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        TARVELL_SKIP_OR_FAIL_WITHOUT(XvfbSession::tools_available(), "Xvfb, xdotool and ImageMagick's import");
        x_ = std::make_unique<XvfbSession>();
        ASSERT_TRUE(x_->started()) << "Xvfb did not start";
        std::filesystem::copy_file(testing::built_program("data/vendrall.cg2"), "vendrall.cg2");
        std::vector<std::uint8_t> hole(HOLE_RECORD_SIZE, 0);
        hole[0] = RECORD_MARKER;
        ScratchDirectory::write_file("TOUR.DAT", hole);
    }

    // Starts the program in a window of one pixel a screen pixel and waits
    // for its window.
    void start(const std::string& name)
    {
        program_ = std::make_unique<ChildProcess>(std::vector<std::string>{testing::built_program("bin/" + name)},
                                                  testing::Environment{{"DISPLAY", x_->display()},
                                                                       {"TARVELL_DISPLAY", "window"},
                                                                       {"TARVELL_ASPECT", "square"},
                                                                       {"TARVELL_WINDOW_SCALE", "1"}},
                                                  scratch_.path(), scratch_.path() + "/program.log");
        window_ = x_->wait_for_window("^" + name);
        ASSERT_FALSE(window_.empty()) << "no window appeared: " << log();
        ASSERT_TRUE(x_->focus(window_));
    }

    // The editor's screen after these keys, from the headless host.
    FrameBuffer headless_screen(const std::string& keys)
    {
        testing::ProcessRequest request;
        request.program = testing::built_program("bin/vendrall");
        request.working_directory = scratch_.path();
        request.environment = {{"TARVELL_DISPLAY", "headless"}, {"TARVELL_KEYS", keys}, {"DISPLAY", ""}};
        const testing::ProcessResult run = testing::run_process(request);
        FrameBuffer screen;
        std::string error;
        EXPECT_TRUE(read_screen_png("expected.png", screen, error)) << error << run.errors;
        return screen;
    }

    void press(const std::string& key) { ASSERT_EQ(x_->xdotool({"key", key}).exit_status, 0); }

    void expect_ended_with_status_zero()
    {
        ASSERT_TRUE(program_->wait_for_exit(std::chrono::seconds(10))) << "still running after its window closed";
        EXPECT_EQ(program_->exit_status(), 0) << log();
    }

    std::string log() const
    {
        const std::vector<std::uint8_t> text = ScratchDirectory::read_file("program.log");
        return std::string(text.begin(), text.end());
    }

    ScratchDirectory scratch_;
    std::unique_ptr<XvfbSession> x_;
    std::unique_ptr<ChildProcess> program_;
    std::string window_;
};

TEST_F(ClosedWindow, CourseutilLeavesAsEscMakesItLeave)
{
    start("courseutil");
    ASSERT_TRUE(x_->close_window(window_));
    expect_ended_with_status_zero();
}

TEST_F(ClosedWindow, EditorAsksWhetherToLeaveAndYesEndsIt)
{
    const FrameBuffer question = headless_screen("{Esc}{shot:expected.png}y");
    start("vendrall");
    ASSERT_TRUE(x_->close_window(window_));
    EXPECT_TRUE(x_->wait_for_screen(window_, scratch_.path() + "/shown.png", question))
        << "the window does not show the exit question";
    EXPECT_TRUE(program_->running());
    press("y");
    expect_ended_with_status_zero();
}

TEST_F(ClosedWindow, EditorGoesOnAfterNoAndASecondCloseAtTheQuestionEndsIt)
{
    const FrameBuffer question = headless_screen("{Esc}{shot:expected.png}y");
    start("vendrall");
    ASSERT_TRUE(x_->close_window(window_));
    press("n");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(program_->running()) << "the editor left after n: " << log();
    // A key typed since makes the next close ask again.
    ASSERT_TRUE(x_->close_window(window_));
    EXPECT_TRUE(x_->wait_for_screen(window_, scratch_.path() + "/shown.png", question))
        << "the window does not ask again";
    EXPECT_TRUE(program_->running());
    ASSERT_TRUE(x_->close_window(window_));
    expect_ended_with_status_zero();
}

} // namespace
} // namespace tarvell

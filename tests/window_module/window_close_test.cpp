// vendrall and courseutil in a window on a private X server (Xvfb), closed
// while they wait for a key: the window host, inside its module, ends the
// program through Machine::halt, whose exception reaches the program's
// run_program across the module's boundary, and the program ends with
// status 0. Skips when Xvfb's tools are missing.

#include "course/hole_record.hpp"
#include "platform/testing/process_runner.hpp"
#include "platform/testing/scratch_directory.hpp"
#include "platform/testing/skip_or_fail.hpp"
#include "platform/testing/xvfb_session.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tarvell {
namespace {

using testing::ChildProcess;
using testing::ScratchDirectory;
using testing::XvfbSession;

class ClosedWindow : public ::testing::TestWithParam<const char*> {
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

    std::string log() const
    {
        const std::vector<std::uint8_t> text = ScratchDirectory::read_file("program.log");
        return std::string(text.begin(), text.end());
    }

    ScratchDirectory scratch_;
    std::unique_ptr<XvfbSession> x_;
};

TEST_P(ClosedWindow, EndsTheProgramWithStatusZero)
{
    const std::string name = GetParam();
    ChildProcess program({testing::built_program("bin/" + name)},
                         {{"DISPLAY", x_->display()}, {"TARVELL_DISPLAY", "window"}, {"TARVELL_WINDOW_SCALE", "1"}},
                         scratch_.path(), scratch_.path() + "/program.log");
    const std::string window = x_->wait_for_window("^" + name);
    ASSERT_FALSE(window.empty()) << "no window appeared: " << log();
    ASSERT_TRUE(x_->close_window(window));
    ASSERT_TRUE(program.wait_for_exit(std::chrono::seconds(10))) << "still running after its window closed";
    EXPECT_EQ(program.exit_status(), 0) << log();
}

INSTANTIATE_TEST_SUITE_P(Programs, ClosedWindow, ::testing::Values("vendrall", "courseutil"),
                         [](const ::testing::TestParamInfo<const char*>& test) { return std::string(test.param); });

} // namespace
} // namespace tarvell

// courseutil in a real window on a private X server: Divide typed through
// the X server, the files it writes, the title bar before and after the
// program ends, and the last screen the window keeps until a key, compared
// with the headless host's run of the same key.
//
// Needs Xvfb, xdotool and ImageMagick's import, and the built courseutil;
// skips when one is missing.

#include "course/hole_record.hpp"
#include "platform/testing/joined_bytes.hpp"
#include "platform/testing/screen_png_reader.hpp"
#include "platform/testing/process_runner.hpp"
#include "platform/testing/scratch_directory.hpp"
#include "platform/testing/skip_or_fail.hpp"
#include "platform/testing/screen_pixels.hpp"
#include "platform/testing/xvfb_session.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>
#include <thread>

namespace tarvell {
namespace {

using testing::built_program;
using testing::Bytes;
using testing::ChildProcess;
using testing::joined;
using testing::ProcessRequest;
using testing::ProcessResult;
using testing::run_process;
using testing::ScratchDirectory;
using testing::XvfbSession;
using Clock = std::chrono::steady_clock;

constexpr int HOLES = 3;
// Not a COURSEn.DAT name, so that Divide never writes over its source.
const char* const SOURCE_NAME = "TOUR.DAT";
// The list screen's picture, then Divide of the one file under the cursor.
const char* const KEY_SCRIPT = "{shot:list.png}e";
const char* const LIST_TITLE = "courseutil";
const char* const ENDED_TITLE = "courseutil - ended: press a key or close the window";
// courseutil's status after Connect or Divide.
constexpr int STATUS_AFTER_DIVIDE = 1;

// A record that starts with the hole marker and whose other bytes tell
// the hole and the offset, so that no two records look alike.
Bytes hole_record(int hole)
{
    Bytes record(HOLE_RECORD_SIZE);
    record[0] = RECORD_MARKER;
    for (int i = 1; i < HOLE_RECORD_SIZE; ++i)
        record[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(hole * 53 + i * 7);
    return record;
}

std::string piece_name(int hole)
{
    return "COURSE" + std::to_string(hole) + ".DAT";
}

class CourseUtilityWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        program_ = built_program("bin/courseutil");
        TARVELL_SKIP_OR_FAIL_WITHOUT(ScratchDirectory::exists(program_), "the built courseutil: " << program_);
        TARVELL_SKIP_OR_FAIL_WITHOUT(XvfbSession::tools_available(), "Xvfb, xdotool and ImageMagick's import");
        x_ = std::make_unique<XvfbSession>();
        ASSERT_TRUE(x_->started()) << "Xvfb did not start";
    }

    // Waits up to 10 s for the window's title to become the expected one,
    // and returns the title it has then.
    std::string wait_for_title(const std::string& window, const std::string& expected) const
    {
        const auto end = Clock::now() + std::chrono::seconds(10);
        std::string title = x_->window_title(window);
        while (title != expected && Clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            title = x_->window_title(window);
        }
        return title;
    }

    std::string program_;
    std::unique_ptr<XvfbSession> x_;
};

TEST_F(CourseUtilityWindow, DivideKeepsItsReportOnTheScreenUntilAKey)
{
    ScratchDirectory scratch;
    const std::string window_dir = scratch.path() + "/window";
    const std::string headless_dir = scratch.path() + "/headless";
    ASSERT_EQ(::mkdir(window_dir.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(headless_dir.c_str(), 0700), 0);
    const Bytes course = joined({hole_record(1), hole_record(2), hole_record(3)});
    for (const std::string& dir : {window_dir, headless_dir})
        ScratchDirectory::write_file(dir + "/" + SOURCE_NAME, course);

    // The same key on the headless host: the screens to expect.
    ProcessRequest headless;
    headless.program = program_;
    headless.working_directory = headless_dir;
    headless.environment = {{"TARVELL_DISPLAY", "headless"},
                            {"TARVELL_KEYS", KEY_SCRIPT},
                            {"TARVELL_SCREENSHOT", headless_dir + "/screen.png"},
                            {"DISPLAY", ""}};
    const ProcessResult headless_run = run_process(headless);
    ASSERT_FALSE(headless_run.timed_out);
    EXPECT_EQ(headless_run.exit_status, STATUS_AFTER_DIVIDE) << headless_run.errors;
    FrameBuffer expected_list, expected_screen;
    std::string error;
    ASSERT_TRUE(read_screen_png((headless_dir + "/list.png").c_str(), expected_list, error))
        << error << headless_run.errors;
    ASSERT_TRUE(read_screen_png((headless_dir + "/screen.png").c_str(), expected_screen, error))
        << error << headless_run.errors;
    // Divide clears the screen and reports each piece on a line of its own
    // below the top one: text rows 1 to 3, 8 pixels each, and nothing else.
    EXPECT_EQ(testing::lit_count(expected_screen, 0, 0, 639, 7), 0);
    for (int row = 1; row <= HOLES; ++row)
        EXPECT_GT(testing::lit_count(expected_screen, 0, 8 * row, 639, 8 * row + 7), 0) << "text row " << row;
    EXPECT_EQ(testing::lit_count(expected_screen, 0, 8 * (HOLES + 1), 639, 199), 0);
    EXPECT_FALSE(testing::same_pixels(expected_list, expected_screen));

    const std::string log_path = scratch.path() + "/courseutil.log";
    ChildProcess courseutil({program_},
                            {{"DISPLAY", x_->display()},
                             {"TARVELL_DISPLAY", "window"},
                             {"TARVELL_ASPECT", "square"},
                             {"TARVELL_WINDOW_SCALE", "1"}},
                            window_dir, log_path);
    const auto log = [&log_path] {
        const Bytes text = ScratchDirectory::read_file(log_path);
        return std::string(text.begin(), text.end());
    };
    const std::string window = x_->focused_window("^courseutil");
    ASSERT_FALSE(window.empty()) << "no courseutil window appeared and took the keyboard: " << log();

    // The list screen: the title names the program and no course file,
    // since courseutil works on a whole directory.
    ASSERT_TRUE(x_->wait_for_screen(window, window_dir + "/list.png", expected_list))
        << "the window's list screen (" << window_dir << "/list.png) differs from the headless one";
    EXPECT_EQ(x_->window_title(window), LIST_TITLE);

    ASSERT_EQ(x_->xdotool({"key", "e"}).exit_status, 0);
    EXPECT_EQ(wait_for_title(window, ENDED_TITLE), ENDED_TITLE) << log();
    ASSERT_FALSE(courseutil.wait_for_exit(std::chrono::milliseconds(300)))
        << "the window closed before the user could read it: " << log();
    for (int hole = 1; hole <= HOLES; ++hole)
        EXPECT_EQ(ScratchDirectory::read_file(window_dir + "/" + piece_name(hole)), hole_record(hole))
            << piece_name(hole);
    EXPECT_FALSE(ScratchDirectory::exists(window_dir + "/" + piece_name(HOLES + 1)));
    EXPECT_EQ(ScratchDirectory::read_file(window_dir + "/" + SOURCE_NAME), course);

    // The report stays up: the window shows the headless host's last
    // screen, still shows it a moment later, and the program still waits.
    EXPECT_TRUE(x_->wait_for_screen(window, window_dir + "/screen.png", expected_screen))
        << "the window's last screen (" << window_dir << "/screen.png) differs from the headless one";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    FrameBuffer still_shown;
    ASSERT_TRUE(x_->screenshot(window, window_dir + "/later.png", still_shown));
    EXPECT_TRUE(testing::same_pixels(still_shown, expected_screen)) << "the report left the screen";
    EXPECT_EQ(x_->window_title(window), ENDED_TITLE);
    EXPECT_TRUE(courseutil.running()) << log();

    ASSERT_EQ(x_->xdotool({"key", "space"}).exit_status, 0);
    ASSERT_TRUE(courseutil.wait_for_exit(std::chrono::seconds(10))) << "courseutil did not end after the key";
    EXPECT_EQ(courseutil.exit_status(), STATUS_AFTER_DIVIDE) << log();
}

} // namespace
} // namespace tarvell

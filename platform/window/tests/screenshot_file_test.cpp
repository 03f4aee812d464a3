/*
 * Checks the stem by a table, then saves real PNG files in a scratch folder and reads them back to
 * compare them with the screen byte for byte. Files are named without a folder, so each saving
 * test makes its ScratchDirectory before it touches one. Failures come from scripted file calls,
 * which fail at a chosen step of the write.
 */
#include "platform/window/screenshot_file.hpp"

#include "platform/testing/scratch_directory.hpp"
#include "platform/testing/screen_png_reader.hpp"
#include "platform/testing/scripted_file_calls.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <unistd.h>
#include <vector>

namespace tarvell {
namespace {

using testing::ScratchDirectory;

// One row of the stem table. The name becomes part of the test's name, so it must be unique and
// hold only letters, digits and underscores.
struct StemCase {
    const char* name;
    const char* program;
    const char* document;
    const char* expected;
};

class ScreenshotStem : public ::testing::TestWithParam<StemCase> {};

TEST_P(ScreenshotStem, IsTheCourseNameWithoutFoldersAndExtension)
{
    const StemCase& c = GetParam();
    EXPECT_EQ(screenshot_stem(c.program, c.document), c.expected);
}

// A null and an empty document both count as no course. The path courses/old.v2/demo.dat loses its
// folders, then .dat; the name .dat is cut to nothing and falls back to the program's.
INSTANTIATE_TEST_SUITE_P(Table, ScreenshotStem,
                         // clang-format off
    ::testing::Values(
        StemCase{"course", "vendrall", "demo.dat", "demo"},
        StemCase{"in_a_folder", "vendrall", "courses/old.v2/demo.dat", "demo"},
        StemCase{"last_extension_only", "vendrall", "demo.old.dat", "demo.old"},
        StemCase{"no_extension", "vendrall", "DEMO", "DEMO"},
        StemCase{"no_course_yet", "vendrall", "", "vendrall"},
        StemCase{"courseutil", "courseutil", nullptr, "courseutil"},
        StemCase{"only_an_extension", "vendrall", ".dat", "vendrall"},
        StemCase{"no_names", nullptr, nullptr, "tarvell"}),
                         // clang-format on
                         [](const ::testing::TestParamInfo<StemCase>& test) { return std::string(test.param.name); });

// A blank screen with one byte of 0xA5 on each third row, 8 pixels further right for each row
// down: x is 24 on row 3, and 8 on row 81 because 81 % 80 is 1. A stripe that lands on a wrong row
// or column changes the bytes compared. The modulus keeps x at 632 or less, inside the 640 pixels.
FrameBuffer striped_screen()
{
    FrameBuffer screen;
    for (int y = 0; y < SCREEN_HEIGHT_PX; y += 3)
        screen.bytes[static_cast<std::size_t>(video_offset(8 * (y % 80), y))] = 0xA5;
    return screen;
}

TEST(SaveScreenshot, TakesTheFirstFreeNumberAndLeavesEveryFileAsItWas)
{
    ScratchDirectory scratch;
    const std::vector<std::uint8_t> kept = {'k', 'e', 'p', 't'};
    ScratchDirectory::write_file("demo-1.png", kept);
    ASSERT_EQ(::symlink("nowhere", "demo-2.png"), 0); // a dangling link is taken too
    ScratchDirectory::write_file("demo-4.png", kept);
    const FrameBuffer screen = striped_screen();
    std::string saved, error;
    ASSERT_TRUE(save_screenshot(host_file_calls(), screen, "demo", saved, error)) << error;
    EXPECT_EQ(saved, "demo-3.png");
    // Number 3 is now taken by the first save and 4 was there from the start, so the same call
    // moves on to 5.
    ASSERT_TRUE(save_screenshot(host_file_calls(), screen, "demo", saved, error)) << error;
    EXPECT_EQ(saved, "demo-5.png");
    EXPECT_EQ(ScratchDirectory::read_file("demo-1.png"), kept);
    EXPECT_EQ(ScratchDirectory::read_file("demo-4.png"), kept);
    for (const char* name : {"demo-3.png", "demo-5.png"}) {
        FrameBuffer read;
        ASSERT_TRUE(read_screen_png(name, read, error)) << name << ": " << error;
        EXPECT_EQ(read.bytes, screen.bytes) << name;
    }
    EXPECT_EQ(ScratchDirectory::list(),
              (std::vector<std::string>{"demo-1.png", "demo-2.png", "demo-3.png", "demo-4.png", "demo-5.png"}));
}

// At the window's shape: 4:3 repeats the lines to 640 x 480, square pixels
// keep the raw 640 x 200.
TEST(SaveScreenshot, HasTheWindowsShape)
{
    ScratchDirectory scratch;
    const FrameBuffer screen = striped_screen();
    std::string saved, error;
    ASSERT_TRUE(save_screenshot(host_file_calls(), screen, "demo", saved, error, PixelAspect::MONITOR_4_3)) << error;
    FrameBuffer read;
    // This reader gives back the 200 rows of video memory from the 480 lines of the file, so both
    // shapes can be compared with the same screen.
    ASSERT_TRUE(read_monitor_shaped_screen_png(saved.c_str(), read, error)) << error;
    EXPECT_EQ(read.bytes, screen.bytes);
    ASSERT_TRUE(save_screenshot(host_file_calls(), screen, "demo", saved, error, PixelAspect::SQUARE)) << error;
    ASSERT_TRUE(read_screen_png(saved.c_str(), read, error)) << error;
    EXPECT_EQ(read.bytes, screen.bytes);
}

TEST(SaveScreenshot, AFailedWriteSaysWhyAndLeavesNoFile)
{
    ScratchDirectory scratch;
    // Each turn breaks another step of the write, up to the final rename. The turns share one
    // folder, so a file left by one would also make the next start from a later number.
    for (const testing::FileCall call :
         {testing::FileCall::CREATE, testing::FileCall::WRITE, testing::FileCall::FSYNC, testing::FileCall::RENAME}) {
        testing::ScriptedFileCalls calls;
        calls.failing = true;
        calls.fail_call = call;
        calls.fail_errno = ENOSPC;
        std::string saved, error;
        EXPECT_FALSE(save_screenshot(calls, striped_screen(), "demo", saved, error)) << static_cast<int>(call);
        // A full disk is not a taken name: the message has to name the first file tried, which
        // shows that the search did not go on to demo-2.png.
        EXPECT_NE(error.find("demo-1.png"), std::string::npos) << error;
        EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_TRUE(saved.empty());
        EXPECT_TRUE(ScratchDirectory::list().empty()) << static_cast<int>(call);
    }
}

} // namespace
} // namespace tarvell

// The window host itself on a private X server, through a small probe
// program (window_probe.cpp): the key codes that real X key events give,
// closing the window, the window's own keys (full screen, screenshot), the
// last screen kept after a program's last words, and the blinking cursor.

#include "platform/testing/process_runner.hpp"
#include "platform/testing/screen_png_reader.hpp"
#include "platform/testing/scratch_directory.hpp"
#include "platform/testing/skip_or_fail.hpp"
#include "platform/testing/xvfb_session.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

namespace tarvell {
namespace {

using testing::ChildProcess;
using testing::ScratchDirectory;
using testing::XvfbSession;
using Clock = std::chrono::steady_clock;

class WindowProbe : public ::testing::Test {
protected:
    void SetUp() override
    {
        TARVELL_SKIP_OR_FAIL_WITHOUT(XvfbSession::tools_available(), "Xvfb, xdotool and ImageMagick's import");
        x_ = std::make_unique<XvfbSession>();
        ASSERT_TRUE(x_->started()) << "Xvfb did not start";
    }

    // Starts the probe and waits until it reads keys.
    void start_probe()
    {
        log_path_ = scratch_.path() + "/probe.log";
        probe_ = std::make_unique<ChildProcess>(std::vector<std::string>{TARVELL_WINDOW_PROBE},
                                                testing::Environment{{"DISPLAY", x_->display()},
                                                                     {"TARVELL_ASPECT", "square"},
                                                                     {"TARVELL_WINDOW_SCALE", "1"}},
                                                scratch_.path(), log_path_);
        window_ = x_->focused_window("^probe");
        ASSERT_FALSE(window_.empty()) << "no probe window appeared and took the keyboard: " << log();
        ASSERT_TRUE(wait_for_log("ready\n")) << log();
    }

    std::string log() const
    {
        const std::vector<std::uint8_t> text = ScratchDirectory::read_file(log_path_);
        return std::string(text.begin(), text.end());
    }

    bool wait_for_log(const std::string& text) const
    {
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < end) {
            if (log().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // The "key CODE STATE" lines of the log.
    std::vector<std::string> keys_read() const
    {
        std::vector<std::string> keys;
        std::istringstream lines(log());
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("key ", 0) == 0)
                keys.push_back(line.substr(4));
        }
        return keys;
    }

    // Presses keys with xdotool; a list that starts with "keydown" or
    // "keyup" only presses or only lets go.
    void press(const std::vector<std::string>& keys)
    {
        std::vector<std::string> arguments = {"key", "--delay", "30"};
        if (!keys.empty() && (keys[0] == "keydown" || keys[0] == "keyup"))
            arguments = {};
        arguments.insert(arguments.end(), keys.begin(), keys.end());
        ASSERT_EQ(x_->xdotool(arguments).exit_status, 0);
    }

    // Presses keys, then "q", and returns the keys the probe read before it.
    std::vector<std::string> keys_for(const std::vector<std::string>& keys)
    {
        if (!keys.empty())
            press(keys);
        press({"q"});
        EXPECT_TRUE(probe_->wait_for_exit(std::chrono::seconds(10))) << log();
        EXPECT_EQ(probe_->exit_status(), 0) << log();
        std::vector<std::string> read = keys_read();
        if (!read.empty())
            read.pop_back(); // the "q"
        return read;
    }

    std::unique_ptr<XvfbSession> x_;
    ScratchDirectory scratch_;
    std::string log_path_;
    std::unique_ptr<ChildProcess> probe_;
    std::string window_;
};

struct XKey {
    const char* xdotool_key;
    const char* expected; // "CODE STATE" as the probe prints them
};

// The server starts with every lock off. Each lock key toggles; the
// table leaves them off at its end.
// clang-format off
const XKey US_KEYS[] = {
    {"c", "2E63 00"},
    {"shift+c", "2E43 02"},
    {"ctrl+c", "2E03 04"},
    {"alt+c", "2E00 08"},
    {"shift+slash", "353F 02"},
    {"Right", "4D00 00"},
    {"shift+Right", "4D00 02"},
    {"ctrl+Right", "7400 04"},
    {"F1", "3B00 00"},
    {"shift+F10", "5D00 02"},
    {"alt+F10", "7100 08"},
    {"Return", "1C0D 00"},
    {"BackSpace", "0E08 00"},
    {"Tab", "0F09 00"},
    {"space", "3920 00"},
    {"KP_Up", "4800 00"},
    {"KP_Multiply", "372A 00"},
    {"KP_Divide", "352F 00"},
    {"KP_Enter", "1C0D 00"},
    {"ctrl+Pause", "0000 04"},
    {"eacute", "00E9 00"}, // not on the layout: xdotool lends it a spare key
    {"Caps_Lock", nullptr},
    {"b", "3042 40"},
    {"shift+b", "3062 42"},
    {"Caps_Lock", nullptr},
    {"Num_Lock", nullptr},
    {"KP_Up", "4838 20"},
    {"shift+KP_Up", "4800 22"},
    {"Num_Lock", nullptr},
    {"Scroll_Lock", nullptr},
    {"c", "2E63 10"},
    {"Scroll_Lock", nullptr},
    {"alt+KP_Left", "0004 00"}, // Alt and the keypad's 4: character 4 when Alt is let go
};
// clang-format on

TEST_F(WindowProbe, XKeyEventsGiveThePcKeyCodesAndShiftState)
{
    start_probe();
    std::vector<std::string> keys, expected;
    for (const XKey& key : US_KEYS) {
        keys.push_back(key.xdotool_key);
        if (key.expected != nullptr)
            expected.push_back(key.expected);
    }
    EXPECT_EQ(keys_for(keys), expected) << log();
}

TEST_F(WindowProbe, GermanLayoutTypesItsOwnCharactersOnUsScanCodes)
{
    const std::string setxkbmap = testing::find_tool("setxkbmap");
    TARVELL_SKIP_OR_FAIL_WITHOUT(!setxkbmap.empty(), "setxkbmap");
    ASSERT_EQ(x_->x_tool(setxkbmap, {"de"}).exit_status, 0);
    start_probe();
    const XKey GERMAN_KEYS[] = {
        {"z", "157A 00"},          // on the key where a US keyboard has Y
        {"ctrl+z", "151A 04"},     // Ctrl takes the letter printed on the key
        {"slash", "082F 02"},      // Shift+7
        {"asterisk", "1B2A 02"},   // Shift and the key right of U
        {"adiaeresis", "28E4 00"}, // a Latin-1 letter
        {"at", "1040 08"},         // AltGr+Q: right Alt is held
    };
    std::vector<std::string> keys, expected;
    for (const XKey& key : GERMAN_KEYS) {
        keys.push_back(key.xdotool_key);
        expected.push_back(key.expected);
    }
    EXPECT_EQ(keys_for(keys), expected) << log();
}

TEST_F(WindowProbe, InsertTogglesTheInsertBit)
{
    start_probe();
    EXPECT_EQ(keys_for({"Insert", "c", "Insert", "c"}),
              (std::vector<std::string>{"5200 80", "2E63 80", "5200 00", "2E63 00"}))
        << log();
}

TEST_F(WindowProbe, AHeldKeyRepeats)
{
    start_probe();
    press({"keydown", "Right"});
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    press({"keyup", "Right"});
    const std::vector<std::string> keys = keys_for({});
    // The server's typematic delay is 660 ms, then 25 keys a second.
    EXPECT_GE(keys.size(), 4u) << log();
    for (const std::string& key : keys)
        EXPECT_EQ(key, "4D00 00");
}

TEST_F(WindowProbe, ClosingTheWindowGivesEscAndASecondCloseEndsTheWaitForAKey)
{
    start_probe();
    ASSERT_TRUE(x_->close_window(window_));
    // Esc makes the probe say "Bye." and end; the window then waits for a
    // key, and a close ends that wait too.
    const std::string ended_title = "probe - PROBE.DAT - ended: press a key or close the window";
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (x_->window_title(window_) != ended_title && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(x_->window_title(window_), ended_title);
    EXPECT_EQ(keys_read(), (std::vector<std::string>{"011B 00"})) << log();
    EXPECT_TRUE(probe_->running()) << "the window closed before the user could read it";
    ASSERT_TRUE(x_->close_window(window_));
    ASSERT_TRUE(probe_->wait_for_exit(std::chrono::seconds(10))) << log();
    EXPECT_EQ(probe_->exit_status(), 0);
    EXPECT_NE(log().find("ended 0"), std::string::npos) << log();
}

TEST_F(WindowProbe, AltEnterTurnsFullScreenOnAndOffAndIsNoKey)
{
    testing::FullScreenRequests requests(x_->display());
    ASSERT_TRUE(requests.watching());
    start_probe();
    press({"alt+Return"});
    EXPECT_EQ(requests.next(window_), "on");
    press({"alt+KP_Enter"});
    EXPECT_EQ(requests.next(window_), "off");
    EXPECT_EQ(keys_for({"c"}), (std::vector<std::string>{"2E63 00"})) << log();
}

TEST_F(WindowProbe, PrintScreenAndCtrlF12SaveTheScreenAndAreNoKeys)
{
    start_probe();
    press({"o"}); // the cursor blinks on the window, but is not in the picture
    press({"Print"});
    ASSERT_TRUE(wait_for_log("probe: screen saved in PROBE-1.png\n")) << log();
    // The second screenshot key, which desktops leave to the program.
    press({"ctrl+F12"});
    ASSERT_TRUE(wait_for_log("probe: screen saved in PROBE-2.png\n")) << log();
    EXPECT_EQ(keys_for({}), (std::vector<std::string>{"186F 00"})) << log();
    for (const char* name : {"/PROBE-1.png", "/PROBE-2.png"}) {
        FrameBuffer saved;
        std::string error;
        // The probe's window has square pixels: the raw 640 x 200 screen.
        ASSERT_TRUE(read_screen_png((scratch_.path() + name).c_str(), saved, error)) << error;
        EXPECT_EQ(saved.bytes, FrameBuffer{}.bytes);
    }
}

TEST_F(WindowProbe, LastWordsStayOnTheScreenUntilAKey)
{
    start_probe();
    EXPECT_EQ(x_->window_title(window_), "probe - PROBE.DAT");
    press({"Escape"}); // the probe writes "Bye." and ends
    const std::string ended_title = "probe - PROBE.DAT - ended: press a key or close the window";
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (x_->window_title(window_) != ended_title && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(x_->window_title(window_), ended_title);
    FrameBuffer shown;
    ASSERT_TRUE(x_->screenshot(window_, scratch_.path() + "/shot.png", shown));
    EXPECT_NE(shown.bytes, FrameBuffer{}.bytes) << "the last words are not on the screen";
    press({"shift"}); // a modifier alone is not the key
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(probe_->running()) << "the window closed before the user could read it";
    EXPECT_EQ(log().find("ended"), std::string::npos);
    press({"space"});
    ASSERT_TRUE(probe_->wait_for_exit(std::chrono::seconds(10)));
    EXPECT_EQ(probe_->exit_status(), 0);
}

TEST_F(WindowProbe, CursorBlinksOverThePictureButNeverInVideoMemory)
{
    start_probe();
    press({"o"}); // cursor on at column 1, row 2
    FrameBuffer with_cursor;
    for (int y = 16; y < 24; ++y)
        with_cursor.bytes[static_cast<std::size_t>(video_offset(8, y))] = 0xFF;
    const FrameBuffer blank;
    const std::string png = scratch_.path() + "/shot.png";
    EXPECT_TRUE(x_->wait_for_screen(window_, png, with_cursor)) << "no cursor block seen";
    EXPECT_TRUE(x_->wait_for_screen(window_, png, blank)) << "the cursor does not blink";
    EXPECT_TRUE(x_->wait_for_screen(window_, png, with_cursor)) << "the cursor does not come back";
    press({"x"}); // cursor off
    EXPECT_TRUE(x_->wait_for_screen(window_, png, blank));
    keys_for({});
    EXPECT_EQ(log().find("video memory written"), std::string::npos) << log();
}

} // namespace
} // namespace tarvell

// vendrall in a real terminal: tmux runs it in a pane of 330 x 55 on the
// terminal host, the keys are typed with send-keys, and what the pane shows
// is read back from its braille and compared, pixel for pixel, with the
// headless host's screen after the same keys; the saved file is compared
// byte for byte with the hole those keys make.

#include "braille_capture.hpp"
#include "png_writer.hpp"
#include "process_runner.hpp"
#include "scratch_directory.hpp"
#include "screen_pixels.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tarvell {
namespace {

namespace fs = std::filesystem;

const std::string BUILD_ROOT = TARVELL_BUILD_ROOT;

// Runs a shell command; its standard output, and whether it succeeded.
bool run_shell(const std::string& command, std::string* output = nullptr)
{
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return false;
    std::string text;
    char buffer[4096];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, count);
    const int status = ::pclose(pipe);
    if (output != nullptr)
        *output = text;
    return status == 0;
}

std::string shell_quoted(const std::string& text)
{
    std::string result = "'";
    for (const char c : text)
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

// One key for both hosts: its key script form and its tmux send-keys form
// (-l for text typed as it is).
struct TypedKey {
    const char* script;
    const char* tmux;
};

// From the new hole's start at cell (0, 0): a tee, a green at (2, 2),
// woods dragged with Shift along row 5, the cup, and a save under a name.
const std::vector<TypedKey> HOLE_KEYS = {
    {"a", "a"},
    {"{Right}", "Right"}, {"{Right}", "Right"}, {"{Down}", "Down"}, {"{Down}", "Down"},
    {"g", "g"},
    {"{Down}", "Down"}, {"{Down}", "Down"}, {"{Down}", "Down"},
    {"f", "f"},
    {"{Shift+Right}", "S-Right"}, {"{Shift+Right}", "S-Right"}, {"{Shift+Right}", "S-Right"},
    {"{Space}", "Space"},
    {"e", "e"},
    {"{Enter}", "Enter"},
    {"hole.dat", "-l hole.dat"},
    {"{Enter}", "Enter"},
};

// The record those keys make: marker, par 4, terrain and slope planes row by row.
std::vector<std::uint8_t> expected_hole()
{
    std::vector<std::uint8_t> record(602);
    record[0] = 0xFF;
    record[1] = 4;
    auto terrain = [&](int x, int y) -> std::uint8_t& { return record[static_cast<std::size_t>(2 + y * 30 + x)]; };
    auto slope = [&](int x, int y) -> std::uint8_t& { return record[static_cast<std::size_t>(302 + y * 30 + x)]; };
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 30; ++x) {
            terrain(x, y) = 2; // rough
            slope(x, y) = 5;   // level
        }
    terrain(0, 0) = 0; // tee
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 3; ++x)
            terrain(x, y) = 7; // the green's ring
    terrain(2, 2) = 6;     // and its centre
    for (int x = 2; x <= 5; ++x)
        terrain(x, 5) = 5; // woods, dragged
    slope(5, 5) = 4;       // the cup
    return record;
}

class TmuxTerminal : public ::testing::Test {
protected:
    void SetUp() override
    {
        vendrall_ = BUILD_ROOT + "/editor/vendrall";
        pictures_ = BUILD_ROOT + "/data/vendrall.cg2";
        if (!run_shell("tmux -V"))
            GTEST_SKIP() << "tmux is not installed";
        if (!fs::exists(vendrall_) || !fs::exists(pictures_))
            GTEST_SKIP() << "vendrall or vendrall.cg2 is not built";
        socket_ = "tarvell-terminal-test-" + std::to_string(::getpid());
        fs::create_directory("terminal");
        fs::create_directory("headless");
        fs::copy_file(pictures_, "terminal/vendrall.cg2");
        fs::copy_file(pictures_, "headless/vendrall.cg2");
    }

    void TearDown() override
    {
        if (!socket_.empty())
            run_shell(tmux() + " kill-server");
    }

    std::string tmux() const { return "tmux -u -L " + shell_quoted(socket_) + " -f /dev/null"; }

    // Starts vendrall in a pane of the given size, inside a shell that
    // afterwards notes its exit status and the terminal's settings and stays.
    bool start_editor(int columns, int rows, const std::string& graphics)
    {
        const std::string directory = fs::absolute("terminal").string();
        std::string editor = "env TERM=xterm-256color TARVELL_DISPLAY=terminal ";
        if (!graphics.empty())
            editor += "TARVELL_TERMINAL_GRAPHICS=" + graphics + " ";
        editor += shell_quoted(vendrall_);
        const std::string script =
            "trap '' INT; ulimit -c 0; " + editor + "; echo $? > status.txt; stty -a > stty.txt; exec sleep 120";
        return run_shell(tmux() + " new-session -d -s editor -x " + std::to_string(columns) + " -y " +
                         std::to_string(rows) + " -c " + shell_quoted(directory) + " " +
                         shell_quoted("sh -c " + shell_quoted(script)));
    }

    // Waits for the editor to end; its exit status as the shell saw it.
    std::string editor_status()
    {
        for (int waited_ms = 0; waited_ms < 10000 && !fs::exists("terminal/stty.txt"); waited_ms += 50)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // for tmux to read the last bytes
        std::string status;
        run_shell("cat terminal/status.txt", &status);
        return status;
    }

    // The pane's alternate screen, cursor, line wrap and keypad modes.
    std::string modes()
    {
        std::string text;
        run_shell(tmux() + " display-message -p -t editor '#{alternate_on} #{cursor_flag} #{wrap_flag} #{keypad_flag}'",
                  &text);
        return text;
    }

    std::string capture()
    {
        std::string text;
        run_shell(tmux() + " capture-pane -p -t editor", &text);
        return text;
    }

    void send(const char* keys) { run_shell(tmux() + " send-keys -t editor " + keys); }

    // Waits until the pane shows the same for a while, and satisfies done.
    template <typename Done>
    std::string settled_capture(Done done, int limit_ms = 15000)
    {
        std::string last = capture();
        int stable_ms = 0;
        for (int waited_ms = 0; waited_ms < limit_ms; waited_ms += 100) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const std::string now = capture();
            stable_ms = now == last ? stable_ms + 100 : 0;
            last = now;
            if (stable_ms >= 400 && done(now))
                break;
        }
        return last;
    }

    std::string vendrall_, pictures_, socket_;
    testing::ScratchDirectory scratch_;
};

bool shows_braille(const std::string& text)
{
    for (const char lead : {'\xa0', '\xa1', '\xa2', '\xa3'})
        if (text.find(std::string("\xe2") + lead) != std::string::npos)
            return true;
    return false;
}

TEST_F(TmuxTerminal, EditorSavesAHoleAndShowsEveryPixel)
{
    ASSERT_TRUE(start_editor(330, 55, "braille"));
    settled_capture(shows_braille);

    std::string script;
    for (const TypedKey& key : HOLE_KEYS) {
        script += key.script;
        send(key.tmux);
    }
    const std::string shown = settled_capture([](const std::string&) {
        return fs::exists("terminal/hole.dat") && fs::file_size("terminal/hole.dat") == 602;
    });
    EXPECT_EQ(testing::ScratchDirectory::read_file("terminal/hole.dat"), expected_hole());

    // The same keys on the headless host; its screen when the keys ran out.
    testing::ProcessRequest request;
    request.program = vendrall_;
    request.working_directory = fs::absolute("headless").string();
    request.environment = {{"TARVELL_DISPLAY", "headless"}, {"TARVELL_KEYS", script}, {"TARVELL_SCREENSHOT", "screen.png"}};
    const testing::ProcessResult result = testing::run_process(request);
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(testing::ScratchDirectory::read_file("headless/hole.dat"), expected_hole());
    FrameBuffer headless;
    std::string error;
    ASSERT_TRUE(read_screen_png("headless/screen.png", headless, error)) << error;

    FrameBuffer terminal;
    ASSERT_TRUE(testing::pixels_from_braille(testing::utf8_lines(shown), terminal, error)) << error;
    EXPECT_GT(testing::lit_count(headless), 5000) << "the screens compared hold the editor's picture";
    EXPECT_EQ(testing::differing_pixels(terminal, headless), 0);

    // Any key clears the message; Esc and y end the program.
    send("x");
    send("Escape");
    send("y");
    EXPECT_EQ(editor_status(), "0\n");
}

struct ExitPath {
    const char* name;
    const char* keys;   // sent with send-keys, or
    const char* signal; // sent to the editor with kill
    const char* status; // the exit status as the shell reports it
};

class TmuxTerminalExit : public TmuxTerminal, public ::testing::WithParamInterface<ExitPath> {};

// However the editor ends, the terminal is as it was: the main screen,
// the cursor shown, line wrap and the numeric keypad back, and line input
// with echo (what stty says right after, in the same terminal); and a
// signal goes on to end the editor as it would have.
TEST_P(TmuxTerminalExit, TerminalIsRestored)
{
    const ExitPath& path = GetParam();
    ASSERT_TRUE(start_editor(330, 55, ""));
    settled_capture(shows_braille);
    EXPECT_EQ(modes(), "1 0 0 1\n") << "while the editor runs";

    if (path.keys != nullptr) {
        send(path.keys);
    } else {
        std::string shell_pid;
        run_shell(tmux() + " display-message -p -t editor '#{pane_pid}'", &shell_pid);
        ASSERT_TRUE(run_shell(std::string("pkill -") + path.signal + " -P " + shell_pid.substr(0, shell_pid.find('\n')) +
                              " -x vendrall"));
    }
    EXPECT_EQ(editor_status(), std::string(path.status) + "\n");
    EXPECT_EQ(modes(), "0 1 1 0\n");
    std::string stty;
    ASSERT_TRUE(run_shell("cat terminal/stty.txt", &stty));
    for (const char* setting : {" icanon", " echo ", " icrnl", " ixon", " iexten"})
        EXPECT_NE(stty.find(setting), std::string::npos) << setting << " in " << stty;
}

INSTANTIATE_TEST_SUITE_P(Paths, TmuxTerminalExit,
                         ::testing::Values(ExitPath{"esc_and_yes", "Escape y", nullptr, "0"},
                                           ExitPath{"ctrl_c", "C-c", nullptr, "130"},
                                           ExitPath{"terminated", nullptr, "TERM", "143"},
                                           ExitPath{"hung_up", nullptr, "HUP", "129"},
                                           ExitPath{"quit", nullptr, "QUIT", "131"},
                                           ExitPath{"crashed", nullptr, "SEGV", "139"},
                                           ExitPath{"aborted", nullptr, "ABRT", "134"}),
                         [](const ::testing::TestParamInfo<ExitPath>& info) { return std::string(info.param.name); });

TEST_F(TmuxTerminal, ClosedTerminalEndsTheEditor)
{
    ASSERT_TRUE(start_editor(330, 55, ""));
    settled_capture(shows_braille);
    std::string shell_pid, editor_pid;
    run_shell(tmux() + " display-message -p -t editor '#{pane_pid}'", &shell_pid);
    ASSERT_TRUE(run_shell("pgrep -P " + shell_pid.substr(0, shell_pid.find('\n')) + " -x vendrall", &editor_pid));
    editor_pid = editor_pid.substr(0, editor_pid.find('\n'));
    // The connection goes: the pane and its terminal are closed.
    run_shell(tmux() + " kill-server");
    bool ended = false;
    for (int waited_ms = 0; waited_ms < 5000 && !ended; waited_ms += 50) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ended = !run_shell("ps -o stat= -p " + editor_pid + " | grep -qv Z"); // gone, or a zombie
    }
    EXPECT_TRUE(ended) << "vendrall " << editor_pid << " still runs without its terminal";
}

TEST_F(TmuxTerminal, SmallTerminalGetsTheReducedViewAndTheHint)
{
    // No graphics forced: the probe must find none in tmux, and in time.
    ASSERT_TRUE(start_editor(100, 30, ""));
    const std::string shown = settled_capture(shows_braille);
    EXPECT_TRUE(shows_braille(shown));
    EXPECT_NE(shown.find("320 x 50 shows every pixel"), std::string::npos) << shown;
}

} // namespace
} // namespace tarvell

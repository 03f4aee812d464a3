// vendrall and courseutil in a real terminal: tmux runs them in a pane of
// 330 x 55 on the terminal host, the keys are typed with send-keys, and what
// the pane shows is read back from its braille and compared, pixel for
// pixel, with the headless host's screen after the same keys; the saved
// file is compared byte for byte with the hole those keys make. However a
// program ends, the pane is left as it was before: its title, its modes,
// the cursor and what the main screen shows.

#include "courseutil/tests/screen_reading.hpp"
#include "platform/testing/braille_capture.hpp"
#include "platform/testing/screen_png_reader.hpp"
#include "platform/testing/process_runner.hpp"
#include "platform/testing/scratch_directory.hpp"
#include "platform/testing/screen_pixels.hpp"
#include "platform/testing/skip_or_fail.hpp"
#include "platform/terminal/terminal_reply_parser.hpp"
#include "tests/vendrall/terminal/tmux_server.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tarvell {
namespace {

namespace fs = std::filesystem;

const std::string BUILD_ROOT = TARVELL_BUILD_ROOT;

using testing::run_shell;
using testing::shell_quoted;

// One key for both hosts: its key script form and its tmux send-keys form
// (-l for text typed as it is).
struct TypedKey {
    const char* script;
    const char* tmux;
};

// From the new hole's start at cell (0, 0): a tee, a green at (2, 2),
// woods dragged with Shift along row 5, the cup, and a save under a name.
// clang-format off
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
// clang-format on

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
    terrain(2, 2) = 6;         // and its centre
    for (int x = 2; x <= 5; ++x)
        terrain(x, 5) = 5; // woods, dragged
    slope(5, 5) = 4;       // the cup
    return record;
}

// A course of that many holes: the hole those keys make, over and over.
std::vector<std::uint8_t> joined_holes(int holes)
{
    std::vector<std::uint8_t> course;
    for (int i = 0; i < holes; ++i) {
        const std::vector<std::uint8_t> hole = expected_hole();
        course.insert(course.end(), hole.begin(), hole.end());
    }
    return course;
}

// What a pane's program is and how its standard error is connected.
struct PaneProgram {
    std::string path;
    std::string graphics; // TARVELL_TERMINAL_GRAPHICS, or "" for none
    // Its standard error is a pipe whose reader is gone: what it writes
    // there raises SIGPIPE.
    bool broken_error_pipe = false;
};

// A title of the shell's own, set before the program runs.
constexpr const char* SHELL_TITLE = "the shell's title";
// A line the shell prints on the main screen before the program runs.
constexpr const char* SHELL_LINE = "the shell was here";

class TmuxTerminal : public ::testing::Test {
protected:
    void SetUp() override
    {
        vendrall_ = BUILD_ROOT + "/bin/vendrall";
        courseutil_ = BUILD_ROOT + "/bin/courseutil";
        pictures_ = BUILD_ROOT + "/data/vendrall.cg2";
        TARVELL_SKIP_OR_FAIL_WITHOUT(run_shell("tmux -V"), "tmux");
        TARVELL_SKIP_OR_FAIL_WITHOUT(fs::exists(vendrall_) && fs::exists(courseutil_) && fs::exists(pictures_),
                                     "the built vendrall, courseutil and vendrall.cg2");
        tmux_server_.socket = "tarvell-terminal-test-" + std::to_string(::getpid());
        fs::create_directory("terminal");
        fs::create_directory("headless");
        fs::copy_file(pictures_, "terminal/vendrall.cg2");
        fs::copy_file(pictures_, "headless/vendrall.cg2");
    }

    void TearDown() override { tmux_server_.kill(); }

    std::string tmux() const { return tmux_server_.command(); }

    PaneProgram editor(const std::string& graphics = "") const { return {vendrall_, graphics}; }

    // Starts a shell in a pane of the given size that sets a title, prints
    // a line and waits; once the pane's state before is noted, it runs the
    // program, afterwards notes its exit status and the terminal's
    // settings, and stays. The shell's own messages (a signal's name) go to
    // a file, the program's standard error to the pane. With output_file,
    // every byte the program sends the pane is kept there as well.
    bool start(int columns, int rows, const PaneProgram& program, const std::string& output_file = "")
    {
        const std::string directory = fs::absolute("terminal").string();
        std::string command = "env TERM=xterm-256color TARVELL_DISPLAY=terminal ";
        if (!program.graphics.empty())
            command += "TARVELL_TERMINAL_GRAPHICS=" + program.graphics + " ";
        command += shell_quoted(program.path);
        // In a subshell that the program replaces: the shell applies a
        // command's redirections to itself while it waits, and would write
        // its message on a signal ("Terminated") where the program's
        // standard error goes.
        if (program.broken_error_pipe)
            command = "{ while [ ! -e reader_gone ]; do sleep 0.02; done; ( exec " + command +
                      " 2>&1 >&3 3>&- ); echo $? > status.txt; } | { exec 0<&-; touch reader_gone; }";
        else
            command = "( exec " + command + " 2>&3 3>&- ); echo $? > status.txt";
        const std::string script = std::string("exec 3>&2 2>shell.txt; printf '\\033]2;%s\\007' ") +
                                   shell_quoted(SHELL_TITLE) + "; printf '%s\\n' " + shell_quoted(SHELL_LINE) +
                                   " 'and its second line'; while [ ! -e go ]; do sleep 0.02; done; "
                                   "trap '' INT; ulimit -c 0; " +
                                   command + "; stty -a > stty.txt; exec sleep 120";
        if (!run_shell(tmux() + " new-session -d -s editor -x " + std::to_string(columns) + " -y " +
                       std::to_string(rows) + " -c " + shell_quoted(directory) + " " +
                       shell_quoted("sh -c " + shell_quoted(script))))
            return false;
        // The title comes before the line, so it is set once the line shows.
        for (int waited_ms = 0; waited_ms < 10000 && capture().find(SHELL_LINE) == std::string::npos; waited_ms += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        state_before_ = pane_state();
        screen_before_ = capture(true);
        if (!output_file.empty() &&
            !run_shell(tmux() + " pipe-pane -O -t editor " + shell_quoted("cat > " + shell_quoted(output_file))))
            return false;
        return run_shell("touch terminal/go");
    }

    bool start_editor(int columns, int rows, const std::string& graphics)
    {
        return start(columns, rows, editor(graphics));
    }

    // Waits for the program to end; its exit status as the shell saw it.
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

    // Everything of the pane that a program could leave changed: the
    // title, every mode tmux shows, the cursor and the scrolling region.
    std::string pane_state()
    {
        std::string text;
        run_shell(tmux() + " display-message -p -t editor '"
                           "title=#{pane_title} alternate=#{alternate_on} cursor=#{cursor_flag} "
                           "keypad=#{keypad_flag} keypad_cursor=#{keypad_cursor_flag} wrap=#{wrap_flag} "
                           "insert=#{insert_flag} origin=#{origin_flag} mouse_any=#{mouse_any_flag} "
                           "mouse_standard=#{mouse_standard_flag} mouse_button=#{mouse_button_flag} "
                           "mouse_all=#{mouse_all_flag} mouse_sgr=#{mouse_sgr_flag} mouse_utf8=#{mouse_utf8_flag} "
                           "at=#{cursor_x},#{cursor_y} scroll=#{scroll_region_upper}-#{scroll_region_lower}'",
                  &text);
        return text;
    }

    // The pane is as it was before the program ran.
    void expect_pane_as_before()
    {
        EXPECT_EQ(pane_state(), state_before_);
        EXPECT_EQ(capture(true), screen_before_);
    }

    // What the pane shows, with the escape sequences of its attributes
    // when asked.
    std::string capture(bool with_attributes = false) { return tmux_server_.capture("editor", with_attributes); }

    void send(const char* keys) { tmux_server_.send("editor", keys); }

    // Waits until the pane shows the same for a while, and satisfies done.
    template <typename Done>
    std::string settled_capture(Done done, int limit_ms = 15000)
    {
        return tmux_server_.settled_capture("editor", done, limit_ms);
    }

    std::string vendrall_, courseutil_, pictures_;
    testing::TmuxServer tmux_server_;
    std::string state_before_, screen_before_;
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
    request.environment = {
        {"TARVELL_DISPLAY", "headless"}, {"TARVELL_KEYS", script}, {"TARVELL_SCREENSHOT", "screen.png"}};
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

// Bytes sent to the pane as if the terminal sent them (send-keys -H).
std::string hex_keys(const std::string& bytes)
{
    std::string keys = "-H";
    char hex[4];
    for (const char c : bytes) {
        std::snprintf(hex, sizeof hex, " %02x", static_cast<unsigned char>(c));
        keys += hex;
    }
    return keys;
}

// Undo and redo with Ctrl+Z and Ctrl+Y, and the mouse as the terminal
// reports it (SGR, mode 1006) at one braille cell for 2 x 4 pixels: a drag
// of fairway over row 2 and a click on cell (20, 7). The pane shows what
// the headless host shows after the same keys and mouse.
TEST_F(TmuxTerminal, EditorTakesUndoAndTheMouse)
{
    ASSERT_TRUE(start_editor(330, 55, "braille"));
    settled_capture(shows_braille);
    send("b");
    send("C-z");
    send("C-y");
    // Pixel (40, 40) is braille cell (20, 10), reported from 1.
    for (const char* report : {"\x1b[<0;21;11M", "\x1b[<32;61;11M", "\x1b[<32;101;11M", "\x1b[<0;101;11m",
                               "\x1b[<0;165;31M", "\x1b[<0;165;31m"})
        send(hex_keys(report).c_str());
    const std::string shown = settled_capture([](const std::string&) { return true; });

    testing::ProcessRequest request;
    request.program = vendrall_;
    request.working_directory = fs::absolute("headless").string();
    request.environment = {{"TARVELL_DISPLAY", "headless"},
                           {"TARVELL_KEYS", "b{Ctrl+z}{Ctrl+y}{drag:40,40,120,40,200,40}{click:328,120}"},
                           {"TARVELL_SCREENSHOT", "screen.png"}};
    const testing::ProcessResult result = testing::run_process(request);
    ASSERT_FALSE(result.timed_out);
    FrameBuffer headless;
    std::string error;
    ASSERT_TRUE(read_screen_png("headless/screen.png", headless, error)) << error;
    FrameBuffer terminal;
    ASSERT_TRUE(testing::pixels_from_braille(testing::utf8_lines(shown), terminal, error)) << error;
    EXPECT_EQ(testing::differing_pixels(terminal, headless), 0);

    send("Escape");
    send("y");
    EXPECT_EQ(editor_status(), "0\n");
    expect_pane_as_before();
}

enum class Leaving : std::uint8_t {
    KEYS,        // keys sent with send-keys
    SIGNAL,      // a signal sent to the editor with kill
    BROKEN_PIPE, // an error message written to a pipe nobody reads
};

struct ExitPath {
    const char* name;
    Leaving how;
    const char* keys;  // for KEYS
    int signal_number; // for SIGNAL
    int status;        // the exit status as the shell reports it
};

void PrintTo(const ExitPath& path, std::ostream* out)
{
    *out << path.name;
}

class TmuxTerminalExit : public TmuxTerminal, public ::testing::WithParamInterface<ExitPath> {};

// However the editor ends, the terminal is as it was: the same title, the
// main screen with what it showed and the cursor where it was, the cursor
// shown, line wrap and the numeric keypad back, no mouse reports, and line
// input with echo (what stty says right after, in the same terminal); and
// a signal goes on to end the editor as it would have.
TEST_P(TmuxTerminalExit, TerminalIsRestored)
{
    const ExitPath& path = GetParam();
    PaneProgram program = editor();
    if (path.how == Leaving::BROKEN_PIPE) {
        // Without its pictures the editor ends at once, with a message on
        // the screen, which it also writes to standard error once the
        // terminal is given back. A copy of it in a folder of its own has
        // no installed pictures beside it either.
        fs::remove("terminal/vendrall.cg2");
        fs::create_directories("lone/bin");
        fs::copy_file(vendrall_, "lone/bin/vendrall");
        program.path = fs::absolute("lone/bin/vendrall").string();
        program.broken_error_pipe = true;
    }
    ASSERT_TRUE(start(330, 55, program));
    ASSERT_NE(state_before_.find(std::string("title=") + SHELL_TITLE), std::string::npos) << state_before_;
    ASSERT_NE(screen_before_.find(SHELL_LINE), std::string::npos) << screen_before_;

    if (path.how != Leaving::BROKEN_PIPE) {
        settled_capture(shows_braille);
        EXPECT_EQ(modes(), "1 0 0 1\n") << "while the editor runs";
        EXPECT_NE(pane_state().find("mouse_button=1 mouse_all=0 mouse_sgr=1"), std::string::npos)
            << "mouse reports while the editor runs: " << pane_state();
        EXPECT_NE(pane_state().find(std::string("title=") + SHELL_TITLE + " "), std::string::npos)
            << "the title while the editor runs";
    }
    if (path.how == Leaving::BROKEN_PIPE) {
        // The message stays on the screen until a key.
        settled_capture([](const std::string& now) { return now.find("ended: press a key") != std::string::npos; });
        send("x");
    } else if (path.how == Leaving::KEYS) {
        send(path.keys);
    } else if (path.how == Leaving::SIGNAL) {
        std::string shell_pid;
        run_shell(tmux() + " display-message -p -t editor '#{pane_pid}'", &shell_pid);
        ASSERT_TRUE(run_shell("pkill -" + std::to_string(path.signal_number) + " -P " +
                              shell_pid.substr(0, shell_pid.find('\n')) + " -x vendrall"));
    }
    EXPECT_EQ(editor_status(), std::to_string(path.status) + "\n");
    expect_pane_as_before();
    std::string stty;
    ASSERT_TRUE(run_shell("cat terminal/stty.txt", &stty));
    for (const char* setting : {" icanon", " echo ", " icrnl", " ixon", " iexten", "susp = ^Z"})
        EXPECT_NE(stty.find(setting), std::string::npos) << setting << " in " << stty;
}

constexpr ExitPath signal_path(const char* name, int signal_number)
{
    return ExitPath{name, Leaving::SIGNAL, nullptr, signal_number, 128 + signal_number};
}

INSTANTIATE_TEST_SUITE_P(
    Paths, TmuxTerminalExit,
    ::testing::Values(
        ExitPath{"esc_and_yes", Leaving::KEYS, "Escape y", 0, 0}, ExitPath{"ctrl_c", Leaving::KEYS, "C-c", 0, 130},
        ExitPath{"broken_pipe", Leaving::BROKEN_PIPE, nullptr, 0, 128 + SIGPIPE}, signal_path("interrupted", SIGINT),
        signal_path("terminated", SIGTERM), signal_path("hung_up", SIGHUP), signal_path("quit", SIGQUIT),
        signal_path("crashed", SIGSEGV), signal_path("bus_error", SIGBUS), signal_path("arithmetic_error", SIGFPE),
        signal_path("illegal_instruction", SIGILL), signal_path("aborted", SIGABRT),
        signal_path("pipe_signal", SIGPIPE), signal_path("alarm", SIGALRM), signal_path("user_1", SIGUSR1),
        signal_path("user_2", SIGUSR2), signal_path("cpu_time_limit", SIGXCPU), signal_path("file_size_limit", SIGXFSZ),
        signal_path("virtual_timer", SIGVTALRM), signal_path("profiling_timer", SIGPROF),
        signal_path("bad_system_call", SIGSYS)),
    [](const ::testing::TestParamInfo<ExitPath>& test) { return std::string(test.param.name); });

struct GraphicsProbe {
    const char* graphics; // TARVELL_TERMINAL_GRAPHICS
    bool asks_keyboard;   // whether the first round of queries is sent
};

void PrintTo(const GraphicsProbe& probe, std::ostream* out)
{
    *out << probe.graphics;
}

class TmuxCourseUtility : public TmuxTerminal, public ::testing::WithParamInterface<GraphicsProbe> {};

// courseutil with each way of showing pixels: a forced way asks the
// terminal nothing, and by itself the host asks tmux only what tmux reads
// as a question, never the kitty graphics query, which tmux would take as
// the pane's title. Kitty images, which tmux takes as titles too, are
// sent only when forced, and the title is the shell's again afterwards.
TEST_P(TmuxCourseUtility, AsksOnlyWhatItNeedsAndLeavesThePaneAsItWas)
{
    const GraphicsProbe& probe = GetParam();
    testing::ScratchDirectory::write_file("terminal/tour.dat", expected_hole());
    const std::string output = fs::absolute("output.bin").string();
    ASSERT_TRUE(start(330, 55, PaneProgram{courseutil_, probe.graphics}, output));
    for (int waited_ms = 0; waited_ms < 10000 && modes().rfind("1 ", 0) != 0; waited_ms += 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    settled_capture([](const std::string&) { return true; });
    send("q");
    EXPECT_EQ(editor_status(), "0\n");
    expect_pane_as_before();

    const std::vector<std::uint8_t> bytes = testing::ScratchDirectory::read_file("output.bin");
    const std::string sent(bytes.begin(), bytes.end());
    ASSERT_NE(sent.find("\x1b[?1049h"), std::string::npos) << "the output was recorded";
    EXPECT_EQ(sent.find(KEYBOARD_ROUND_QUERIES) != std::string::npos, probe.asks_keyboard);
    if (!probe.asks_keyboard) {
        EXPECT_EQ(sent.find("\x1b[c"), std::string::npos) << "no device attributes request";
        EXPECT_EQ(sent.find("\x1b[?u"), std::string::npos) << "no keyboard query";
    }
    EXPECT_EQ(sent.find("a=q"), std::string::npos) << "no kitty graphics query";
}

INSTANTIATE_TEST_SUITE_P(Graphics, TmuxCourseUtility,
                         ::testing::Values(GraphicsProbe{"braille", false}, GraphicsProbe{"sixel", false},
                                           GraphicsProbe{"kitty", false}, GraphicsProbe{"auto", true}),
                         [](const ::testing::TestParamInfo<GraphicsProbe>& test) {
                             return std::string(test.param.graphics);
                         });

// What courseutil is given and asked to do, and the words it ends with.
struct FinalReport {
    const char* name;
    const char* keys;   // for send-keys
    const char* report; // the console text of the last screen, "" for none
    int status;
};

void PrintTo(const FinalReport& report, std::ostream* out)
{
    *out << report.name;
}

class TmuxFinalReport : public TmuxTerminal, public ::testing::WithParamInterface<FinalReport> {};

// courseutil's last words after Connect or Divide stay on the screen with
// "courseutil ended: press a key" on the last row, until a key; only then
// is the terminal given back, as it was. A run that wrote nothing since
// its last key leaves at once.
TEST_P(TmuxFinalReport, StaysUntilAKey)
{
    const FinalReport& report = GetParam();
    testing::ScratchDirectory::write_file("terminal/TOUR.DAT", joined_holes(3));
    ASSERT_TRUE(start(330, 55, PaneProgram{courseutil_, "braille"}));
    settled_capture(shows_braille);
    send(report.keys);
    if (report.report[0] == '\0') {
        EXPECT_EQ(editor_status(), std::to_string(report.status) + "\n");
        expect_pane_as_before();
        return;
    }
    const std::string shown =
        settled_capture([](const std::string& now) { return now.find("ended: press a key") != std::string::npos; });
    const std::vector<std::u32string> rows = testing::utf8_lines(shown);
    ASSERT_GE(rows.size(), 55u) << shown;
    EXPECT_EQ(rows[54].substr(0, 29), U"courseutil ended: press a key") << shown;
    FrameBuffer screen;
    std::string error;
    ASSERT_TRUE(
        testing::pixels_from_braille(std::vector<std::u32string>(rows.begin(), rows.begin() + 50), screen, error))
        << error;
    EXPECT_EQ(courseutil_testing::console_text(screen), report.report);
    EXPECT_EQ(modes().substr(0, 2), "1 ") << "still on the alternate screen";
    EXPECT_FALSE(fs::exists("terminal/status.txt")) << "courseutil waits for the key";

    send("x");
    EXPECT_EQ(editor_status(), std::to_string(report.status) + "\n");
    expect_pane_as_before();
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, TmuxFinalReport,
    ::testing::Values(FinalReport{"divide", "e",
                                  "\nCOURSE1.DAT is created.\nCOURSE2.DAT is created.\nCOURSE3.DAT is created.", 1},
                      FinalReport{"connect_refused", "a c Enter",
                                  "[Connect] filename :\nFile Write Error\n[Error] Output file cannot be accessed.", 1},
                      FinalReport{"quit", "q", "", 0}),
    [](const ::testing::TestParamInfo<FinalReport>& test) { return std::string(test.param.name); });

// A picture file that is not there or cut short: the editor's message
// stays on the screen until a key.
class TmuxBadPictureFile : public TmuxTerminal, public ::testing::WithParamInterface<const char*> {};

TEST_P(TmuxBadPictureFile, MessageStaysUntilAKey)
{
    if (std::string(GetParam()) == "missing") {
        fs::remove("terminal/vendrall.cg2");
    } else {
        std::vector<std::uint8_t> bytes = testing::ScratchDirectory::read_file("terminal/vendrall.cg2");
        bytes.resize(bytes.size() / 2);
        testing::ScratchDirectory::write_file("terminal/vendrall.cg2", bytes);
    }
    // A copy of the editor in a folder of its own, with no installed
    // pictures beside it.
    PaneProgram program = editor("braille");
    fs::create_directories("lone/bin");
    fs::copy_file(vendrall_, "lone/bin/vendrall");
    program.path = fs::absolute("lone/bin/vendrall").string();
    ASSERT_TRUE(start(330, 55, program));
    const std::string shown = settled_capture(
        [](const std::string& now) { return now.find("vendrall ended: press a key") != std::string::npos; });
    const std::vector<std::u32string> rows = testing::utf8_lines(shown);
    ASSERT_GE(rows.size(), 50u) << shown;
    FrameBuffer screen;
    std::string error;
    ASSERT_TRUE(
        testing::pixels_from_braille(std::vector<std::u32string>(rows.begin(), rows.begin() + 50), screen, error))
        << error;
    EXPECT_EQ(courseutil_testing::console_text(screen), "error: vendrall.cg2");
    EXPECT_FALSE(fs::exists("terminal/status.txt")) << "vendrall waits for the key";
    send("x");
    EXPECT_EQ(editor_status(), "1\n");
    EXPECT_EQ(modes().substr(0, 2), "0 ") << "back on the main screen";
}

INSTANTIATE_TEST_SUITE_P(Files, TmuxBadPictureFile, ::testing::Values("missing", "short"),
                         [](const ::testing::TestParamInfo<const char*>& test) { return std::string(test.param); });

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

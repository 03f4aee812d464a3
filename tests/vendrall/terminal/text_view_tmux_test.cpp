// vendrall and courseutil in terminals too small for every pixel: tmux runs
// them in panes of 80 x 24, 100 x 40 and 160 x 50 on the terminal host, the
// keys are typed with send-keys, and every word of what the pane shows is
// read back as text (capture-pane) and held against the headless host's
// screen text after the same keys: each word on its row, in its place, in
// order, none folded away; the grid in braille; a click on the cell of a
// word; the terminal restored after. Also: a program stopped from outside (kill -STOP) finds its
// terminal in line mode when it goes on, and takes it again.

#include "platform/testing/braille_capture.hpp"
#include "platform/testing/process_runner.hpp"
#include "platform/testing/scratch_directory.hpp"
#include "platform/testing/skip_or_fail.hpp"
#include "tests/vendrall/terminal/tmux_server.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace tarvell {
namespace {

namespace fs = std::filesystem;

const std::string BUILD_ROOT = TARVELL_BUILD_ROOT;

using testing::run_shell;
using testing::shell_quoted;

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool is_braille(char32_t c)
{
    return c >= 0x2800 && c <= 0x28FF;
}

// A pane's row with its braille cells as blanks and no blanks at its end:
// the words alone, as the headless host's text has them.
std::string words_of(const std::u32string& row)
{
    std::string text;
    for (const char32_t c : row)
        text += is_braille(c) ? ' ' : c < 0x80 ? static_cast<char>(c) : '?';
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// One key for both hosts: its key script form and its send-keys form.
struct TypedKey {
    const char* script;
    const char* tmux;
};

// A word and the screen row it stands on; -1 for a file name, whose row
// depends on the folder's order.
struct Word {
    int row;
    const char* text;
};

struct Step {
    std::vector<TypedKey> keys;
    std::vector<Word> words;
    // The word right before the cursor's block, shown in reverse video.
    const char* before_cursor = nullptr;
};

enum class Pictures : std::uint8_t { THERE, MISSING };

struct Scene {
    const char* name;
    const char* program;
    std::vector<std::string> arguments;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    Pictures pictures;
    std::vector<Step> steps;
    const char* ending_keys; // for send-keys; after them the program ends
    bool ends_with_words;    // it ends on its own and keeps its last words until a key
};

struct PaneSize {
    int columns;
    int rows;
};

// Holes of rough and level cells, par 4: enough for the editor to load.
std::vector<std::uint8_t> plain_course(int holes)
{
    std::vector<std::uint8_t> course;
    for (int hole = 0; hole < holes; ++hole) {
        std::vector<std::uint8_t> record(602, 2);
        record[0] = 0xFF;
        record[1] = 4;
        std::fill(record.begin() + 302, record.end(), 5);
        course.insert(course.end(), record.begin(), record.end());
    }
    return course;
}

// A tee, a green and the cup, so that the hole can be saved.
// clang-format off
const std::vector<TypedKey> HOLE_KEYS = {
    {"a", "a"}, {"{Right}", "Right"}, {"{Right}", "Right"}, {"{Down}", "Down"}, {"{Down}", "Down"}, {"g", "g"},
    {"{Down}", "Down"}, {"{Down}", "Down"}, {"{Down}", "Down"}, {"{Space}", "Space"}, {"e", "e"},
};
// clang-format on

std::vector<TypedKey> then(std::vector<TypedKey> keys, std::initializer_list<TypedKey> more)
{
    keys.insert(keys.end(), more);
    return keys;
}

const std::vector<Scene>& scenes()
{
    static const std::vector<Scene> all = {
        Scene{
            "editor_on_a_course",
            "vendrall",
            {"demo.dat"},
            {{"demo.dat", plain_course(2)}},
            Pictures::THERE,
            {
                Step{{},
                     {{0, "(a) Tee"},
                      {3, "(b) Fairway"},
                      {10, "(e) Pond"},
                      {20, "(j)B.hall"},
                      {23, "[Enter]Save   [N]New [/]Hole"},
                      {24, "[ Hole 1/ 2 (Par4) ]"},
                      {24, "[Space]Change View   [*]Par"},
                      {24, "demo.dat"}}},
                Step{{{"*", "'*'"}}, {{23, "Par:"}}, "Par:"},
                Step{{{"5", "5"}, {"{Enter}", "Enter"}}, {{24, "[ Hole 1/ 2 (Par5) ]"}}},
                Step{{{"/", "/"}}, {{23, "Hole:"}}, "Hole:"},
                Step{{{"2", "2"}, {"{Enter}", "Enter"}}, {{24, "[ Hole 2/ 2 (Par4) ]"}}},
                Step{{{"{Space}", "Space"}},
                     {{0, "(a) Right"}, {13, "(f) Level"}, {23, "[*]Par  [Enter]Save"}, {24, "[/]Hole [Space]Change"}}},
                Step{{{"{Esc}", "Escape"}}, {{23, " Exit OK? (Y/N)"}}},
                Step{{{"n", "n"}}, {}},
            },
            "Escape y",
            false},
        Scene{"editor_saves",
              "vendrall",
              {},
              {{"taken.dat", plain_course(1)}},
              Pictures::THERE,
              {
                  Step{{}, {{24, "[ Hole 1/ 1 (Par4) ]"}}},
                  Step{then(HOLE_KEYS, {{"{Enter}", "Enter"}}), {{23, "filename:"}}, "filename:"},
                  Step{{{"no/such.dat", "-l no/such.dat"}, {"{Enter}", "Enter"}}, {{23, "Save failed.Hit any key"}}},
                  Step{{{"x", "x"}, {"{Enter}", "Enter"}}, {{23, "filename:"}}},
                  Step{{{"taken.dat", "-l taken.dat"}, {"{Enter}", "Enter"}}, {{23, "taken.dat Overwrite OK?(Y/N)"}}},
                  Step{{{"y", "y"}}, {{23, "Saved.Hit any key"}}},
                  Step{{{"x", "x"}, {"n", "n"}}, {{23, " New file OK? (Y/N)"}, {24, "taken.dat"}}},
                  Step{{{"n", "n"}}, {}},
              },
              "Escape y",
              false},
        Scene{
            "utility_connects",
            "courseutil",
            {},
            {{"TOUR.DAT", plain_course(2)}, {"a.dat", plain_course(1)}},
            Pictures::THERE,
            {
                Step{{},
                     {{0, "=== TARVELL   COURSE FILE utility ==="},
                      {3, "File list (page: 1/ 1)"},
                      {-1, "TOUR.DAT    ( 2Holes)"},
                      {-1, "a.dat       ( 1Holes)"},
                      {13, "===>"},
                      {22, "[A] Add      [E] Divide"},
                      {24, "[D] Drop     [C] Connect"},
                      {24, "SPACE     Change view"}}},
                // A click, reported at cell (11, 8) counted from 1, is on the
                // 8 x 8 cell it shows: pixel (84, 60), the second file's line.
                Step{{{"{click:84,60}", "-H 1b 5b 3c 30 3b 31 31 3b 38 4d 1b 5b 3c 30 3b 31 31 3b 38 6d"}}, {{7, ">"}}},
                Step{{{"a", "a"}, {"{Up}", "Up"}, {"a", "a"}}, {{3, " 2 Files (page: 1/ 1)"}, {-1, " 2:"}}},
                Step{{{"c", "c"}}, {{0, "[Connect] filename :"}}},
                Step{{{"joined.dat", "-l joined.dat"}, {"{Enter}", "Enter"}},
                     {{-1, "TOUR.DAT ... Connected"}, {-1, "a.dat ... Connected"}}},
            },
            "x",
            true},
        Scene{"editor_without_pictures",
              "vendrall",
              {},
              {},
              Pictures::MISSING,
              {Step{{}, {{0, "error: vendrall.cg2"}}}},
              "x",
              true},
    };
    return all;
}

// The cell of a captured row, a blank past its end.
char32_t cell(const std::vector<std::u32string>& pane, int row, int column)
{
    if (row >= static_cast<int>(pane.size()) || column >= static_cast<int>(pane[static_cast<std::size_t>(row)].size()))
        return U' ';
    return pane[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

// Whether every row of the screen that has words is a row of the pane.
bool all_rows_shown(const std::string& capture, const std::vector<std::string>& screen)
{
    std::vector<std::string> shown;
    for (const std::u32string& row : testing::utf8_lines(capture))
        shown.push_back(words_of(row));
    for (const std::string& row : screen)
        if (!row.empty() && std::find(shown.begin(), shown.end(), row) == shown.end())
            return false;
    return true;
}

class TerminalPane : public ::testing::Test {
protected:
    void SetUp() override
    {
        TARVELL_SKIP_OR_FAIL_WITHOUT(run_shell("tmux -V"), "tmux");
        TARVELL_SKIP_OR_FAIL_WITHOUT(fs::exists(BUILD_ROOT + "/bin/vendrall") &&
                                         fs::exists(BUILD_ROOT + "/bin/courseutil") &&
                                         fs::exists(BUILD_ROOT + "/data/vendrall.cg2"),
                                     "the built vendrall, courseutil and vendrall.cg2");
        tmux_server_.socket = "tarvell-text-view-test-" + std::to_string(::getpid());
    }

    void TearDown() override { tmux_server_.kill(); }

    std::string tmux() const { return tmux_server_.command(); }

    // A folder with the scene's files, and the program to run there: a
    // copy of the editor of its own where its pictures are to be missing.
    static std::string prepare(const Scene& scene, const std::string& folder)
    {
        fs::create_directories(folder);
        for (const auto& [name, bytes] : scene.files)
            testing::ScratchDirectory::write_file(folder + "/" + name, bytes);
        std::string built = BUILD_ROOT + "/bin/" + scene.program;
        if (scene.pictures == Pictures::THERE) {
            fs::copy_file(BUILD_ROOT + "/data/vendrall.cg2", folder + "/vendrall.cg2");
            return built;
        }
        fs::create_directories(folder + "/lone");
        fs::copy_file(built, folder + "/lone/" + scene.program);
        return fs::absolute(folder + "/lone/" + scene.program).string();
    }

    // The screen text after each step, from the headless host.
    static std::vector<std::vector<std::string>> headless_texts(const Scene& scene)
    {
        const std::string program = prepare(scene, "headless");
        std::string script;
        for (std::size_t i = 0; i < scene.steps.size(); ++i) {
            for (const TypedKey& key : scene.steps[i].keys)
                script += key.script;
            script += "{text:step" + std::to_string(i) + ".txt}";
        }
        testing::ProcessRequest request;
        request.program = program;
        request.arguments = scene.arguments;
        request.working_directory = fs::absolute("headless").string();
        request.environment = {{"TARVELL_DISPLAY", "headless"}, {"TARVELL_KEYS", script}};
        const testing::ProcessResult result = testing::run_process(request);
        EXPECT_FALSE(result.timed_out);
        std::vector<std::vector<std::string>> texts;
        for (std::size_t i = 0; i < scene.steps.size(); ++i) {
            const auto bytes = testing::ScratchDirectory::read_file("headless/step" + std::to_string(i) + ".txt");
            texts.push_back(lines_of(std::string(bytes.begin(), bytes.end())));
            EXPECT_EQ(texts.back().size(), 25u) << "step " << i;
        }
        return texts;
    }

    // Runs the program in a pane of that size; afterwards the shell notes
    // its exit status and the terminal's settings.
    bool start(const Scene& scene, const PaneSize& size)
    {
        const std::string program = prepare(scene, "pane");
        std::string command = "env TERM=xterm-256color TARVELL_DISPLAY=terminal " + shell_quoted(program);
        for (const std::string& argument : scene.arguments)
            command += " " + shell_quoted(argument);
        const std::string script = command + "; echo $? > status.txt; stty -a > stty.txt; exec sleep 120";
        return run_shell(tmux() + " new-session -d -s pane -x " + std::to_string(size.columns) + " -y " +
                         std::to_string(size.rows) + " -c " + shell_quoted(fs::absolute("pane").string()) + " " +
                         shell_quoted("sh -c " + shell_quoted(script)));
    }

    std::string capture(bool with_attributes = false) { return tmux_server_.capture("pane", with_attributes); }

    std::string pane_format(const char* format)
    {
        std::string text;
        run_shell(tmux() + " display-message -p -t pane " + shell_quoted(format), &text);
        return text.substr(0, text.find('\n'));
    }

    void send(const char* keys) { tmux_server_.send("pane", keys); }

    // What the pane shows once it has stayed the same for a while and
    // satisfies done.
    std::string settled_capture(const std::function<bool(const std::string&)>& done, int limit_ms = 15000)
    {
        return tmux_server_.settled_capture("pane", done, limit_ms);
    }

    std::string status()
    {
        for (int waited_ms = 0; waited_ms < 10000 && !fs::exists("pane/stty.txt"); waited_ms += 50)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::string text;
        run_shell("cat pane/status.txt", &text);
        return text;
    }

    // The terminal is the shell's again: the main screen, the cursor
    // shown, line wrap on, the keypad numeric, line input with echo.
    void expect_terminal_restored()
    {
        EXPECT_EQ(pane_format("#{alternate_on} #{cursor_flag} #{wrap_flag} #{keypad_flag}"), "0 1 1 0");
        std::string stty;
        ASSERT_TRUE(run_shell("cat pane/stty.txt", &stty));
        for (const char* setting : {" icanon", " echo ", " icrnl"})
            EXPECT_NE(stty.find(setting), std::string::npos) << setting << " in " << stty;
    }

    testing::TmuxServer tmux_server_;
    testing::ScratchDirectory scratch_;
};

using TextViewCase = std::tuple<std::size_t, PaneSize>;

class TextViewPane : public TerminalPane, public ::testing::WithParamInterface<TextViewCase> {};

// Every row of the screen that has words is a row of the pane, in order and
// word for word, no more than folded rows above its own (none where the
// pane has 25 rows to spare); the table's words stand on their rows.
void expect_words_shown(const std::vector<std::u32string>& pane, int shown_rows, const std::vector<std::string>& screen,
                        const Step& step, const std::string& where)
{
    const int folded = std::max(0, 25 - shown_rows);
    std::vector<int> pane_row_of(25, -1);
    int next = 0;
    for (int row = 0; row < 25; ++row) {
        if (screen[static_cast<std::size_t>(row)].empty())
            continue;
        while (next < shown_rows && next < static_cast<int>(pane.size()) &&
               words_of(pane[static_cast<std::size_t>(next)]) != screen[static_cast<std::size_t>(row)])
            ++next;
        ASSERT_LT(next, std::min(shown_rows, static_cast<int>(pane.size())))
            << where << ": screen row " << row << " \"" << screen[static_cast<std::size_t>(row)] << "\" not shown";
        EXPECT_GE(next, row - folded) << where << ": row " << row;
        EXPECT_LE(next, row) << where << ": row " << row;
        pane_row_of[static_cast<std::size_t>(row)] = next++;
    }
    for (const Word& word : step.words) {
        bool found = false;
        for (int row = 0; row < 25; ++row) {
            if (word.row >= 0 && row != word.row)
                continue;
            found = found || screen[static_cast<std::size_t>(row)].find(word.text) != std::string::npos;
        }
        EXPECT_TRUE(found) << where << ": \"" << word.text << "\" on row " << word.row;
    }
}

TEST_P(TextViewPane, EveryWordIsTextOnItsRow)
{
    const Scene& scene = scenes()[std::get<0>(GetParam())];
    const PaneSize size = std::get<1>(GetParam());
    const std::vector<std::vector<std::string>> texts = headless_texts(scene);
    ASSERT_EQ(texts.size(), scene.steps.size());
    ASSERT_TRUE(start(scene, size));

    for (std::size_t i = 0; i < scene.steps.size(); ++i) {
        const Step& step = scene.steps[i];
        for (const TypedKey& key : step.keys)
            send(key.tmux);
        const bool last = i + 1 == scene.steps.size();
        const bool ended = last && scene.ends_with_words;
        const std::vector<std::string>& screen = texts[i];
        const std::string shown = settled_capture([&](const std::string& now) {
            return all_rows_shown(now, screen) && (!ended || now.find("ended: press a key") != std::string::npos);
        });
        const std::string where = std::string(scene.name) + " step " + std::to_string(i);
        const std::vector<std::u32string> pane = testing::utf8_lines(shown);
        // The host's own line takes the last row of a program that ended.
        const int shown_rows = std::min(25, size.rows - (ended ? 1 : 0));
        expect_words_shown(pane, shown_rows, screen, step, where);
        if (step.before_cursor != nullptr) {
            EXPECT_NE(capture(true).find(std::string(step.before_cursor) + "\x1b[7m"), std::string::npos)
                << where << ": the cursor's block after " << step.before_cursor;
        }
        if (ended) {
            ASSERT_GE(static_cast<int>(pane.size()), size.rows) << shown;
            EXPECT_EQ(words_of(pane[static_cast<std::size_t>(size.rows - 1)]),
                      std::string(scene.program) + " ended: press a key");
        }
        if (i == 0 && std::string(scene.program) == "vendrall" && scene.pictures == Pictures::THERE) {
            // The grid's 60 x 20 cells, every one a braille cell of its pictures.
            int braille = 0;
            for (int row = 0; row < 20; ++row)
                for (int column = 0; column < 60; ++column)
                    braille += is_braille(cell(pane, row, column)) ? 1 : 0;
            EXPECT_EQ(braille, 60 * 20) << shown;
        }
        if (i == 0 && !ended) {
            // Below the view, on a free row, the size that shows every pixel.
            const std::string note =
                "Text view: a terminal of 320 x 50 shows every pixel (this one: " + std::to_string(size.columns) +
                " x " + std::to_string(size.rows) + ")";
            if (size.rows > 25) {
                EXPECT_EQ(words_of(pane[25]), note) << shown;
            } else {
                EXPECT_EQ(shown.find("shows every pixel"), std::string::npos) << shown;
            }
        }
    }
    send(scene.ending_keys);
    EXPECT_EQ(status(), scene.ends_with_words ? "1\n" : "0\n");
    expect_terminal_restored();
}

std::string case_name(const ::testing::TestParamInfo<TextViewCase>& test)
{
    const PaneSize size = std::get<1>(test.param);
    return std::string(scenes()[std::get<0>(test.param)].name) + "_" + std::to_string(size.columns) + "x" +
           std::to_string(size.rows);
}

INSTANTIATE_TEST_SUITE_P(Scenes, TextViewPane,
                         ::testing::Combine(::testing::Range<std::size_t>(0, 4),
                                            ::testing::Values(PaneSize{80, 24}, PaneSize{100, 40}, PaneSize{160, 50})),
                         case_name);

// Stopped by kill -STOP, the editor cannot give the terminal back; the
// shell's stty sane puts it in line mode with echo, and something writes
// over the screen. Continued, the editor takes the terminal again: each
// key reaches it at once, unechoed, and the whole screen is drawn anew.
TEST_F(TerminalPane, StoppedFromOutsideAndContinued)
{
    const Scene& scene = scenes()[0];
    ASSERT_TRUE(start(scene, PaneSize{80, 24}));
    settled_capture([](const std::string& now) { return now.find("[ Hole 1/ 2 (Par4) ]") != std::string::npos; });
    const std::string pid = pane_format("#{pane_pid}");
    std::string editor;
    ASSERT_TRUE(run_shell("pgrep -P " + pid + " -x vendrall", &editor));
    editor = editor.substr(0, editor.find('\n'));
    const std::string tty = pane_format("#{pane_tty}");

    ASSERT_TRUE(run_shell("kill -STOP " + editor));
    ASSERT_TRUE(run_shell("stty sane < " + shell_quoted(tty)));
    ASSERT_TRUE(run_shell("printf '\\033[2J\\033[Hthe shell was here' > " + shell_quoted(tty)));
    ASSERT_TRUE(run_shell("kill -CONT " + editor));
    send("'*'");
    const std::string shown = settled_capture([](const std::string& now) {
        return now.find("Par:") != std::string::npos && now.find("(a) Tee") != std::string::npos;
    });
    EXPECT_NE(shown.find("Par:"), std::string::npos) << "the key came without Enter: " << shown;
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '*'), 1)
        << "and was not echoed (the one of \"[*]Par\"): " << shown;
    EXPECT_EQ(shown.find("the shell was here"), std::string::npos) << "the screen drawn anew: " << shown;
    EXPECT_NE(shown.find("[ Hole 1/ 2 (Par4) ]"), std::string::npos) << shown;
    send("4");
    send("Enter");
    send("Escape");
    send("y");
    EXPECT_EQ(status(), "0\n");
    expect_terminal_restored();
}

} // namespace
} // namespace tarvell

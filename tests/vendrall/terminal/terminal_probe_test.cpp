// What the terminal host asks a terminal, and what it makes of the answers:
// vendrall runs on a pseudo-terminal whose other side plays a terminal of
// a given kind, answering the queries it knows as that terminal would,
// until the editor's first screen is shown; then the editor is ended with
// SIGTERM and everything it wrote is looked at.

#include "platform/testing/scratch_directory.hpp"
#include "platform/testing/skip_or_fail.hpp"
#include "platform/terminal/terminal_reply_parser.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvell {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string BUILD_ROOT = TARVELL_BUILD_ROOT;

constexpr std::string_view KEYBOARD_QUERY = "\x1b[?u";
constexpr std::string_view ATTRIBUTES_QUERY = "\x1b[c";
constexpr std::string_view GRAPHICS_QUERY = "\x1b_Gi=31,";
constexpr std::string_view TITLE_PUSH = "\x1b[22;0t";
constexpr std::string_view TITLE_POP = "\x1b[23;0t";
constexpr std::string_view KITTY_KEYBOARD_PUSH = "\x1b[>15u";

enum class Shown : std::uint8_t { BRAILLE, SIXEL, KITTY, NOTHING };

// The kind of terminal the test plays: which of the host's questions it
// answers, and how.
struct PlayedTerminal {
    bool kitty_keyboard;
    bool kitty_graphics;
    bool sixel;
};

struct ProbeCase {
    const char* name;
    PlayedTerminal terminal;
    const char* graphics;    // TARVELL_TERMINAL_GRAPHICS, nullptr for unset
    const char* multiplexer; // "TMUX" or "STY" set, or nullptr for neither
    bool asks_keyboard;      // the first round: keyboard query and attributes
    bool asks_graphics;      // the second round: the kitty graphics query
    Shown shown;
    bool kitty_keyboard_used;
};

void PrintTo(const ProbeCase& c, std::ostream* out)
{
    *out << c.name;
}

std::size_t count_of(const std::string& text, std::string_view part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

Shown shown_in(const std::string& text)
{
    if (text.find("\x1b_Ga=") != std::string::npos)
        return Shown::KITTY;
    if (text.find("\x1bP0;1;0q") != std::string::npos)
        return Shown::SIXEL;
    for (const char lead : {'\xa0', '\xa1', '\xa2', '\xa3'})
        if (text.find(std::string("\xe2") + lead) != std::string::npos)
            return Shown::BRAILLE;
    return Shown::NOTHING;
}

const char* shown_name(Shown shown)
{
    constexpr std::array<const char*, 4> NAMES = {"braille", "sixel", "kitty", "nothing"};
    return NAMES[static_cast<std::size_t>(shown)];
}

// Everything the editor wrote, and its exit status.
struct EditorRun {
    std::string written;
    int status = -1;
};

class TerminalProbe : public ::testing::TestWithParam<ProbeCase> {
protected:
    void SetUp() override
    {
        vendrall_ = BUILD_ROOT + "/bin/vendrall";
        const std::string pictures = BUILD_ROOT + "/data/vendrall.cg2";
        TARVELL_SKIP_OR_FAIL_WITHOUT(fs::exists(vendrall_) && fs::exists(pictures),
                                     "the built vendrall and vendrall.cg2");
        fs::copy_file(pictures, "vendrall.cg2");
    }

    // The answers of the played terminal to what it was asked in text
    // from scanned on; scanned moves past every question answered.
    static std::string answers(const std::string& text, std::size_t& scanned, const PlayedTerminal& terminal)
    {
        std::string out;
        for (;;) {
            std::size_t first = std::string::npos;
            std::string_view query;
            for (const std::string_view candidate : {KEYBOARD_QUERY, ATTRIBUTES_QUERY, GRAPHICS_QUERY}) {
                const std::size_t at = text.find(candidate, scanned);
                if (at < first) {
                    first = at;
                    query = candidate;
                }
            }
            if (first == std::string::npos) {
                // A question cut off at the end is looked at again.
                scanned = std::max(scanned, text.size() > 8 ? text.size() - 8 : 0);
                return out;
            }
            scanned = first + query.size();
            if (query == KEYBOARD_QUERY && terminal.kitty_keyboard)
                out += "\x1b[?0u";
            else if (query == GRAPHICS_QUERY && terminal.kitty_graphics)
                out += "\x1b_Gi=31;OK\x1b\\";
            else if (query == ATTRIBUTES_QUERY)
                out += terminal.sixel ? "\x1b[?62;4;22c" : "\x1b[?62;22c";
        }
    }

    EditorRun run(const ProbeCase& c)
    {
        EditorRun result;
        winsize size{};
        size.ws_col = 330;
        size.ws_row = 55;
        int master = -1;
        const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
        if (pid < 0)
            return result;
        if (pid == 0) {
            ::setenv("TERM", "xterm-256color", 1);
            ::setenv("TARVELL_DISPLAY", "terminal", 1);
            for (const char* name : {"TARVELL_TERMINAL_GRAPHICS", "TMUX", "STY"})
                ::unsetenv(name);
            if (c.graphics != nullptr)
                ::setenv("TARVELL_TERMINAL_GRAPHICS", c.graphics, 1);
            if (c.multiplexer != nullptr)
                ::setenv(c.multiplexer, "/tmp/multiplexer-socket,1,0", 1);
            ::execl(vendrall_.c_str(), vendrall_.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        std::size_t scanned = 0;
        bool terminated = false;
        const auto give_up = Clock::now() + std::chrono::seconds(10);
        for (;;) {
            pollfd fd{master, POLLIN, 0};
            if (::poll(&fd, 1, 50) > 0) {
                char buffer[4096];
                const ssize_t got = ::read(master, buffer, sizeof buffer);
                if (got <= 0 && errno != EINTR && errno != EAGAIN)
                    break; // the editor has gone and closed its side
                if (got > 0)
                    result.written.append(buffer, static_cast<std::size_t>(got));
            }
            const std::string reply = answers(result.written, scanned, c.terminal);
            if (!reply.empty() && ::write(master, reply.data(), reply.size()) < 0)
                break;
            if (!terminated && (shown_in(result.written) != Shown::NOTHING || Clock::now() > give_up)) {
                ::kill(pid, SIGTERM);
                terminated = true;
            }
        }
        ::close(master);
        int status = 0;
        ::waitpid(pid, &status, 0);
        result.status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
        return result;
    }

    std::string vendrall_;
    testing::ScratchDirectory scratch_;
};

TEST_P(TerminalProbe, AsksWhatTheChoiceNeedsAndShowsWhatTheAnswersAllow)
{
    const ProbeCase& c = GetParam();
    const EditorRun result = run(c);
    EXPECT_EQ(result.status, 128 + SIGTERM);
    const std::string& written = result.written;
    EXPECT_EQ(written.find(KEYBOARD_ROUND_QUERIES) != std::string::npos, c.asks_keyboard);
    if (!c.asks_keyboard) {
        EXPECT_EQ(written.find(ATTRIBUTES_QUERY), std::string::npos);
        EXPECT_EQ(written.find(KEYBOARD_QUERY), std::string::npos);
    }
    EXPECT_EQ(written.find(GRAPHICS_QUERY) != std::string::npos, c.asks_graphics);
    EXPECT_EQ(written.find(KITTY_KEYBOARD_PUSH) != std::string::npos, c.kitty_keyboard_used);
    EXPECT_STREQ(shown_name(shown_in(written)), shown_name(c.shown));
    // The title is saved once before anything else and given back once at
    // the very end.
    EXPECT_EQ(written.rfind(TITLE_PUSH, 0), 0u);
    EXPECT_EQ(count_of(written, TITLE_PUSH), 1u);
    EXPECT_EQ(count_of(written, TITLE_POP), 1u);
    EXPECT_EQ(written.size() - written.rfind(TITLE_POP), TITLE_POP.size());
}

constexpr PlayedTerminal KITTY_LIKE{true, true, false};
constexpr PlayedTerminal KEYBOARD_ONLY{true, false, false};
constexpr PlayedTerminal SIXEL_ONLY{false, false, true};
constexpr PlayedTerminal PLAIN{false, false, false};

INSTANTIATE_TEST_SUITE_P(
    Terminals, TerminalProbe,
    ::testing::Values(ProbeCase{"kitty_like", KITTY_LIKE, nullptr, nullptr, true, true, Shown::KITTY, true},
                      ProbeCase{"kitty_like_auto", KITTY_LIKE, "auto", nullptr, true, true, Shown::KITTY, true},
                      ProbeCase{"keyboard_only", KEYBOARD_ONLY, nullptr, nullptr, true, true, Shown::BRAILLE, true},
                      // No sign that it reads APC strings: the graphics query is not sent.
                      ProbeCase{"sixel_only", SIXEL_ONLY, nullptr, nullptr, true, false, Shown::SIXEL, false},
                      ProbeCase{"plain", PLAIN, nullptr, nullptr, true, false, Shown::BRAILLE, false},
                      // tmux or screen would take the graphics query as a title, whatever
                      // they answer to the rest.
                      ProbeCase{"kitty_like_in_tmux", KITTY_LIKE, nullptr, "TMUX", true, false, Shown::BRAILLE, true},
                      ProbeCase{"kitty_like_in_screen", KITTY_LIKE, nullptr, "STY", true, false, Shown::BRAILLE, true},
                      // A forced way needs no answer: nothing is asked.
                      ProbeCase{"braille_forced", KITTY_LIKE, "braille", nullptr, false, false, Shown::BRAILLE, false},
                      ProbeCase{"sixel_forced", PLAIN, "sixel", nullptr, false, false, Shown::SIXEL, false},
                      ProbeCase{"kitty_forced", PLAIN, "kitty", nullptr, false, false, Shown::KITTY, false}),
    [](const ::testing::TestParamInfo<ProbeCase>& test) { return std::string(test.param.name); });

} // namespace
} // namespace tarvell

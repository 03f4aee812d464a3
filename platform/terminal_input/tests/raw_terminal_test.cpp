/*
 * Checks that a raw terminal puts a terminal into single-key mode and gives its line settings back
 * on leaving, at the object's end, on a signal that ends or stops the program and on a normal
 * exit. The fixture tests run on a pseudo-terminal and compare its settings and the bytes written
 * to it. Where the program must end, stop or change its signal handling, a forked child enters on
 * the shared slave side and the parent waits, then looks at the terminal. The child answers
 * through its exit status, as its own expectations would not reach the parent. Reading
 * pty.written() also empties it, so the order of those reads matters.
 */
#include "platform/terminal_input/raw_terminal.hpp"

#include "platform/testing/pseudo_terminal.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace tarvell {
namespace {

constexpr const char* ENTER_SEQUENCE = "\x1b[?1049h";
constexpr const char* LEAVE_SEQUENCE = "\x1b[?1049l";

// Exit statuses of the forked children when something went wrong there.
constexpr int NOT_ENTERED_STATUS = 10;
// Reached only when raise() returns, that is, when the signal did not end the child; the parent
// prints it on failure.
constexpr int SIGNAL_DID_NOT_END_STATUS = 11;

// A raw terminal tried on a pseudo-terminal standing in for the user's
// terminal; what it writes there is read back with pty.written().
class PseudoTerminal : public ::testing::Test {
protected:
    // Line mode has to be on at the start, or the later checks that ICANON is off would hold
    // without enter() doing anything.
    void SetUp() override
    {
        ASSERT_TRUE(pty.opened());
        ASSERT_TRUE(pty.cooked().c_lflag & ICANON);
    }
    bool enter(RawTerminal& terminal) const
    {
        // The slave side is both the input whose settings change and the output for the sequences,
        // so one pseudo-terminal shows both effects.
        return terminal.enter(pty.slave(), TerminalModes{.output_fd = pty.slave(),
                                                         .enter_sequence = ENTER_SEQUENCE,
                                                         .leave_sequence = LEAVE_SEQUENCE,
                                                         .discard_input_on_leave = true});
    }
    void expect_cooked() const
    {
        const termios now = pty.settings();
        EXPECT_EQ(now.c_lflag, pty.cooked().c_lflag);
        EXPECT_EQ(now.c_iflag, pty.cooked().c_iflag);
        EXPECT_EQ(now.c_cflag, pty.cooked().c_cflag);
    }

    // Inside tarvell, testing:: means tarvell::testing; GoogleTest needs the leading colons,
    // ::testing::, to be found.
    testing::PseudoTerminal pty;
};

// raw_settings() turns one termios into another, so no terminal is needed. The flags that must go
// start set and ISIG starts off, so a flag merely left alone is noticed; IUTF8 and CREAD start set
// to show that they survive.
TEST(RawTerminalSettings, SingleKeysWithSignalsAndEightBits)
{
    termios cooked{};
    cooked.c_lflag = ICANON | ECHO | ECHONL | IEXTEN; // ISIG off too
    cooked.c_iflag = ICRNL | INLCR | IGNCR | IXON | ISTRIP | BRKINT | IUTF8;
    cooked.c_cflag = CS7 | CREAD;
    cooked.c_cc[VMIN] = 0;
    cooked.c_cc[VTIME] = 5;
    const termios raw = RawTerminal::raw_settings(cooked);
    EXPECT_EQ(raw.c_lflag, static_cast<tcflag_t>(ISIG));  // Ctrl-C and Ctrl-Z still signal
    EXPECT_EQ(raw.c_iflag, static_cast<tcflag_t>(IUTF8)); // CR stays CR, Ctrl-S is a key
    // The character size is a field of several bits, so it is compared under its mask and not
    // tested as a flag.
    EXPECT_EQ(raw.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_TRUE(raw.c_cflag & CREAD);
    // With VMIN 1 and VTIME 0 a read waits for one byte however long it takes; the 0 and 5 given
    // above would let it return empty after half a second.
    EXPECT_EQ(raw.c_cc[VMIN], 1);
    EXPECT_EQ(raw.c_cc[VTIME], 0);
}

TEST_F(PseudoTerminal, EnterTakesTheTerminalAndLeaveGivesItBack)
{
    RawTerminal terminal;
    ASSERT_TRUE(enter(terminal));
    EXPECT_TRUE(terminal.active());
    EXPECT_FALSE(pty.settings().c_lflag & ICANON);
    EXPECT_FALSE(pty.settings().c_lflag & ECHO);
    EXPECT_EQ(pty.written(), ENTER_SEQUENCE);

    terminal.leave();
    EXPECT_FALSE(terminal.active());
    expect_cooked();
    // The enter sequence was taken by the read above, so only what leave() wrote is here.
    EXPECT_EQ(pty.written(), LEAVE_SEQUENCE);
    terminal.leave(); // a second time changes nothing
    EXPECT_EQ(pty.written(), "");
}

TEST_F(PseudoTerminal, TerminalGivenBackWhenTheObjectGoes)
{
    {
        RawTerminal terminal;
        ASSERT_TRUE(terminal.enter(pty.slave()));
        EXPECT_FALSE(pty.settings().c_lflag & ICANON);
    }
    expect_cooked();
    EXPECT_EQ(pty.written(), ""); // no sequences were given
}

TEST_F(PseudoTerminal, ReplacedSequencesAreTheOnesWrittenOnLeaving)
{
    RawTerminal terminal;
    ASSERT_TRUE(enter(terminal));
    // Empties the enter sequence, so that the next read shows whether set_sequences() wrote
    // anything itself.
    pty.written();
    // The terminal is already entered, so the new enter sequence is not written now; the new leave
    // sequence takes the place of LEAVE_SEQUENCE.
    terminal.set_sequences("\x1b[>15u", "\x1b[<u");
    EXPECT_EQ(pty.written(), "");
    terminal.leave();
    EXPECT_EQ(pty.written(), "\x1b[<u");
}

TEST_F(PseudoTerminal, OnlyOneTerminalAtATime)
{
    RawTerminal first;
    ASSERT_TRUE(first.enter(pty.slave()));
    // A separate object on the same terminal is refused while the first is active, and can enter
    // once the first has left.
    RawTerminal second;
    std::string error;
    EXPECT_FALSE(second.enter(pty.slave(), {}, &error));
    EXPECT_EQ(error, "the terminal is already in use by this program");
    first.leave();
    EXPECT_TRUE(second.enter(pty.slave()));
}

TEST(RawTerminal, PipeIsNoTerminal)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    RawTerminal terminal;
    std::string error;
    EXPECT_FALSE(terminal.enter(fds[0], {}, &error));
    EXPECT_FALSE(terminal.active());
    EXPECT_EQ(error, "the input is not a terminal");
    ::close(fds[0]);
    ::close(fds[1]);
}

class TerminalSignals : public PseudoTerminal, public ::testing::WithParamInterface<int> {};

// The child never calls leave(), so the terminal must be given back while the signal is handled.
// The signal must then still end the child, so that the parent sees the same number a program
// without a raw terminal would show.
TEST_P(TerminalSignals, TerminalGivenBackWhenASignalEndsTheProgram)
{
    const int signal_number = GetParam();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Several of these signals, SIGQUIT and SIGSEGV among them, dump core by default; a limit
        // of zero keeps core files from being left behind.
        const rlimit no_core{0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
        RawTerminal terminal;
        if (!enter(terminal))
            ::_exit(NOT_ENTERED_STATUS);
        ::raise(signal_number);
        ::_exit(SIGNAL_DID_NOT_END_STATUS);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signal_number);
    expect_cooked();
    EXPECT_EQ(pty.written(), std::string(ENTER_SEQUENCE) + LEAVE_SEQUENCE);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalSignals,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
                                           SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
                                           SIGSYS));

// The type a handler may set while the main code reads it. Each forked child has its own copy,
// which starts at 0.
volatile std::sig_atomic_t own_handler_ran = 0;
void own_handler(int)
{
    own_handler_ran = 1;
}

// The signals no user types are taken only while they would end the
// program: one ignored stays ignored and one handled stays with its
// handler, even where the host asks to end the program on ignored ones.
class SignalInOtherUse : public PseudoTerminal, public ::testing::WithParamInterface<int> {};

TEST_P(SignalInOtherUse, IsLeftAsItWas)
{
    const int signal_number = GetParam();
    for (const bool ignored : {true, false}) {
        SCOPED_TRACE(ignored ? "ignored" : "handled");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::signal(signal_number, ignored ? SIG_IGN : own_handler);
            RawTerminal terminal;
            TerminalModes modes;
            // Asks for ignored signals to be overridden, to show that the request does not reach
            // the signals listed for this test.
            modes.override_ignored_signals = true;
            if (!terminal.enter(pty.slave(), modes))
                ::_exit(NOT_ENTERED_STATUS);
            ::raise(signal_number);
            // raise() returns only after the handler has run, so the flag can be read at once. For
            // an ignored signal, getting here at all shows that it did not end the child.
            const bool as_it_was = ignored ? own_handler_ran == 0 : own_handler_ran == 1;
            terminal.leave();
            ::_exit(as_it_was ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        expect_cooked();
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalInOtherUse,
                         ::testing::Values(SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
                                           SIGSYS));

// A signal ignored when the program started, with or without the host
// asking that it end the program all the same.
class IgnoredSignal : public PseudoTerminal, public ::testing::WithParamInterface<bool> {};

TEST_P(IgnoredSignal, StaysIgnoredUnlessOverridden)
{
    const bool override_ignored = GetParam();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGINT, SIG_IGN);
        RawTerminal terminal;
        TerminalModes modes;
        modes.override_ignored_signals = override_ignored;
        if (!terminal.enter(pty.slave(), modes))
            ::_exit(NOT_ENTERED_STATUS);
        ::raise(SIGINT);
        termios now{};
        ::tcgetattr(pty.slave(), &now);
        // An ignored SIGINT must not give the terminal back either: the program goes on and still
        // needs single keys.
        const bool still_single_keys = (now.c_lflag & ICANON) == 0;
        terminal.leave();
        ::_exit(still_single_keys ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // When overridden, SIGINT ends the child at raise(), so its exit status is never reached.
    if (override_ignored) {
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGINT);
    } else {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    expect_cooked();
}

INSTANTIATE_TEST_SUITE_P(Overridden, IgnoredSignal, ::testing::Bool());

TEST_F(PseudoTerminal, TerminalGivenBackWhenTheProgramExits)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        static RawTerminal terminal; // not destroyed before the exit hooks
        if (!enter(terminal))
            ::_exit(NOT_ENTERED_STATUS);
        // std::exit() runs the exit hooks and the destructors of static objects, which _exit()
        // would skip. Status 3 must come through unchanged.
        std::exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    expect_cooked();
    EXPECT_EQ(pty.written(), std::string(ENTER_SEQUENCE) + LEAVE_SEQUENCE);
}

TEST_F(PseudoTerminal, StopGivesTheTerminalBackAndGoingOnTakesItAgain)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A group of its own, so that the stop is not dropped as it is for
        // a group no shell looks after.
        ::setpgid(0, 0);
        RawTerminal terminal;
        if (!enter(terminal))
            ::_exit(NOT_ENTERED_STATUS);
        ::raise(SIGTSTP);
        termios now{};
        ::tcgetattr(pty.slave(), &now);
        const bool raw_again = (now.c_lflag & ICANON) == 0;
        // The first call reports the resume and clears it, so the second must answer false; a host
        // then draws anew once for each resume.
        const bool told = RawTerminal::take_resumed() && !RawTerminal::take_resumed();
        terminal.leave();
        ::_exit(raw_again && told ? 0 : 1);
    }
    int status = 0;
    // WUNTRACED makes the wait return for a stopped child; without it the parent would wait for an
    // end that cannot come before its own SIGCONT.
    ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status));
    expect_cooked();
    EXPECT_EQ(pty.written(), std::string(ENTER_SEQUENCE) + LEAVE_SEQUENCE);

    ASSERT_EQ(::kill(child, SIGCONT), 0);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    expect_cooked();
    // The read at the stop emptied the first pair, so this one is the entering after SIGCONT and
    // the final leave.
    EXPECT_EQ(pty.written(), std::string(ENTER_SEQUENCE) + LEAVE_SEQUENCE);
}

// Stopped where it cannot see it (SIGSTOP), the program finds the
// terminal put back into line mode when it goes on, as a shell does when a
// job stops: SIGCONT takes it again, and the host is told to draw anew.
TEST_F(PseudoTerminal, GoingOnAfterAStopFromOutsideTakesTheTerminalAgain)
{
    // Read before the fork, while the terminal is still in line mode, since the parent has to put
    // these settings back by itself during the stop.
    termios cooked{};
    ASSERT_EQ(::tcgetattr(pty.slave(), &cooked), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RawTerminal terminal;
        if (!enter(terminal))
            ::_exit(NOT_ENTERED_STATUS);
        ::raise(SIGSTOP);
        termios now{};
        ::tcgetattr(pty.slave(), &now);
        const bool raw_again = (now.c_lflag & (ICANON | ECHO)) == 0;
        const bool told = RawTerminal::take_resumed() && !RawTerminal::take_resumed();
        terminal.leave();
        ::_exit(raw_again && told ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status));
    ASSERT_EQ(::tcsetattr(pty.slave(), TCSANOW, &cooked), 0); // the shell's stty sane
    // Shows that the child starts again from line mode, so the single keys it finds can only come
    // from the handling of SIGCONT.
    expect_cooked();
    ASSERT_EQ(::kill(child, SIGCONT), 0);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    expect_cooked();
    // SIGSTOP cannot be caught, so nothing is written at the stop: the two enter sequences follow
    // each other, and the one leave comes at the end.
    EXPECT_EQ(pty.written(), std::string(ENTER_SEQUENCE) + ENTER_SEQUENCE + LEAVE_SEQUENCE);
}

} // namespace
} // namespace tarvell

#include "platform/terminal_input/raw_terminal.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace tarvell {

namespace {

struct EndingSignal {
    int number;
    // Handled only while the signal has its default action: it is not one
    // a user types, and another use of it (an ignored SIGPIPE, whose writes
    // then fail with EPIPE; a profiler's SIGPROF) stays as it was.
    bool only_over_default;
};

constexpr EndingSignal ENDING_SIGNALS[] = {
    {SIGINT, false}, {SIGTERM, false}, {SIGHUP, false},  {SIGQUIT, false},  {SIGSEGV, false}, {SIGBUS, false},
    {SIGFPE, false}, {SIGILL, false},  {SIGABRT, false}, {SIGPIPE, true},   {SIGALRM, true},  {SIGUSR1, true},
    {SIGUSR2, true}, {SIGXCPU, true},  {SIGXFSZ, true},  {SIGVTALRM, true}, {SIGPROF, true},  {SIGSYS, true},
};
constexpr int ENDING_SIGNAL_COUNT = static_cast<int>(sizeof ENDING_SIGNALS / sizeof ENDING_SIGNALS[0]);

struct PreviousAction {
    struct sigaction action {};
    bool replaced = false;
};

// What the signal handlers need, kept where they can reach it without
// locks or allocation; written only while no handler can run with it
// (active is 0) or, for the sequences, by whole zero-ended strings.
struct SavedTerminal {
    volatile std::sig_atomic_t active = 0;
    int input_fd = -1;
    int output_fd = -1;
    bool discard_input = false;
    termios cooked{};
    termios raw{};
    char enter_sequence[RawTerminal::SEQUENCE_CAPACITY_BYTES] = {};
    char leave_sequence[RawTerminal::SEQUENCE_CAPACITY_BYTES] = {};
    PreviousAction previous[ENDING_SIGNAL_COUNT];
    PreviousAction previous_stop;
    PreviousAction previous_continue;
};

SavedTerminal saved;
volatile std::sig_atomic_t resumed = 0;
// Set while on_stop has given the terminal back and stopped the program:
// it takes the terminal again itself when the program goes on.
volatile std::sig_atomic_t stopping = 0;
bool exit_hook_installed = false;

// Only async-signal-safe calls from here on to the handlers' end.
void write_sequence(const char* text)
{
    if (saved.output_fd < 0)
        return;
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = ::write(saved.output_fd, text, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

// Waiting for the output to drain may be cut short by any signal with a
// handler (a resize, say); the settings are then not applied, so it is
// tried again.
bool set_settings(int when, const termios& settings)
{
    for (;;) {
        if (::tcsetattr(saved.input_fd, when, &settings) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

bool take_terminal()
{
    if (!set_settings(TCSADRAIN, saved.raw))
        return false;
    write_sequence(saved.enter_sequence);
    return true;
}

void give_back_terminal()
{
    write_sequence(saved.leave_sequence);
    set_settings(saved.discard_input ? TCSAFLUSH : TCSADRAIN, saved.cooked);
}

void restore_at_exit()
{
    if (saved.active) {
        saved.active = 0;
        give_back_terminal();
    }
}

void set_default_action(int signal_number, struct sigaction* previous)
{
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    ::sigaction(signal_number, &default_action, previous);
}

void on_ending_signal(int signal_number)
{
    const int saved_errno = errno;
    restore_at_exit();
    // Go on as the signal would have without us: the default action, raised
    // again (delivered as soon as this handler returns; a crash signal also
    // comes back by itself).
    set_default_action(signal_number, nullptr);
    ::raise(signal_number);
    errno = saved_errno;
}

void on_stop(int)
{
    const int saved_errno = errno;
    const bool was_active = saved.active != 0;
    if (was_active)
        give_back_terminal();
    struct sigaction ours {};
    set_default_action(SIGTSTP, &ours);
    sigset_t stop_set;
    sigemptyset(&stop_set);
    sigaddset(&stop_set, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &stop_set, nullptr);
    stopping = 1;
    ::raise(SIGTSTP); // stops here until SIGCONT
    stopping = 0;
    ::sigaction(SIGTSTP, &ours, nullptr);
    if (was_active && saved.active) {
        take_terminal();
        resumed = 1;
    }
    errno = saved_errno;
}

// The program goes on after a stop it could not see (SIGSTOP, from kill or
// a debugger), meanwhile the shell may have put the terminal back into
// line mode with echo: single-key mode and the host's modes are applied
// again, once the program has the terminal (a program continued in the
// background would be stopped by setting it, and is continued again when
// it is brought to the foreground).
void on_continue(int)
{
    const int saved_errno = errno;
    if (saved.active && !stopping) {
        const pid_t foreground = ::tcgetpgrp(saved.input_fd);
        if (foreground < 0 || foreground == ::getpgrp()) // no job control, or ours
            take_terminal();
        resumed = 1;
    }
    errno = saved_errno;
}

bool has_default_action(const struct sigaction& action)
{
    return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_DFL;
}

// Installs handler unless the process was told to ignore the signal and
// that is to stay so, or, with only_over_default, unless the signal has
// an action other than its default one.
void install(int signal_number, void (*handler)(int), PreviousAction& previous, bool override_ignored,
             bool only_over_default = false)
{
    previous.replaced = false;
    if (::sigaction(signal_number, nullptr, &previous.action) != 0)
        return;
    if (only_over_default ? !has_default_action(previous.action)
                          : previous.action.sa_handler == SIG_IGN && !override_ignored)
        return;
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    previous.replaced = ::sigaction(signal_number, &action, nullptr) == 0;
}

void uninstall(int signal_number, PreviousAction& previous)
{
    if (previous.replaced)
        ::sigaction(signal_number, &previous.action, nullptr);
    previous.replaced = false;
}

void uninstall_all()
{
    for (int i = 0; i < ENDING_SIGNAL_COUNT; ++i)
        uninstall(ENDING_SIGNALS[i].number, saved.previous[i]);
    uninstall(SIGTSTP, saved.previous_stop);
    uninstall(SIGCONT, saved.previous_continue);
}

// The handlers may read the target meanwhile: it stays an empty string
// until the rest of the bytes are in place.
void copy_sequence(char* target, std::string_view text)
{
    const std::size_t count = std::min(text.size(), RawTerminal::SEQUENCE_CAPACITY_BYTES - 1);
    target[0] = '\0';
    if (count == 0)
        return;
    std::memcpy(target + 1, text.data() + 1, count - 1);
    target[count] = '\0';
    std::atomic_signal_fence(std::memory_order_seq_cst);
    target[0] = text[0];
}

void set_error(std::string* error, std::string text)
{
    if (error != nullptr)
        *error = std::move(text);
}

} // namespace

termios RawTerminal::raw_settings(const termios& cooked)
{
    termios raw = cooked;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    raw.c_lflag |= ISIG;
    // CR stays CR, bytes keep all 8 bits, and Ctrl-S and Ctrl-Q are keys,
    // not flow control.
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

bool RawTerminal::enter(int input_fd, const TerminalModes& modes, std::string* error)
{
    if (entered_ || saved.active) {
        set_error(error, "the terminal is already in use by this program");
        return false;
    }
    if (!::isatty(input_fd)) {
        set_error(error, "the input is not a terminal");
        return false;
    }
    termios cooked{};
    if (::tcgetattr(input_fd, &cooked) != 0) {
        set_error(error, std::string("cannot read the terminal's settings: ") + std::strerror(errno));
        return false;
    }
    saved.input_fd = input_fd;
    saved.output_fd = modes.output_fd;
    saved.discard_input = modes.discard_input_on_leave;
    saved.cooked = cooked;
    saved.raw = raw_settings(cooked);
    if (modes.suspend_key_is_a_key)
        saved.raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    copy_sequence(saved.enter_sequence, modes.enter_sequence);
    copy_sequence(saved.leave_sequence, modes.leave_sequence);
    for (int i = 0; i < ENDING_SIGNAL_COUNT; ++i)
        install(ENDING_SIGNALS[i].number, on_ending_signal, saved.previous[i], modes.override_ignored_signals,
                ENDING_SIGNALS[i].only_over_default);
    install(SIGTSTP, on_stop, saved.previous_stop, modes.override_ignored_signals);
    install(SIGCONT, on_continue, saved.previous_continue, false, true);
    if (!exit_hook_installed) {
        std::atexit(restore_at_exit);
        exit_hook_installed = true;
    }
    saved.active = 1;
    if (!take_terminal()) {
        const int failure = errno;
        saved.active = 0;
        uninstall_all();
        set_error(error, std::string("cannot change the terminal's settings: ") + std::strerror(failure));
        return false;
    }
    entered_ = true;
    return true;
}

void RawTerminal::leave()
{
    if (!entered_)
        return;
    entered_ = false;
    restore_at_exit();
    uninstall_all();
}

void RawTerminal::set_sequences(std::string_view enter_sequence, std::string_view leave_sequence)
{
    if (!entered_)
        return;
    copy_sequence(saved.enter_sequence, enter_sequence);
    copy_sequence(saved.leave_sequence, leave_sequence);
}

bool RawTerminal::take_resumed()
{
    if (!resumed)
        return false;
    resumed = 0;
    return true;
}

} // namespace tarvell

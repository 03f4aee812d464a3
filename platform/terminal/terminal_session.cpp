#include "terminal_session.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace tarvell {

namespace {

constexpr const char* ENTER_SEQUENCE = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b=\x1b[H\x1b[2J";
constexpr const char* LEAVE_SEQUENCE = "\x1b[0m\x1b[?7h\x1b>\x1b[?1049l\x1b[?25h";
constexpr std::size_t MODE_SEQUENCE_CAPACITY = 64;

constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int ENDING_SIGNAL_COUNT = static_cast<int>(sizeof ENDING_SIGNALS / sizeof ENDING_SIGNALS[0]);

// What the signal handlers need, kept where they can reach it without
// locks or allocation.
struct SavedTerminal {
    volatile std::sig_atomic_t active = 0;
    int input_fd = -1;
    int output_fd = -1;
    termios cooked{};
    termios raw{};
    char enter_extra[MODE_SEQUENCE_CAPACITY] = {};
    char leave_extra[MODE_SEQUENCE_CAPACITY] = {};
    struct sigaction previous[ENDING_SIGNAL_COUNT] = {};
    struct sigaction previous_stop {};
    struct sigaction previous_resize {};
};

SavedTerminal saved;
volatile std::sig_atomic_t redraw_requested = 0;
bool exit_hook_installed = false;

// Only async-signal-safe calls from here on to the handlers' end.
void write_raw(int fd, const char* text)
{
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = ::write(fd, text, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

void take_terminal()
{
    ::tcsetattr(saved.input_fd, TCSADRAIN, &saved.raw);
    write_raw(saved.output_fd, ENTER_SEQUENCE);
    write_raw(saved.output_fd, saved.enter_extra);
}

void give_back_terminal()
{
    write_raw(saved.output_fd, saved.leave_extra);
    write_raw(saved.output_fd, LEAVE_SEQUENCE);
    ::tcsetattr(saved.input_fd, TCSAFLUSH, &saved.cooked);
}

void restore_at_exit()
{
    if (saved.active) {
        saved.active = 0;
        give_back_terminal();
    }
}

void on_ending_signal(int signal_number)
{
    const int saved_errno = errno;
    restore_at_exit();
    // Go on as the signal would have without us: the default action, raised
    // again (a crash signal also comes back when the handler returns).
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    ::sigaction(signal_number, &default_action, nullptr);
    ::raise(signal_number);
    errno = saved_errno;
}

void on_stop(int)
{
    const int saved_errno = errno;
    const bool was_active = saved.active != 0;
    if (was_active)
        give_back_terminal();
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    struct sigaction ours {};
    ::sigaction(SIGTSTP, &default_action, &ours);
    sigset_t stop_set;
    sigemptyset(&stop_set);
    sigaddset(&stop_set, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &stop_set, nullptr);
    ::raise(SIGTSTP); // stops here until SIGCONT
    ::sigaction(SIGTSTP, &ours, nullptr);
    if (was_active && saved.active) {
        take_terminal();
        redraw_requested = 1;
    }
    errno = saved_errno;
}

void on_resize(int)
{
    redraw_requested = 1;
}

void install(int signal_number, void (*handler)(int), struct sigaction* previous)
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, previous);
}

void copy_sequence(char* target, std::string_view text)
{
    const std::size_t count = std::min(text.size(), MODE_SEQUENCE_CAPACITY - 1);
    std::memcpy(target, text.data(), count);
    target[count] = '\0';
}

} // namespace

bool TerminalSession::enter(int input_fd, int output_fd, std::string& error)
{
    if (entered_)
        return true;
    if (saved.active) {
        error = "the terminal is already in use by this program";
        return false;
    }
    if (!::isatty(input_fd) || !::isatty(output_fd)) {
        error = "standard input and output are not a terminal";
        return false;
    }
    termios cooked{};
    if (::tcgetattr(input_fd, &cooked) != 0) {
        error = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
        return false;
    }
    termios raw = cooked;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;

    saved.input_fd = input_fd;
    saved.output_fd = output_fd;
    saved.cooked = cooked;
    saved.raw = raw;
    saved.enter_extra[0] = '\0';
    saved.leave_extra[0] = '\0';
    for (int i = 0; i < ENDING_SIGNAL_COUNT; ++i)
        install(ENDING_SIGNALS[i], on_ending_signal, &saved.previous[i]);
    install(SIGTSTP, on_stop, &saved.previous_stop);
    install(SIGWINCH, on_resize, &saved.previous_resize);
    if (!exit_hook_installed) {
        std::atexit(restore_at_exit);
        exit_hook_installed = true;
    }
    saved.active = 1;
    take_terminal();
    entered_ = true;
    input_fd_ = input_fd;
    output_fd_ = output_fd;
    return true;
}

void TerminalSession::leave()
{
    if (!entered_)
        return;
    entered_ = false;
    restore_at_exit();
    for (int i = 0; i < ENDING_SIGNAL_COUNT; ++i)
        ::sigaction(ENDING_SIGNALS[i], &saved.previous[i], nullptr);
    ::sigaction(SIGTSTP, &saved.previous_stop, nullptr);
    ::sigaction(SIGWINCH, &saved.previous_resize, nullptr);
}

void TerminalSession::set_mode_sequences(std::string_view enter_sequence, std::string_view leave_sequence)
{
    if (!entered_)
        return;
    copy_sequence(saved.leave_extra, leave_sequence);
    copy_sequence(saved.enter_extra, enter_sequence);
    write_all(enter_sequence);
}

bool TerminalSession::write_all(std::string_view bytes)
{
    const char* at = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(output_fd_, at, left);
        if (written > 0) {
            at += written;
            left -= static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd out{output_fd_, POLLOUT, 0};
            ::poll(&out, 1, 100);
            continue;
        }
        return false;
    }
    return true;
}

TerminalSize TerminalSession::size() const
{
    winsize window{};
    if (::ioctl(output_fd_, TIOCGWINSZ, &window) != 0)
        return {};
    return {window.ws_col, window.ws_row};
}

bool TerminalSession::pixel_size(int& width_px, int& height_px, int& cell_height_px) const
{
    winsize window{};
    if (::ioctl(output_fd_, TIOCGWINSZ, &window) != 0 || window.ws_xpixel == 0 || window.ws_ypixel == 0 ||
        window.ws_row == 0)
        return false;
    width_px = window.ws_xpixel;
    height_px = window.ws_ypixel;
    cell_height_px = window.ws_ypixel / window.ws_row;
    return true;
}

bool TerminalSession::take_redraw_request()
{
    if (!redraw_requested)
        return false;
    redraw_requested = 0;
    return true;
}

} // namespace tarvell

#include "platform/terminal/terminal_session.hpp"

#include "platform/terminal_input/mouse_report.hpp"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tarvell {

namespace {

// The window title is pushed onto the terminal's title stack first and
// popped from it last (XTWINOPS 22 and 23; a terminal without a title stack
// passes over them): whatever may set the title meanwhile, the user gets
// the one of before. Each pop has its push also after Ctrl-Z, as both
// sequences are written again on every stop and continue.
// The mouse reports (terminal_input/mouse_report.hpp) go on last and off
// first.
constexpr std::string_view ENTER_SEQUENCE =
    "\x1b[22;0t\x1b[?1049h\x1b[?25l\x1b[?7l\x1b=\x1b[H\x1b[2J\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr std::string_view LEAVE_SEQUENCE =
    "\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[0m\x1b[?7h\x1b>\x1b[?1049l\x1b[?25h\x1b[23;0t";
static_assert(ENTER_SEQUENCE.ends_with(MOUSE_REPORTS_ON) && LEAVE_SEQUENCE.starts_with(MOUSE_REPORTS_OFF));
// Longest extra sequence of set_mode_sequences() kept.
constexpr std::size_t MODE_SEQUENCE_MAX_BYTES = 63;
static_assert(ENTER_SEQUENCE.size() + MODE_SEQUENCE_MAX_BYTES < RawTerminal::SEQUENCE_CAPACITY_BYTES);
static_assert(LEAVE_SEQUENCE.size() + MODE_SEQUENCE_MAX_BYTES < RawTerminal::SEQUENCE_CAPACITY_BYTES);

volatile std::sig_atomic_t resize_requested = 0;
struct sigaction previous_resize {};

void on_resize(int)
{
    resize_requested = 1;
}

} // namespace

bool TerminalSession::enter(int input_fd, int output_fd, std::string& error)
{
    if (raw_.active())
        return true;
    if (!::isatty(input_fd) || !::isatty(output_fd)) {
        error = "standard input and output are not a terminal";
        return false;
    }
    const TerminalModes modes{
        .output_fd = output_fd,
        .enter_sequence = ENTER_SEQUENCE,
        .leave_sequence = LEAVE_SEQUENCE,
        .discard_input_on_leave = true,
        .override_ignored_signals = true,
        .suspend_key_is_a_key = true,
    };
    if (!raw_.enter(input_fd, modes, &error))
        return false;
    struct sigaction action {};
    action.sa_handler = on_resize;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGWINCH, &action, &previous_resize);
    input_fd_ = input_fd;
    output_fd_ = output_fd;
    return true;
}

void TerminalSession::leave()
{
    if (!raw_.active())
        return;
    raw_.leave();
    ::sigaction(SIGWINCH, &previous_resize, nullptr);
}

void TerminalSession::set_mode_sequences(std::string_view enter_sequence, std::string_view leave_sequence)
{
    if (!raw_.active())
        return;
    enter_sequence = enter_sequence.substr(0, MODE_SEQUENCE_MAX_BYTES);
    leave_sequence = leave_sequence.substr(0, MODE_SEQUENCE_MAX_BYTES);
    raw_.set_sequences(std::string(ENTER_SEQUENCE).append(enter_sequence),
                       std::string(leave_sequence).append(LEAVE_SEQUENCE));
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

TerminalPixels TerminalSession::pixels() const
{
    winsize window{};
    if (::ioctl(output_fd_, TIOCGWINSZ, &window) != 0)
        return {};
    return {{window.ws_col, window.ws_row}, window.ws_xpixel, window.ws_ypixel};
}

bool TerminalSession::take_redraw_request()
{
    const bool resumed = RawTerminal::take_resumed();
    if (!resize_requested)
        return resumed;
    resize_requested = 0;
    return true;
}

} // namespace tarvell

#include "raw_terminal.hpp"

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace tarvell {

namespace {

// The one terminal in single-key mode, for the signal handlers: written
// only while no handler is installed.
int g_fd = -1;
termios g_cooked{};
termios g_raw{};
volatile std::sig_atomic_t g_active = 0;

constexpr int HANDLED_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};
constexpr int SIGNAL_COUNT = sizeof HANDLED_SIGNALS / sizeof HANDLED_SIGNALS[0];
struct sigaction g_previous[SIGNAL_COUNT];
bool g_installed[SIGNAL_COUNT] = {};

void restore_on_signal(int signal_number);

void install_handler(int signal_number)
{
    struct sigaction action{};
    action.sa_handler = restore_on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal_number, &action, nullptr);
}

// Async-signal-safe: only tcsetattr, sigaction, sigprocmask and raise.
void restore_on_signal(int signal_number)
{
    const int saved_errno = errno;
    if (g_active)
        ::tcsetattr(g_fd, TCSANOW, &g_cooked);
    struct sigaction default_action{};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    ::sigaction(signal_number, &default_action, nullptr);
    if (signal_number == SIGTSTP) {
        // Stop with the terminal as the shell expects it, and take single
        // keys up again when continued.
        sigset_t unblock;
        sigemptyset(&unblock);
        sigaddset(&unblock, SIGTSTP);
        ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
        ::raise(SIGTSTP);
        install_handler(SIGTSTP);
        if (g_active)
            ::tcsetattr(g_fd, TCSANOW, &g_raw);
        errno = saved_errno;
        return;
    }
    // Delivered with the default action as soon as this handler returns,
    // so the parent sees the process ended by the signal.
    ::raise(signal_number);
    errno = saved_errno;
}

} // namespace

termios RawTerminal::raw_settings(const termios& cooked)
{
    termios raw = cooked;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ECHONL | IEXTEN));
    raw.c_lflag |= ISIG;
    // CR stays CR, and Ctrl-S and Ctrl-Q are keys, not flow control.
    raw.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

bool RawTerminal::enter(int fd)
{
    if (entered_ || g_active || !::isatty(fd))
        return false;
    termios cooked{};
    if (::tcgetattr(fd, &cooked) != 0)
        return false;
    g_fd = fd;
    g_cooked = cooked;
    g_raw = raw_settings(cooked);
    for (int i = 0; i < SIGNAL_COUNT; ++i) {
        g_installed[i] = false;
        if (::sigaction(HANDLED_SIGNALS[i], nullptr, &g_previous[i]) != 0)
            continue;
        // A signal the user's shell told us to ignore stays ignored.
        if (g_previous[i].sa_handler == SIG_IGN)
            continue;
        install_handler(HANDLED_SIGNALS[i]);
        g_installed[i] = true;
    }
    g_active = 1;
    if (::tcsetattr(fd, TCSANOW, &g_raw) != 0) {
        g_active = 0;
        entered_ = true;
        leave();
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
    if (g_active)
        ::tcsetattr(g_fd, TCSADRAIN, &g_cooked);
    g_active = 0;
    for (int i = 0; i < SIGNAL_COUNT; ++i) {
        if (g_installed[i])
            ::sigaction(HANDLED_SIGNALS[i], &g_previous[i], nullptr);
        g_installed[i] = false;
    }
    g_fd = -1;
}

} // namespace tarvell

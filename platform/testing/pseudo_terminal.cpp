/*
 * Opens a pseudo-terminal pair, reports the slave's settings and drains whatever has reached the
 * master. The slave stays open here, so its settings remain readable after a program using it has
 * exited.
 */
#include "platform/testing/pseudo_terminal.hpp"

#include <cstddef>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

namespace tarvell::testing {

PseudoTerminal::PseudoTerminal()
{
    if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0)
        return;
    opened_ = ::fcntl(master_, F_SETFL, O_NONBLOCK) == 0 && ::tcgetattr(slave_, &cooked_) == 0;
}

PseudoTerminal::~PseudoTerminal()
{
    if (master_ >= 0)
        ::close(master_);
    if (slave_ >= 0)
        ::close(slave_);
}

termios PseudoTerminal::settings() const
{
    termios now{};
    ::tcgetattr(slave_, &now);
    return now;
}

std::string PseudoTerminal::written() const
{
    return read_available(master_);
}

std::string read_available(int fd)
{
    std::string text;
    char buffer[256];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // With nothing waiting, a non-blocking descriptor returns -1, which ends the loop; a
        // blocking one would hang.
        if (got <= 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

} // namespace tarvell::testing

#include "platform/console/console_host.hpp"

#include "platform/machine.hpp"

#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

namespace tarvell {

namespace {

void write_all(int fd, const char* bytes, std::size_t count)
{
    while (count > 0) {
        const ssize_t put = ::write(fd, bytes, count);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return; // nowhere left to say anything
        }
        bytes += put;
        count -= static_cast<std::size_t>(put);
    }
}

} // namespace

ConsoleHost::ConsoleHost(const char* program_name, int input_fd, int output_fd, int error_fd)
    : input_fd_(input_fd), output_fd_(output_fd), error_fd_(error_fd)
{
    std::snprintf(program_name_, sizeof program_name_, "%s", program_name != nullptr ? program_name : "");
}

ConsoleHost::~ConsoleHost()
{
    terminal_.leave();
}

void ConsoleHost::attach(Machine& machine)
{
    if (::isatty(input_fd_))
        terminal_.enter(input_fd_);
    // Bytes from a pipe were never typed here, so they are not shown; a
    // terminal left in line mode shows them itself.
    machine.echo_line_input = terminal_.active();
}

std::uint64_t ConsoleHost::now_ms()
{
    return monotonic_us() / 1000;
}

bool ConsoleHost::push_keys(Machine& machine)
{
    for (const KeyEntry& key : decoded_)
        machine.keyboard.push(key);
    const bool any = !decoded_.empty();
    decoded_.clear();
    return any;
}

void ConsoleHost::wait_input(Machine& machine, int timeout_ms)
{
    const std::uint64_t start_ms = now_ms();
    for (;;) {
        if (input_ended_) {
            decoder_.finish(decoded_);
            if (push_keys(machine) || timeout_ms == 0)
                return;
            char message[NAME_BYTES + 64];
            std::snprintf(message, sizeof message, "%s: standard input ended while waiting for a key",
                          program_name_);
            machine.halt(INPUT_ENDED_STATUS, message);
        }

        const std::uint64_t now = now_ms();
        int wait_ms = -1;
        if (timeout_ms >= 0) {
            const std::uint64_t elapsed = now - start_ms;
            wait_ms = elapsed >= static_cast<std::uint64_t>(timeout_ms) ? 0
                                                                       : static_cast<int>(timeout_ms - elapsed);
        }
        const int escape_wait_ms = decoder_.pending_timeout_ms();
        if (decoder_.pending()) {
            const std::uint64_t waited = now - sequence_start_ms_;
            const int escape_left = waited >= static_cast<std::uint64_t>(escape_wait_ms)
                                        ? 0
                                        : static_cast<int>(escape_wait_ms - static_cast<int>(waited));
            if (wait_ms < 0 || escape_left < wait_ms)
                wait_ms = escape_left;
        }

        pollfd ready{input_fd_, POLLIN, 0};
        const int polled = ::poll(&ready, 1, wait_ms);
        if (polled < 0) {
            if (errno != EINTR && errno != EAGAIN)
                input_ended_ = true;
            continue;
        }
        if (polled == 0) {
            if (decoder_.pending() && now_ms() - sequence_start_ms_ >= static_cast<std::uint64_t>(escape_wait_ms)) {
                decoder_.finish(decoded_);
                if (push_keys(machine))
                    return;
            }
            if (timeout_ms >= 0 && now_ms() - start_ms >= static_cast<std::uint64_t>(timeout_ms))
                return;
            continue;
        }
        if (ready.revents & POLLNVAL) {
            input_ended_ = true;
            continue;
        }

        // One byte at a time, so that what the program does not read stays
        // in a shared pipe or file for whoever reads it next.
        std::uint8_t byte = 0;
        const ssize_t got = ::read(input_fd_, &byte, 1);
        if (got == 1) {
            const bool was_pending = decoder_.pending();
            decoder_.feed(byte, decoded_);
            if (decoder_.pending() && (!was_pending || !decoded_.empty()))
                sequence_start_ms_ = now_ms();
            if (push_keys(machine))
                return;
            continue;
        }
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        input_ended_ = true; // the end of the input, a hung-up terminal, a read error
    }
}

void ConsoleHost::write_output(const char* bytes, std::size_t count)
{
    write_all(output_fd_, bytes, count);
}

void ConsoleHost::write_error(const char* bytes, std::size_t count)
{
    write_all(error_fd_, bytes, count);
}

void ConsoleHost::program_ended(Machine&, int)
{
    terminal_.leave();
}

std::unique_ptr<Host> open_console_host(const char* program_name)
{
    return std::make_unique<ConsoleHost>(program_name, STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO);
}

} // namespace tarvell

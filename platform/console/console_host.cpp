#include "platform/console/console_host.hpp"

#include "platform/machine/machine.hpp"

#include <cerrno>
#include <cstdio>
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

// Text from a pipe or a file may stand in for a terminal: each byte is
// read alone, and a sequence must come whole within its timeout.
constexpr KeyReaderOptions CONSOLE_INPUT{TEXT_INPUT_OPTIONS, 1, EscapeClock::SEQUENCE_START};

} // namespace

ConsoleHost::ConsoleHost(const char* program_name, int input_fd, int output_fd, int error_fd)
    : input_fd_(input_fd), output_fd_(output_fd), error_fd_(error_fd), reader_(input_fd, CONSOLE_INPUT)
{
    std::snprintf(program_name_, sizeof program_name_, "%s", program_name != nullptr ? program_name : "");
}

ConsoleHost::~ConsoleHost()
{
    terminal_.leave();
}

HostSettings ConsoleHost::attach(Machine&)
{
    if (::isatty(input_fd_))
        terminal_.enter(input_fd_);
    // Bytes from a pipe were never typed here, so they are not shown; a
    // terminal left in line mode shows them itself.
    HostSettings settings;
    settings.echo_line_input = terminal_.active();
    return settings;
}

bool ConsoleHost::push_keys(Machine& machine)
{
    for (const KeyEntry& key : decoded_)
        machine.put_key(key);
    const bool any = !decoded_.empty();
    decoded_.clear();
    return any;
}

void ConsoleHost::wait_input(Machine& machine, int timeout_ms)
{
    if (!reader_.ended() && reader_.wait(timeout_ms, decoded_, [&] { return push_keys(machine); }) != KeyWait::ENDED)
        return;
    // Once the input has ended, what is left of a sequence is keys.
    reader_.finish(decoded_);
    if (push_keys(machine) || timeout_ms == 0)
        return;
    char message[NAME_BYTES + 64];
    std::snprintf(message, sizeof message, "%s: standard input ended while waiting for a key", program_name_);
    machine.halt(INPUT_ENDED_STATUS, message);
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

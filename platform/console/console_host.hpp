#pragma once
// The host of the console programs: keys from the terminal, read one at a
// time without echo and without waiting for Enter, or bytes from a pipe or
// a file; text to standard output.

#include "platform/machine/host.hpp"
#include "platform/terminal_input/key_reader.hpp"
#include "platform/terminal_input/raw_terminal.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace tarvell {

class ConsoleHost final : public Host {
public:
    // Exit status when a key is awaited after the input has ended.
    static constexpr int INPUT_ENDED_STATUS = 1;

    // Reads keys from input_fd and writes to the other two; the program's
    // name heads its messages.
    ConsoleHost(const char* program_name, int input_fd, int output_fd, int error_fd);
    ConsoleHost(const ConsoleHost&) = delete;
    ConsoleHost& operator=(const ConsoleHost&) = delete;
    ~ConsoleHost() override;

    // Puts a terminal on the input into single-key mode; turns line echo
    // off when the input is no terminal (or one that stays in line mode, as
    // that echoes by itself).
    HostSettings attach(Machine& machine) override;
    // Puts the next key(s) read into the keyboard buffer, waiting up to
    // timeout_ms (forever when negative, only looking when 0). Once the
    // input has ended, a wait with a timeout other than 0 ends the program
    // with INPUT_ENDED_STATUS and a line on the error stream.
    void wait_input(Machine& machine, int timeout_ms) override;
    void write_output(const char* bytes, std::size_t count) override;
    void write_error(const char* bytes, std::size_t count) override;
    // Gives the terminal its settings back.
    void program_ended(Machine& machine, int status) override;

    bool single_key_mode() const { return terminal_.active(); }

private:
    static constexpr int NAME_BYTES = 64;

    // Moves the decoded keys into the buffer; whether there were any.
    bool push_keys(Machine& machine);

    char program_name_[NAME_BYTES] = {};
    int input_fd_;
    int output_fd_;
    int error_fd_;
    RawTerminal terminal_;
    KeyReader reader_;
    std::vector<KeyEntry> decoded_;
};

// The console host on the process's standard streams.
std::unique_ptr<Host> open_console_host(const char* program_name);

} // namespace tarvell

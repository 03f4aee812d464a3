/*
 * Drives a ConsoleHost through a Machine on real descriptors and checks the keys, text, timing and
 * terminal settings that result. With pipes, a test writes bytes to the input and has the Machine
 * ask for keys; once the input is closed and used up, a further wait throws MachineHalt. With a
 * pseudo-terminal, it types at the master end and compares the terminal's settings before and
 * after. Expected key codes hold the scan code in the high byte and the character in the low byte,
 * 0 for cursor keys.
 */
#include "platform/console/console_host.hpp"

#include "platform/files/host_file_system.hpp"
#include "platform/machine/machine.hpp"
#include "platform/testing/pseudo_terminal.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace tarvell {
namespace {

using testing::PseudoTerminal;
using testing::read_available;

struct Pipe {
    int read_end = -1;
    int write_end = -1;
    Pipe()
    {
        int fds[2];
        if (::pipe(fds) == 0) {
            read_end = fds[0];
            write_end = fds[1];
        }
    }
    ~Pipe()
    {
        close_write();
        if (read_end >= 0)
            ::close(read_end);
    }
    void close_write()
    {
        if (write_end >= 0)
            ::close(write_end);
        // Forgetting the descriptor keeps the destructor from closing it again after a test has
        // ended the input itself.
        write_end = -1;
    }
    void write(const std::string& bytes) const
    {
        ASSERT_EQ(::write(write_end, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
};

double cpu_seconds()
{
    // Processor time hardly grows while the process sleeps, which tells a sleeping wait from a
    // polling one.
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A console host reading a pipe, with its output and errors in pipes too.
class PipedConsole : public ::testing::Test {
protected:
    // Reading an empty pipe then returns at once instead of blocking the test.
    void SetUp() override
    {
        ::fcntl(output.read_end, F_SETFL, O_NONBLOCK);
        ::fcntl(errors.read_end, F_SETFL, O_NONBLOCK);
    }

    // Takes keys until the host ends the program; returns their codes.
    std::vector<KeyCode> take_until_halt(Machine& machine, int& status)
    {
        std::vector<KeyCode> codes;
        try {
            // Only an exception leaves this loop, so the caller must close the input's write end
            // first or the last take_key() waits forever.
            for (;;)
                codes.push_back(machine.take_key().code);
        } catch (const MachineHalt& halt) {
            status = halt.status;
        }
        return codes;
    }

    Pipe input, output, errors;
    // Declared after the pipes, so their descriptors are open when the host is built and outlive
    // it.
    ConsoleHost host{"prog", input.read_end, output.write_end, errors.write_end};
    HostFileSystem files;
};

TEST_F(PipedConsole, BytesBecomeKeysUntilTheInputEnds)
{
    Machine machine(host, files, ConsoleKind::TEXT);
    input.write("1x\r\n\x1b[A");
    input.close_write();
    int status = -1;
    // CR and LF together give one Enter, 0x1C0D, and the three bytes of the escape sequence give
    // one Up, 0x4800.
    EXPECT_EQ(take_until_halt(machine, status), (std::vector<KeyCode>{0x0231, 0x2D78, 0x1C0D, 0x4800}));
    EXPECT_EQ(status, ConsoleHost::INPUT_ENDED_STATUS);
    EXPECT_EQ(read_available(errors.read_end), "prog: standard input ended while waiting for a key\n");
}

TEST_F(PipedConsole, LoneEscAtTheEndOfInputIsEsc)
{
    Machine machine(host, files, ConsoleKind::TEXT);
    input.write("\x1b");
    input.close_write();
    int status = -1;
    // The end of the input settles what the ESC was: wait_input() has the reader finish the open
    // sequence, and only the next wait halts.
    EXPECT_EQ(take_until_halt(machine, status), std::vector<KeyCode>{0x011B});
    EXPECT_EQ(status, ConsoleHost::INPUT_ENDED_STATUS);
}

TEST_F(PipedConsole, LookingAtEndedInputDoesNotEndTheProgram)
{
    Machine machine(host, files, ConsoleKind::TEXT);
    input.close_write();
    // With a timeout of 0 wait_input() returns before it would halt, however often it is asked;
    // the 10 below goes on to the halt.
    EXPECT_FALSE(machine.key_waiting(0));
    EXPECT_FALSE(machine.key_waiting(0));
    EXPECT_THROW(machine.key_waiting(10), MachineHalt);
}

TEST_F(PipedConsole, LineIsReadWithoutEcho)
{
    Machine machine(host, files, ConsoleKind::TEXT);
    EXPECT_FALSE(machine.echo_line_input());
    input.write("demo.dat\nrest");
    char line[90];
    EXPECT_EQ(machine.read_line(line, sizeof line), 1);
    EXPECT_STREQ(line, "demo.dat");
    machine.write_output("Filename:");
    // The prompt is all the output holds, so "demo.dat" was not echoed when it was read before.
    EXPECT_EQ(read_available(output.read_end), "Filename:");
    // Only the line and its end were read; the rest stays in the pipe.
    char rest[8] = {};
    EXPECT_EQ(::read(input.read_end, rest, sizeof rest), 4);
    EXPECT_STREQ(rest, "rest");
}

TEST_F(PipedConsole, TimedWaitSleepsAndReturnsWithoutAKey)
{
    Machine machine(host, files, ConsoleKind::TEXT);
    const double cpu_before = cpu_seconds();
    const std::uint64_t before_us = host.monotonic_us();
    EXPECT_FALSE(machine.key_waiting(200));
    const std::uint64_t waited_us = host.monotonic_us() - before_us;
    EXPECT_GE(waited_us, 190000u);
    EXPECT_LT(waited_us, 2000000u);
    // Polling for the whole 200 ms would use about 0.2 s of processor time, four times this limit.
    EXPECT_LT(cpu_seconds() - cpu_before, 0.05);
}

TEST_F(PipedConsole, EscWaitsBrieflyForTheRestOfItsSequence)
{
    Machine machine(host, files, ConsoleKind::TEXT);
    input.write("\x1b");
    EXPECT_FALSE(machine.key_waiting(20)); // still maybe the start of a sequence
    // These bytes must come before the escape timeout is over, or the ESC would already count as
    // Esc instead of starting Down, 0x5000.
    input.write("[B");
    ASSERT_TRUE(machine.key_waiting(1000));
    EXPECT_EQ(machine.take_key().code, 0x5000);

    // With nothing after it, an ESC turns into Esc after the short wait.
    input.write("\x1b");
    const std::uint64_t before_us = host.monotonic_us();
    ASSERT_TRUE(machine.key_waiting(-1));
    EXPECT_EQ(machine.take_key().code, 0x011B);
    EXPECT_GE(host.monotonic_us() - before_us,
              static_cast<std::uint64_t>(TEXT_INPUT_OPTIONS.escape_timeout_ms - 10) * 1000u);
}

// A console host on a pseudo-terminal, its errors going to a pipe.
class TerminalConsole : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(terminal.opened());
        // The terminal must start in line mode, or finding ICANON set again later would prove
        // nothing.
        ASSERT_TRUE(terminal.cooked().c_lflag & ICANON);
    }

    PseudoTerminal terminal;
    Pipe errors;
    HostFileSystem files;
};

TEST_F(TerminalConsole, SingleKeysWithoutEchoAndSettingsGivenBack)
{
    {
        ConsoleHost host("prog", terminal.slave(), terminal.slave(), errors.write_end);
        Machine machine(host, files, ConsoleKind::TEXT);
        EXPECT_TRUE(host.single_key_mode());
        EXPECT_TRUE(machine.echo_line_input());
        const termios raw = terminal.settings();
        EXPECT_FALSE(raw.c_lflag & ICANON);
        EXPECT_FALSE(raw.c_lflag & ECHO);
        EXPECT_TRUE(raw.c_lflag & ISIG);

        ASSERT_EQ(::write(terminal.master(), "q", 1), 1); // no Enter after it
        ASSERT_TRUE(machine.key_waiting(2000));
        EXPECT_EQ(machine.take_key().code, 0x1071);

        // Gives the settings back while the host still exists; the checks after the scope also
        // cover the second leave(), made by the destructor.
        host.program_ended(machine, 0);
        EXPECT_TRUE(terminal.settings().c_lflag & ICANON);
    }
    const termios after = terminal.settings();
    EXPECT_EQ(after.c_lflag, terminal.cooked().c_lflag);
    EXPECT_EQ(after.c_iflag, terminal.cooked().c_iflag);
}

TEST_F(TerminalConsole, SettingsGivenBackWhenTheHostGoes)
{
    {
        ConsoleHost host("prog", terminal.slave(), terminal.slave(), errors.write_end);
        Machine machine(host, files, ConsoleKind::TEXT);
        // Shows that the terminal really was switched, so the comparison after the scope tests a
        // restoration.
        EXPECT_FALSE(terminal.settings().c_lflag & ICANON);
    }
    EXPECT_EQ(terminal.settings().c_lflag, terminal.cooked().c_lflag);
}

} // namespace
} // namespace tarvell

#pragma once
// A pseudo-terminal standing in for the user's terminal: a host under test
// is given the slave side, as a program is given its terminal, and the test
// types on the master side and reads there what the host wrote.

#include <string>
#include <termios.h>

namespace tarvell::testing {

class PseudoTerminal {
public:
    // Opens the pair, the master side non-blocking, and keeps the settings
    // the terminal starts with; opened() tells whether that worked.
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool opened() const { return opened_; }
    int master() const { return master_; }
    int slave() const { return slave_; }

    // The settings at opening: the cooked mode a shell leaves a terminal in.
    const termios& cooked() const { return cooked_; }
    // The settings now, as the program side sees them.
    termios settings() const;
    // What has been written to the slave side and not yet read here; empty
    // when nothing waits.
    std::string written() const;

private:
    int master_ = -1;
    int slave_ = -1;
    termios cooked_{};
    bool opened_ = false;
};

// Reads what has already arrived on a non-blocking descriptor.
std::string read_available(int fd);

} // namespace tarvell::testing

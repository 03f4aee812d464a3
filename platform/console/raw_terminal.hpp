#pragma once
// Puts a terminal into single-key mode (no line editing, no echo; Ctrl-C
// and Ctrl-Z still raise their signals) and puts it back as it was: when
// asked, when the object goes, and when the process is ended or stopped by
// SIGINT, SIGTERM, SIGHUP, SIGQUIT or SIGTSTP. One terminal at a time per
// process, as the signal handlers are the process's.

#include <termios.h>

namespace tarvell {

class RawTerminal {
public:
    RawTerminal() = default;
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;
    ~RawTerminal() { leave(); }

    // Switches the terminal on fd to single keys; false (and nothing
    // changed) when fd is no terminal or another RawTerminal is active.
    bool enter(int fd);
    // Restores the terminal and the signal handlers; does nothing when not
    // entered.
    void leave();
    bool active() const { return entered_; }

    // The settings single-key mode makes of a terminal's settings.
    static termios raw_settings(const termios& cooked);

private:
    bool entered_ = false;
};

} // namespace tarvell

#pragma once
// Puts a terminal into single-key mode (no line editing, no echo, CR kept
// as CR, Ctrl-S and Ctrl-Q as keys; Ctrl-C, Ctrl-Z (unless the host takes
// it as a key) and Ctrl-\ still raise their signals) and puts it back as
// it was on every way out: leave(), the object going, exit(), SIGINT,
// SIGTERM, SIGHUP, SIGQUIT, the crashes SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT, and the other signals whose
// default action ends a process: SIGPIPE (a broken pipe), SIGALRM, SIGUSR1,
// SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF and SIGSYS (the signal then
// goes on to end the process as it would have). Ctrl-Z gives the terminal
// back while the program is stopped and takes it again when it goes on; a
// program stopped from outside (SIGSTOP) takes it again on SIGCONT, as the
// shell may have put it back into line mode meanwhile. A
// signal the process was started to ignore stays ignored unless the host
// asks otherwise; those of the second list are taken only while they have
// their default action, whatever the host asks. One terminal at a time per
// process, as the signal handlers are the process's.
//
// A host that changes more of the terminal than its settings (another
// screen, a hidden cursor) gives the sequences that do and undo that; they
// are written in the same places, also from the signal handlers.

#include <cstddef>
#include <string>
#include <string_view>
#include <termios.h>

namespace tarvell {

struct TerminalModes {
    // Where the sequences go; none are written when negative.
    int output_fd = -1;
    // Written right after single-key mode begins, and again when the
    // program goes on after a stop.
    std::string_view enter_sequence;
    // Written right before the settings are restored.
    std::string_view leave_sequence;
    // Whether input not read yet is dropped when the settings are restored,
    // so that late replies to the host's queries do not reach the shell.
    bool discard_input_on_leave = false;
    // Whether the signals of the first list above end the program (and
    // Ctrl-Z stops it) even where the process was started to ignore them, as from a shell that traps
    // Ctrl-C for itself: a full-screen program must still go on Ctrl-C.
    bool override_ignored_signals = false;
    // Whether Ctrl-Z is a key for the program (the editor's undo) rather
    // than the terminal's stop: the terminal's suspend character is turned
    // off. A stop signal from elsewhere still gives the terminal back.
    bool suspend_key_is_a_key = false;
};

class RawTerminal {
public:
    // Longest enter or leave sequence kept, terminating zero included;
    // longer ones are cut.
    static constexpr std::size_t SEQUENCE_CAPACITY_BYTES = 128;

    RawTerminal() = default;
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;
    ~RawTerminal() { leave(); }

    // Switches the terminal on input_fd to single keys and writes the
    // enter sequence; false (nothing changed, the reason in error when
    // given) when input_fd is no terminal, its settings cannot be read or
    // set, or a RawTerminal is active already.
    bool enter(int input_fd, const TerminalModes& modes = {}, std::string* error = nullptr);
    // Restores the terminal (leave sequence first) and the signal
    // handlers; does nothing when not entered.
    void leave();
    bool active() const { return entered_; }

    // Replaces the sequences of enter(): the new ones are written when the
    // program goes on after a stop and when the terminal is given back;
    // nothing is written now.
    void set_sequences(std::string_view enter_sequence, std::string_view leave_sequence);

    // The settings single-key mode makes of a terminal's settings.
    static termios raw_settings(const termios& cooked);
    // Whether the program went on after a stop since the last call (and
    // took the terminal again): after Ctrl-Z, or on any SIGCONT.
    static bool take_resumed();

private:
    bool entered_ = false;
};

} // namespace tarvell

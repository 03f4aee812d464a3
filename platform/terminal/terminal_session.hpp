#pragma once
// Holds the terminal for the graphics programs: single-key mode, given back
// on every way out and taken again after Ctrl-Z (RawTerminal), and on top
// of it the window title saved on the terminal's title stack, the alternate
// screen, no cursor, no line wrap and the keypad in application mode,
// undone in the same places. Input not read when the
// terminal is given back is dropped, so that late replies to the host's
// queries do not reach the shell; and Ctrl-C and the other signals end the
// program even where it was started with them ignored.

#include "platform/terminal/image_room.hpp"
#include "platform/terminal_input/raw_terminal.hpp"

#include <string>
#include <string_view>

namespace tarvell {

class TerminalSession {
public:
    TerminalSession() = default;
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;
    ~TerminalSession() { leave(); }

    // Takes the terminal on input_fd and output_fd; false, with the reason
    // in error, when either is no terminal or another session is active.
    bool enter(int input_fd, int output_fd, std::string& error);
    // Puts the terminal back; does nothing when not entered.
    void leave();
    bool active() const { return raw_.active(); }

    // Sequences sent after the ones of enter() (also when the program goes
    // on after Ctrl-Z) and before the ones that restore the terminal; at
    // most 63 bytes each.
    void set_mode_sequences(std::string_view enter_sequence, std::string_view leave_sequence);

    // Writes every byte, waiting while the terminal is slow; false when the
    // terminal is gone.
    bool write_all(std::string_view bytes);

    int input_fd() const { return input_fd_; }
    // The size in cells and pixels; 0 where the terminal does not tell.
    TerminalPixels pixels() const;

    // Whether the terminal changed its size, or the program went on after
    // a stop, since the last call: the whole screen must be drawn again.
    static bool take_redraw_request();

private:
    RawTerminal raw_;
    int input_fd_ = -1;
    int output_fd_ = -1;
};

} // namespace tarvell

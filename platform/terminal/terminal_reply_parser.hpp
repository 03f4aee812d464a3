#pragma once
// What a terminal can do, found out by asking it: whether it shows sixel
// images (its primary device attributes list 4), whether it takes kitty
// graphics (it answers a query image with OK) and whether it speaks the
// kitty keyboard protocol (it reports its keyboard flags). Nothing is
// guessed from TERM.
//
// The probe asks in at most two rounds, and each round ends with the
// primary device attributes request: every terminal answers it, and in
// order, so its answer ends the round.
//   1. The kitty keyboard query and the device attributes request: control
//      sequences, which a terminal that does not know them passes over.
//   2. The kitty graphics query, only where round 1 found the kitty
//      keyboard protocol and the program does not run inside tmux or GNU
//      screen. It is an APC string, and an APC string is not harmless
//      everywhere: tmux takes it as the pane's title, screen as its status
//      line, and a terminal that knows no APC (the Linux console) shows its
//      text. A terminal that speaks the kitty keyboard protocol is recent
//      enough to read APC strings and pass over those it does not take.
//      Inside tmux, round 1's device attributes are tmux's own, which tell
//      whether tmux itself shows sixel images.
// A forced way of showing pixels needs no answer, so then nothing at all is
// asked (and the kitty keyboard protocol goes unused).

#include "platform/startup/settings.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvell {

inline constexpr std::string_view KEYBOARD_ROUND_QUERIES = "\x1b[?u\x1b[c";
inline constexpr std::string_view GRAPHICS_ROUND_QUERIES = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";
// How long each round waits for its answers before it takes them as none.
inline constexpr int TERMINAL_PROBE_TIMEOUT_MS = 200;

struct TerminalAbilities {
    bool sixel = false;
    bool kitty_graphics = false;
    bool kitty_keyboard = false;
};

// Reads the answers from the bytes the terminal sends after the queries.
class TerminalReplyParser {
public:
    static constexpr int MAX_REPLY_BYTES = 256;

    void feed(std::uint8_t byte);
    // Whether the device attributes have been answered: no more answers come.
    bool complete() const { return complete_; }
    const TerminalAbilities& abilities() const { return abilities_; }
    // The bytes that were no answer (keys typed meanwhile), in order.
    const std::string& other_bytes() const { return other_bytes_; }
    // Ends the probe: an unfinished escape sequence that is no answer
    // string goes to other_bytes, for the key decoder to finish.
    void finish();

private:
    enum class State : std::uint8_t { GROUND, ESCAPE, CSI, APC, APC_ESCAPE };

    void end_csi(std::uint8_t final_byte);
    void end_apc();

    State state_ = State::GROUND;
    std::string reply_;
    TerminalAbilities abilities_;
    bool complete_ = false;
    std::string other_bytes_;
};

enum class TerminalGraphics : std::uint8_t { BRAILLE, SIXEL, KITTY };

// The queries of the probe's next round, after rounds_done rounds that
// found what found holds; "" when the probe is over. choice is
// TARVELL_TERMINAL_GRAPHICS (settings.hpp); in_multiplexer tells whether
// the program runs inside tmux or screen (TMUX or STY is set).
std::string_view probe_round_queries(TerminalGraphicsChoice choice, bool in_multiplexer, int rounds_done,
                                     const TerminalAbilities& found);

// The way of showing pixels: the one forced by choice, else kitty
// graphics, else sixel, else braille, as the terminal can.
TerminalGraphics choose_terminal_graphics(const TerminalAbilities& abilities, TerminalGraphicsChoice choice);

} // namespace tarvell

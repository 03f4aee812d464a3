#pragma once
// What a terminal can do, found out by asking it: whether it shows sixel
// images (its primary device attributes list 4), whether it takes kitty
// graphics (it answers a query image with OK) and whether it speaks the
// kitty keyboard protocol (it reports its keyboard flags). The primary
// device attributes are asked last: every terminal answers them, and in
// order, so their answer ends the probe. Nothing is guessed from TERM.

#include <cstdint>
#include <string>

namespace tarvell {

// The bytes to send: the kitty graphics query, the kitty keyboard query,
// then the primary device attributes request.
inline constexpr const char* TERMINAL_QUERIES =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
    "\x1b[?u"
    "\x1b[c";
// How long the probe waits for the answers before it takes them as none.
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

// The way of showing pixels: the one forced by choice ("braille", "sixel"
// or "kitty", from TARVELL_TERMINAL_GRAPHICS), else kitty graphics, else
// sixel, else braille, as the terminal can. False, with the reason in
// error, for any other choice ("" and "auto" choose by the terminal).
bool choose_terminal_graphics(const TerminalAbilities& abilities, const char* choice, TerminalGraphics& graphics,
                              std::string& error);

} // namespace tarvell

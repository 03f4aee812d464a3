#pragma once
// Turns the bytes a terminal or a pipe delivers for keys into the PC key
// codes the programs expect: characters as the US key that types them
// (upper-case letters and shifted symbols carry Shift), control bytes as
// Ctrl+letter, DEL as Backspace, and the escape sequences of the cursor,
// editing, keypad and function keys, with the modifiers xterm encodes in
// them (CSI, SS3 and the Linux console's forms). The kitty keyboard
// protocol's reports (CSI ... u, with press, repeat and release events) are
// understood too; from them the decoder also knows which of Shift, Ctrl and
// Alt are held at the moment.
//
// A lone ESC cannot be told from the start of a sequence until no byte
// follows for a while: while pending() the host waits at most
// pending_timeout_ms() for more bytes and then calls finish(). Replies of
// the terminal to queries (CSI with a private marker, and where the host
// asks for them DCS, OSC, APC strings) are read to their end and dropped.
//
// The graphics programs' terminal host takes the default options, which
// give the keys a PC keyboard would; the console host, whose input may be a
// pipe or a file as well, takes TEXT_INPUT_OPTIONS.

#include "platform/keyboard_buffer.hpp"
#include "platform/terminal_input/mouse_report.hpp"

#include <cstdint>
#include <vector>

namespace tarvell {

inline constexpr int ESCAPE_TIMEOUT_MS = 50;
// A string (a late reply of the terminal) may come in pieces over a slow
// link; it is given up only after this long without a byte.
inline constexpr int STRING_TIMEOUT_MS = 1000;

struct KeyDecoderOptions {
    // CR and LF both as Enter, a LF right after a CR dropped as the same
    // line end (text from a pipe or a file); otherwise LF is Ctrl+Enter, as
    // a PC keyboard types it.
    bool line_feed_is_enter = false;
    // Bytes from 0x80 up as characters of the PC's code page, without a
    // scan code; otherwise they are read as UTF-8, and the characters beyond
    // ASCII, which no US key types, are dropped.
    bool eight_bit_characters = false;
    // Whether the host asks the terminal questions: then DCS, OSC, APC, PM
    // and SOS strings are its replies, read to their end and dropped;
    // otherwise ESC and P, ], _, ^ or X are Esc and that key.
    bool terminal_replies = true;
    // How long an ESC waits for the rest of its sequence.
    int escape_timeout_ms = ESCAPE_TIMEOUT_MS;
};

// For text that may come from a pipe or a file as well as from a terminal
// in single-key mode, as the console programs read it: the line ends of any
// system, the PC's own 8-bit characters, no queries asked, and a longer
// wait for the rest of a sequence, for a slow link.
inline constexpr KeyDecoderOptions TEXT_INPUT_OPTIONS{
    .line_feed_is_enter = true,
    .eight_bit_characters = true,
    .terminal_replies = false,
    .escape_timeout_ms = 100,
};

class KeyDecoder {
public:
    // Longest sequence kept; longer ones are read to their end and dropped.
    static constexpr int MAX_SEQUENCE_BYTES = 64;

    KeyDecoder() = default;
    explicit KeyDecoder(const KeyDecoderOptions& options) : options_(options) {}

    // Takes the next byte; appends the keys it completes to keys.
    void feed(std::uint8_t byte, std::vector<KeyEntry>& keys);
    // Ends an unfinished sequence after the timeout: ESC alone is Esc, ESC
    // and the bytes after it are Esc and those characters; an unfinished
    // string, or a sequence already longer than MAX_SEQUENCE_BYTES, is
    // dropped.
    void finish(std::vector<KeyEntry>& keys);
    // Whether a sequence has begun and not ended yet.
    bool pending() const { return state_ != State::GROUND || utf8_length_ > 0; }
    // How long to wait for the rest of a pending sequence.
    int pending_timeout_ms() const;

    // Where the terminal's SGR mouse reports go, each with the count of keys
    // given before it; without a place (the default) they are dropped, as
    // every report nobody asked for is.
    void set_mouse_reports(std::vector<TerminalMouseReport>* reports) { mouse_reports_ = reports; }

    // Whether the terminal has sent key release reports, so that
    // held_modifiers() follows the keys as they go down and up.
    bool knows_held_modifiers() const { return knows_held_modifiers_; }
    // SHIFT_LEFT, SHIFT_RIGHT, SHIFT_CTRL and SHIFT_ALT bits of the
    // modifier keys held now, as the release reports tell.
    std::uint8_t held_modifiers() const { return held_modifiers_; }

private:
    enum class State : std::uint8_t { GROUND, ESCAPE, CSI, SS3, LINUX_FUNCTION, STRING, STRING_ESCAPE };

    void ground_byte(std::uint8_t byte, std::vector<KeyEntry>& keys);
    void end_csi(std::uint8_t final_byte, std::vector<KeyEntry>& keys);
    void end_ss3(std::uint8_t final_byte, std::vector<KeyEntry>& keys);
    void kitty_key(std::vector<KeyEntry>& keys);
    void start(State state);

    KeyDecoderOptions options_;
    State state_ = State::GROUND;
    std::uint8_t sequence_[MAX_SEQUENCE_BYTES] = {};
    int length_ = 0;
    bool overflowed_ = false;
    // The start of a UTF-8 sequence whose other bytes are still to come.
    char utf8_bytes_[4] = {};
    int utf8_length_ = 0;
    bool after_carriage_return_ = false;
    bool knows_held_modifiers_ = false;
    std::uint8_t held_modifiers_ = 0;
    std::vector<TerminalMouseReport>* mouse_reports_ = nullptr;
    std::uint8_t held_buttons_ = 0;
};

} // namespace tarvell

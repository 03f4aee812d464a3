#pragma once
// Turns the bytes a terminal or a pipe delivers into the PC key codes the
// programs expect: printable bytes as the US key that types them, CR and LF
// as Enter (a LF right after a CR is the same line end and is dropped), DEL
// as Backspace, control bytes as Ctrl+letter, and the escape sequences of
// the cursor, editing and function keys as those keys. A lone ESC cannot be
// told from the start of a sequence until no byte follows for a while; the
// host then calls finish().

#include "keyboard_buffer.hpp"

#include <cstdint>

namespace tarvell {

// The keys one call of the decoder completes, oldest first.
struct DecodedKeys {
    static constexpr int CAPACITY = 8;
    KeyEntry keys[CAPACITY];
    int count = 0;
};

class KeyDecoder {
public:
    // Longest escape sequence kept; longer ones are read to their end and
    // dropped. Also the most keys finish() can give (ESC and what followed).
    static constexpr int MAX_SEQUENCE_BYTES = DecodedKeys::CAPACITY;

    // Takes the next input byte; returns the keys it completes (often none
    // inside an escape sequence, never more than two).
    DecodedKeys feed(std::uint8_t byte);
    // Ends an unfinished escape sequence: a lone ESC becomes Esc, ESC and a
    // few more bytes become Esc and those characters. Nothing when no
    // sequence is open.
    DecodedKeys finish();
    // Whether an escape sequence has begun and not ended yet.
    bool in_sequence() const { return length_ > 0; }

private:
    DecodedKeys plain_byte(std::uint8_t byte);
    DecodedKeys end_sequence(std::uint8_t final_byte);
    void reset();

    std::uint8_t sequence_[MAX_SEQUENCE_BYTES] = {};
    int length_ = 0;
    bool overflowed_ = false;
    bool after_cr_ = false;
};

} // namespace tarvell

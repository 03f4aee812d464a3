#pragma once
// The wait for keys of the console host and the terminal host: it polls a
// terminal or a pipe, reads what comes, feeds the key decoder, and ends an
// unfinished sequence (KeyDecoder::finish) once its timeout has passed
// without the rest. The hosts say what becomes of the keys.

#include "platform/terminal_input/key_decoder.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace tarvell {

// What an unfinished sequence's timeout counts from.
enum class EscapeClock : std::uint8_t {
    // Its first byte: the whole sequence must come within the timeout.
    SEQUENCE_START,
    // The last byte read: a sequence may come in pieces, each within it.
    LAST_BYTE,
};

struct KeyReaderOptions {
    KeyDecoderOptions decoder{};
    // Bytes taken by one read. One at a time leaves what the program does
    // not read in a shared pipe or file, for whoever reads it next.
    std::size_t read_bytes = 4096;
    EscapeClock escape_clock = EscapeClock::LAST_BYTE;
};

enum class KeyWait : std::uint8_t {
    KEYS,    // deliver said a key is there
    TIME_UP, // the timeout passed first
    ENDED,   // the input has ended: end of file, a hang-up, a read error
};

class KeyReader {
public:
    KeyReader(int fd, const KeyReaderOptions& options) : fd_(fd), options_(options), decoder_(options.decoder) {}

    // Waits up to timeout_ms (negative: no limit; 0: reads only what is
    // there already, until a poll finds nothing more). Decoded keys are
    // appended to keys; after every poll deliver() moves them where they
    // belong and says whether the wait is over. after_wake(), when given,
    // is called after every poll that did not end the wait. Once the input
    // has ended, every wait returns ENDED at its first poll.
    KeyWait wait(int timeout_ms, std::vector<KeyEntry>& keys, const std::function<bool()>& deliver,
                 const std::function<void()>& after_wake = {});

    // Bytes read elsewhere (typed while the terminal was asked something),
    // taken as if read here.
    void feed(std::string_view bytes, std::vector<KeyEntry>& keys);
    // Ends an unfinished sequence now.
    void finish(std::vector<KeyEntry>& keys) { decoder_.finish(keys); }

    bool ended() const { return ended_; }
    const KeyDecoder& decoder() const { return decoder_; }
    KeyDecoder& decoder() { return decoder_; }

private:
    void read_input(short events, std::vector<KeyEntry>& keys);
    void take_byte(std::uint8_t byte, std::uint64_t now_us, std::vector<KeyEntry>& keys);
    // Milliseconds left for the pending sequence, 0 when its time is up.
    int escape_left_ms() const;

    int fd_;
    KeyReaderOptions options_;
    KeyDecoder decoder_;
    std::uint64_t sequence_start_us_ = 0;
    std::uint64_t last_byte_us_ = 0;
    bool ended_ = false;
};

} // namespace tarvell

// The terminal key decoder on any bytes.
//
// Input: a byte choosing the options (the graphics host's defaults, the
// console's TEXT_INPUT_OPTIONS, or any mix of the three switches), then the
// bytes, fed one at a time; where the input holds the pair FE FD the
// decoder is finished instead, as the host does after a pause.
//
// Checked on every input:
//   - no more keys than bytes: a key always stands for bytes received;
//   - after finish() nothing is pending, and the decoder is back on its
//     feet: an "a" gives exactly the key 1E61h;
//   - held modifiers are only Shift, Ctrl and Alt bits, and no key carries
//     Scroll Lock or Insert;
//   - the printable ASCII bytes of the input, fed alone to a fresh decoder,
//     give one key each, with that character.

#include "fuzz/support/fuzz_check.hpp"
#include "platform/terminal_input/key_decoder.hpp"

#include <string>
#include <vector>

using namespace tarvell;

namespace {

constexpr std::size_t MAX_BYTES = 4096;

KeyDecoderOptions options_of(std::uint8_t choice)
{
    if (choice % 4 == 0)
        return KeyDecoderOptions{};
    if (choice % 4 == 1)
        return TEXT_INPUT_OPTIONS;
    KeyDecoderOptions options;
    options.line_feed_is_enter = (choice & 0x10) != 0;
    options.eight_bit_characters = (choice & 0x20) != 0;
    options.terminal_replies = (choice & 0x40) != 0;
    options.escape_timeout_ms = choice;
    return options;
}

void check_keys(const std::vector<KeyEntry>& keys)
{
    for (const KeyEntry& key : keys)
        FUZZ_CHECK((key.shift_state & (SHIFT_SCROLL_LOCK | SHIFT_INSERT)) == 0,
                   "key " + std::to_string(key.code) + " with shift state " + std::to_string(key.shift_state));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > MAX_BYTES)
        return 0;
    const KeyDecoderOptions options = options_of(data[0]);
    KeyDecoder decoder(options);
    std::vector<KeyEntry> keys;
    std::size_t fed = 0;
    std::string printable;
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0xFE && i + 1 < size && data[i + 1] == 0xFD) {
            decoder.finish(keys);
            FUZZ_CHECK(!decoder.pending(), "pending after finish()");
            ++i;
            continue;
        }
        decoder.feed(data[i], keys);
        ++fed;
        if (data[i] >= 0x20 && data[i] < 0x7F)
            printable += static_cast<char>(data[i]);
        FUZZ_CHECK(keys.size() <= fed, std::to_string(keys.size()) + " keys from " + std::to_string(fed) + " bytes");
        FUZZ_CHECK((decoder.held_modifiers() & ~(SHIFT_LEFT | SHIFT_RIGHT | SHIFT_CTRL | SHIFT_ALT)) == 0,
                   "held modifiers " + std::to_string(decoder.held_modifiers()));
    }
    decoder.finish(keys);
    FUZZ_CHECK(keys.size() <= fed, std::to_string(keys.size()) + " keys from " + std::to_string(fed) + " bytes");
    FUZZ_CHECK(!decoder.pending(), "pending after finish()");
    check_keys(keys);

    std::vector<KeyEntry> after;
    decoder.feed('a', after);
    FUZZ_CHECK(after.size() == 1 && after[0].code == 0x1E61 && !decoder.pending(),
               "an \"a\" after finish() gave " + std::to_string(after.size()) + " keys");

    KeyDecoder fresh(options);
    std::vector<KeyEntry> typed;
    for (const char c : printable)
        fresh.feed(static_cast<std::uint8_t>(c), typed);
    fresh.finish(typed);
    FUZZ_CHECK(typed.size() == printable.size(),
               std::to_string(printable.size()) + " printable bytes gave " + std::to_string(typed.size()) + " keys");
    for (std::size_t i = 0; i < typed.size(); ++i)
        FUZZ_CHECK((typed[i].code & 0xFF) == static_cast<std::uint8_t>(printable[i]),
                   "printable byte " + std::to_string(static_cast<int>(printable[i])) + " gave key " +
                       std::to_string(typed[i].code));
    return 0;
}

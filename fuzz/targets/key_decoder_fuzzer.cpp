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
//     give one key each, with that character;
//   - every sequence of the table below, a terminal's keys written out by
//     hand, gives its one key and shift state, and only with its last
//     byte: fed to a fresh decoder (once for each option byte, as nothing
//     else changes it), and at every point of the input, after the bytes
//     before it (and a pause, as the host makes one, where they left a
//     sequence unfinished).

#include "fuzz/support/fuzz_check.hpp"
#include "platform/terminal_input/key_decoder.hpp"

#include <iomanip>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

using namespace tarvell;

namespace {

constexpr std::size_t MAX_BYTES = 4096;

constexpr std::uint8_t NUM = SHIFT_NUM_LOCK;
constexpr std::uint8_t SHIFT = SHIFT_NUM_LOCK | SHIFT_LEFT;
constexpr std::uint8_t CTRL = SHIFT_NUM_LOCK | SHIFT_CTRL;
constexpr std::uint8_t ALT = SHIFT_NUM_LOCK | SHIFT_ALT;

// What a terminal sends for a key, and the PC key code and shift state it
// stands for, under every option set.
struct KnownSequence {
    std::string_view bytes;
    KeyCode code;
    std::uint8_t shift_state;
};

// clang-format off
constexpr KnownSequence KNOWN_SEQUENCES[] = {
    // characters (not CR or LF, which some options read with the byte after)
    {"a", 0x1E61, NUM}, {"A", 0x1E41, SHIFT}, {"1", 0x0231, NUM}, {"!", 0x0221, SHIFT}, {" ", 0x3920, NUM},
    {"\t", 0x0F09, NUM}, {"\x7f", 0x0E08, NUM}, {"\x08", 0x0E08, NUM}, {"\x01", 0x1E01, CTRL},
    // the cursor keys, xterm's CSI and SS3 forms, and rxvt's Shift+arrows
    {"\x1b[A", 0x4800, NUM}, {"\x1b[B", 0x5000, NUM}, {"\x1b[C", 0x4D00, NUM}, {"\x1b[D", 0x4B00, NUM},
    {"\x1bOA", 0x4800, NUM}, {"\x1bOB", 0x5000, NUM}, {"\x1bOC", 0x4D00, NUM}, {"\x1bOD", 0x4B00, NUM},
    {"\x1b[a", 0x4800, SHIFT}, {"\x1b[b", 0x5000, SHIFT}, {"\x1b[c", 0x4D00, SHIFT}, {"\x1b[d", 0x4B00, SHIFT},
    {"\x1b[1;2C", 0x4D00, SHIFT}, {"\x1b[1;5D", 0x7300, CTRL}, {"\x1b[1;5C", 0x7400, CTRL},
    {"\x1b[1;3A", 0x9800, ALT}, {"\x1b[1;2:1C", 0x4D00, SHIFT},
    // the editing keys
    {"\x1b[H", 0x4700, NUM}, {"\x1b[F", 0x4F00, NUM}, {"\x1bOH", 0x4700, NUM}, {"\x1bOF", 0x4F00, NUM},
    {"\x1b[1~", 0x4700, NUM}, {"\x1b[2~", 0x5200, NUM}, {"\x1b[3~", 0x5300, NUM}, {"\x1b[4~", 0x4F00, NUM},
    {"\x1b[5~", 0x4900, NUM}, {"\x1b[6~", 0x5100, NUM}, {"\x1b[7~", 0x4700, NUM}, {"\x1b[8~", 0x4F00, NUM},
    {"\x1b[6;5~", 0x7600, CTRL}, {"\x1b[Z", 0x0F00, SHIFT},
    // the function keys: SS3, CSI number ~, the Linux console's, with Shift
    {"\x1bOP", 0x3B00, NUM}, {"\x1bOQ", 0x3C00, NUM}, {"\x1bOR", 0x3D00, NUM}, {"\x1bOS", 0x3E00, NUM},
    {"\x1b[11~", 0x3B00, NUM}, {"\x1b[12~", 0x3C00, NUM}, {"\x1b[13~", 0x3D00, NUM}, {"\x1b[14~", 0x3E00, NUM},
    {"\x1b[15~", 0x3F00, NUM}, {"\x1b[17~", 0x4000, NUM}, {"\x1b[18~", 0x4100, NUM}, {"\x1b[19~", 0x4200, NUM},
    {"\x1b[20~", 0x4300, NUM}, {"\x1b[21~", 0x4400, NUM},
    {"\x1b[[A", 0x3B00, NUM}, {"\x1b[[B", 0x3C00, NUM}, {"\x1b[[C", 0x3D00, NUM}, {"\x1b[[D", 0x3E00, NUM},
    {"\x1b[[E", 0x3F00, NUM}, {"\x1bO2P", 0x5400, SHIFT}, {"\x1b[1;2R", 0x5600, SHIFT}, {"\x1b[21;2~", 0x5D00, SHIFT},
    // the keypad in application mode, Num Lock on; its middle key without it
    {"\x1bOp", 0x5230, NUM}, {"\x1bOq", 0x4F31, NUM}, {"\x1bOr", 0x5032, NUM}, {"\x1bOs", 0x5133, NUM},
    {"\x1bOt", 0x4B34, NUM}, {"\x1bOu", 0x4C35, NUM}, {"\x1bOv", 0x4D36, NUM}, {"\x1bOw", 0x4737, NUM},
    {"\x1bOx", 0x4838, NUM}, {"\x1bOy", 0x4939, NUM}, {"\x1bOn", 0x532E, NUM}, {"\x1bOj", 0x372A, NUM},
    {"\x1bOk", 0x4E2B, NUM}, {"\x1bOm", 0x4A2D, NUM}, {"\x1bOM", 0x1C0D, NUM}, {"\x1b[E", 0x4C00, 0},
    // the kitty keyboard protocol's reports
    {"\x1b[99u", 0x2E63, NUM}, {"\x1b[99;2u", 0x2E43, SHIFT}, {"\x1b[27u", 0x011B, NUM}, {"\x1b[13u", 0x1C0D, NUM},
    {"\x1b[127u", 0x0E08, NUM}, {"\x1b[97;5u", 0x1E01, CTRL}, {"\x1b[97;1:2u", 0x1E61, NUM},
    {"\x1b[57407u", 0x4838, NUM}, {"\x1b[57414u", 0x1C0D, NUM}, {"\x1b[57419u", 0x4800, 0},
};
// clang-format on

std::string hex(unsigned value)
{
    std::ostringstream out;
    out << std::hex << std::uppercase << std::setw(4) << std::setfill('0') << value;
    return out.str();
}

std::string shown(std::string_view bytes)
{
    std::string text;
    for (const char c : bytes)
        text += c >= 0x20 && c < 0x7F ? std::string(1, c) : "\\x" + hex(static_cast<std::uint8_t>(c)).substr(2);
    return text;
}

// Feeds a known sequence to a decoder standing at no sequence: nothing
// before its last byte, then exactly its key.
void check_known(KeyDecoder& decoder, const KnownSequence& known, const char* where)
{
    // Kept from call to call: this runs at every byte of every input.
    static std::vector<KeyEntry> keys;
    keys.clear();
    for (std::size_t i = 0; i < known.bytes.size(); ++i) {
        decoder.feed(static_cast<std::uint8_t>(known.bytes[i]), keys);
        if (i + 1 < known.bytes.size())
            FUZZ_CHECK(keys.empty() && decoder.pending(),
                       shown(known.bytes) + " " + where + ": a key or no sequence after byte " + std::to_string(i + 1));
    }
    FUZZ_CHECK(keys.size() == 1 && keys[0].code == known.code && keys[0].shift_state == known.shift_state,
               shown(known.bytes) + " " + where + " gave " + std::to_string(keys.size()) + " keys" +
                   (keys.empty() ? "" : ", the first " + hex(keys[0].code) + " shift " + hex(keys[0].shift_state)) +
                   ", not " + hex(known.code) + " shift " + hex(known.shift_state));
    FUZZ_CHECK(!decoder.pending(), shown(known.bytes) + " " + where + " left a sequence pending");
}

// A known sequence where the decoder stands now, on a copy of it.
void check_known_here(const KeyDecoder& decoder, std::size_t position)
{
    constexpr std::size_t KNOWN = sizeof KNOWN_SEQUENCES / sizeof KNOWN_SEQUENCES[0];
    KeyDecoder here = decoder;
    static std::vector<KeyEntry> ignored;
    if (here.pending())
        here.finish(ignored);
    ignored.clear();
    check_known(here, KNOWN_SEQUENCES[position % KNOWN], "after the input's first bytes and a pause");
}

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
    // On its own, once for each option byte.
    static bool checked_alone[256] = {};
    if (!checked_alone[data[0]]) {
        for (const KnownSequence& known : KNOWN_SEQUENCES) {
            KeyDecoder fresh(options);
            check_known(fresh, known, "on its own");
        }
        checked_alone[data[0]] = true;
    }
    KeyDecoder decoder(options);
    std::vector<KeyEntry> keys;
    std::size_t fed = 0;
    std::string printable;
    for (std::size_t i = 1; i < size; ++i) {
        check_known_here(decoder, i);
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

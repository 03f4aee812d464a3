// The terminal reply parser on any bytes.
//
// Checked on every input:
//   - the bytes it hands on as typed keys are the input's own bytes, in
//     order (a subsequence of the input), and all of them when the input
//     holds no ESC, with no ability found and no answer complete;
//   - an ability or the end of the answers is reported only when the input
//     holds an answer of that kind (kitty graphics: "ESC _ Gi=31"; the
//     others: "ESC [ ?"), and sixel only together with the device
//     attributes that end the probe;
//   - after finish() the parser is back on its feet: the three usual
//     answers give all three abilities and complete the probe, and add
//     nothing to the typed bytes.

#include "fuzz/support/fuzz_check.hpp"
#include "platform/terminal/terminal_reply_parser.hpp"

#include <string>
#include <string_view>

using namespace tarvell;

namespace {

constexpr std::size_t MAX_BYTES = 4096;

bool is_subsequence(std::string_view part, std::string_view whole)
{
    std::size_t at = 0;
    for (const char c : part) {
        while (at < whole.size() && whole[at] != c)
            ++at;
        if (at == whole.size())
            return false;
        ++at;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > MAX_BYTES)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    TerminalReplyParser parser;
    for (const char c : input)
        parser.feed(static_cast<std::uint8_t>(c));
    parser.finish();

    const TerminalAbilities found = parser.abilities();
    const std::string typed = parser.other_bytes();
    FUZZ_CHECK(is_subsequence(typed, input), "typed bytes that the input does not hold in that order");
    if (input.find('\x1b') == std::string_view::npos) {
        FUZZ_CHECK(typed == input, "bytes without ESC were not all handed on");
        FUZZ_CHECK(!parser.complete() && !found.sixel && !found.kitty_graphics && !found.kitty_keyboard,
                   "an answer found in bytes without ESC");
    }
    const bool csi_answer = input.find("\x1b[?") != std::string_view::npos;
    FUZZ_CHECK(!parser.complete() || csi_answer, "complete without device attributes");
    FUZZ_CHECK(!found.kitty_keyboard || csi_answer, "kitty keyboard without its answer");
    FUZZ_CHECK(!found.sixel || parser.complete(), "sixel without the device attributes");
    FUZZ_CHECK(!found.kitty_graphics || input.find("\x1b_Gi=31") != std::string_view::npos,
               "kitty graphics without its answer");

    for (const char c : std::string_view("\x1b_Gi=31;OK\x1b\\\x1b[?0u\x1b[?62;4c"))
        parser.feed(static_cast<std::uint8_t>(c));
    FUZZ_CHECK(parser.complete() && parser.abilities().sixel && parser.abilities().kitty_graphics &&
                   parser.abilities().kitty_keyboard,
               "the usual answers after finish() were not all read");
    FUZZ_CHECK(parser.other_bytes() == typed, "the usual answers were handed on as typed bytes");
    return 0;
}

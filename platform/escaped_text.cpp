/*
 * Makes arbitrary bytes printable: well-formed UTF-8 passes through, while control characters and
 * bytes that form no valid sequence become \xNN. escaped_text walks the input and asks
 * utf8_sequence_length at each position how much to take, 0 meaning malformed. quoted_text cuts
 * its input first and has only the rest escaped.
 */
#include "platform/escaped_text.hpp"

#include <cstdint>

namespace tarvell {

namespace {

void append_escape(std::string& out, std::uint8_t byte)
{
    constexpr char HEX[] = "0123456789ABCDEF";
    out += "\\x";
    out += HEX[byte >> 4];
    out += HEX[byte & 0x0F];
}

} // namespace

std::size_t utf8_sequence_length(std::string_view text)
{
    if (text.empty())
        return 0;
    const auto lead = static_cast<std::uint8_t>(text[0]);
    if (lead < 0x80)
        return 1;
    // The range of the second byte depends on the lead byte: that is what
    // keeps out overlong forms, UTF-16 surrogates and code points past
    // U+10FFFF.
    std::size_t length = 0;
    std::uint8_t second_min = 0x80;
    std::uint8_t second_max = 0xBF;
    // C0 and C1 could only start overlong two-byte forms, so leads begin at C2.
    if (lead >= 0xC2 && lead < 0xE0) {
        length = 2;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        length = 3;
        // ED A0 80 would be the surrogate U+D800; capping ED's second byte at 9F refuses it.
        if (lead == 0xE0)
            second_min = 0xA0;
        else if (lead == 0xED)
            second_max = 0x9F;
    } else if (lead >= 0xF0 && lead < 0xF5) {
        length = 4;
        if (lead == 0xF0)
            second_min = 0x90;
        else if (lead == 0xF4)
            second_max = 0x8F;
    } else {
        return 0;
    }
    // Must come before text[1] is read; a sequence cut off by the end counts as malformed.
    if (text.size() < length)
        return 0;
    const auto second = static_cast<std::uint8_t>(text[1]);
    if (second < second_min || second > second_max)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if ((static_cast<std::uint8_t>(text[i]) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

std::string escaped_text(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<std::uint8_t>(text[at]);
        const std::size_t length = utf8_sequence_length(text.substr(at));
        // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F in UTF-8.
        const bool c1_in_utf8 = length == 2 && byte == 0xC2 && static_cast<std::uint8_t>(text[at + 1]) <= 0x9F;
        const bool control = byte < 0x20 || byte == 0x7F;
        if (length == 0 || control || c1_in_utf8) {
            // A malformed lead costs one byte, so E2 41 gives \xE2 and then a plain A; a C1
            // control takes both its bytes.
            const std::size_t escaped = c1_in_utf8 ? 2 : 1;
            for (std::size_t i = 0; i < escaped; ++i)
                append_escape(out, static_cast<std::uint8_t>(text[at + i]));
            at += escaped;
            continue;
        }
        out.append(text.substr(at, length));
        at += length;
    }
    return out;
}

std::string quoted_text(std::string_view text, std::size_t max_bytes)
{
    const bool cut = text.size() > max_bytes;
    // max_bytes counts input bytes before escaping; a cut inside C3 BC leaves C3, shown as \xC3.
    std::string out = "\"" + escaped_text(text.substr(0, cut ? max_bytes : text.size()));
    if (cut)
        out += "...";
    out += '"';
    return out;
}

} // namespace tarvell

/*
 * Turns untrusted text into text that can be shown in a message, for a string, a caller's buffer
 * or a quoted name. All three forms go through escape_pieces, which uses decode_utf8 to split the
 * input into pieces that are kept or escaped whole.
 */
#include "platform/text/escaped_text.hpp"

#include "platform/text/utf8_decoder.hpp"

#include <cstdint>

namespace tarvell {

namespace {

// Hands each piece of the escaped text to put, in order: kept bytes as they
// are, escapes as their four characters.
template <typename Put>
void escape_pieces(std::string_view text, Put put)
{
    constexpr char HEX[] = "0123456789ABCDEF";
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<std::uint8_t>(text[at]);
        const std::size_t length = decode_utf8(text.substr(at)).length;
        // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F in UTF-8.
        const bool c1_in_utf8 = length == 2 && byte == 0xC2 && static_cast<std::uint8_t>(text[at + 1]) <= 0x9F;
        const bool control = byte < 0x20 || byte == 0x7F;
        // An ill-formed sequence is escaped one byte at a time, and decoding resumes at the next
        // byte: E2 82 41 gives \xE2\x82A.
        if (length == 0 || control || c1_in_utf8) {
            const std::size_t escaped = c1_in_utf8 ? 2 : 1;
            for (std::size_t i = 0; i < escaped; ++i) {
                const auto escaped_byte = static_cast<std::uint8_t>(text[at + i]);
                const char escape[4] = {'\\', 'x', HEX[escaped_byte >> 4], HEX[escaped_byte & 0x0F]};
                // The view points into a local array, so put must use or copy it before returning.
                put(std::string_view(escape, sizeof escape));
            }
            at += escaped;
            continue;
        }
        put(text.substr(at, length));
        at += length;
    }
}

} // namespace

std::string escaped_text(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    escape_pieces(text, [&](std::string_view piece) { out.append(piece); });
    return out;
}

const char* escape_text_into(std::string_view text, char* buffer, std::size_t size)
{
    if (buffer == nullptr || size == 0)
        return "";
    std::size_t used = 0;
    bool full = false;
    escape_pieces(text, [&](std::string_view piece) {
        // used never exceeds size - 1, so the subtraction cannot wrap. Once full is set it stays
        // set; otherwise a short later piece could follow a gap.
        full = full || piece.size() > size - 1 - used;
        if (full)
            return;
        piece.copy(buffer + used, piece.size());
        used += piece.size();
    });
    buffer[used] = '\0';
    return buffer;
}

std::string quoted_text(std::string_view text, std::size_t max_bytes)
{
    // The limit counts bytes before escaping, so the result may be longer. A cut inside a
    // character leaves its first bytes to be escaped.
    const bool cut = text.size() > max_bytes;
    std::string out = "\"" + escaped_text(text.substr(0, cut ? max_bytes : text.size()));
    if (cut)
        out += "...";
    out += '"';
    return out;
}

} // namespace tarvell

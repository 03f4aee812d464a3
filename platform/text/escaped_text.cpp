#include "platform/text/escaped_text.hpp"

#include "platform/text/utf8_decoder.hpp"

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

std::string escaped_text(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<std::uint8_t>(text[at]);
        const std::size_t length = decode_utf8(text.substr(at)).length;
        // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F in UTF-8.
        const bool c1_in_utf8 = length == 2 && byte == 0xC2 && static_cast<std::uint8_t>(text[at + 1]) <= 0x9F;
        const bool control = byte < 0x20 || byte == 0x7F;
        if (length == 0 || control || c1_in_utf8) {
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
    std::string out = "\"" + escaped_text(text.substr(0, cut ? max_bytes : text.size()));
    if (cut)
        out += "...";
    out += '"';
    return out;
}

} // namespace tarvell

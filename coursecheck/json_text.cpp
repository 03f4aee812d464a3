/*
 * Writes outside bytes as JSON strings straight to the stream, once as readable text that may lose
 * bad bytes and once as hex that loses nothing.
 */
#include "coursecheck/json_text.hpp"

#include "platform/text/utf8_decoder.hpp"

namespace tarvell {

namespace {

bool is_control(char32_t code_point)
{
    return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F);
}

} // namespace

void write_json_string(std::FILE* out, std::string_view text)
{
    std::fputc('"', out);
    std::size_t at = 0;
    while (at < text.size()) {
        const Utf8Character character = decode_utf8(text.substr(at));
        // Length 0 marks malformed input; stepping one byte keeps the loop moving and lets
        // decoding resume at the next byte.
        if (character.length == 0) {
            std::fputs("\\ufffd", out);
            ++at;
            continue;
        }
        if (character.code_point == '"' || character.code_point == '\\') {
            std::fputc('\\', out);
            std::fputc(static_cast<int>(character.code_point), out);
        } else if (is_control(character.code_point)) {
            // Four digits are enough, as control characters end at 0x9F: ESC becomes 001b after
            // the backslash and u.
            std::fprintf(out, "\\u%04x", static_cast<unsigned>(character.code_point));
        } else {
            std::fwrite(text.data() + at, 1, character.length, out);
        }
        at += character.length;
    }
    std::fputc('"', out);
}

void write_json_hex(std::FILE* out, std::string_view bytes)
{
    std::fputc('"', out);
    // Where char is signed, byte 0xFF would widen to ffffffff; going through unsigned char keeps
    // it at ff.
    for (const char byte : bytes)
        std::fprintf(out, "%02x", static_cast<unsigned>(static_cast<unsigned char>(byte)));
    std::fputc('"', out);
}

} // namespace tarvell

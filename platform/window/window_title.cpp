#include "window_title.hpp"

#include <cstdint>
#include <cstring>

namespace tarvell {

namespace {

// The length of the well-formed UTF-8 sequence at text, 0 when there is
// none. Overlong forms, UTF-16 surrogates and code points past U+10FFFF
// are not UTF-8: the range of the second byte depends on the lead byte.
std::size_t utf8_sequence_length(const unsigned char* text)
{
    const unsigned char lead = text[0];
    std::size_t length = 0;
    unsigned char second_min = 0x80;
    unsigned char second_max = 0xBF;
    if (lead >= 0xC2 && lead < 0xE0) {
        length = 2;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        length = 3;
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
    if (text[1] < second_min || text[1] > second_max)
        return 0; // also stops at the terminating NUL
    for (std::size_t i = 2; i < length; ++i) {
        if ((text[i] & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

void append_name(std::string& title, const char* name)
{
    const auto* text = reinterpret_cast<const unsigned char*>(name);
    // Long names are cut; a title bar shows little more anyway.
    constexpr std::size_t MAX_NAME_BYTES = 200;
    const std::size_t start = title.size();
    for (std::size_t at = 0; text[at] != '\0' && title.size() - start < MAX_NAME_BYTES;) {
        const unsigned char byte = text[at];
        if (byte < 0x20 || byte == 0x7F) {
            title += '?';
            ++at;
        } else if (byte < 0x80) {
            title += static_cast<char>(byte);
            ++at;
        } else if (const std::size_t length = utf8_sequence_length(text + at); length > 0) {
            title.append(name + at, length);
            at += length;
        } else {
            title += static_cast<char>(0xC0 | (byte >> 6));
            title += static_cast<char>(0x80 | (byte & 0x3F));
            ++at;
        }
    }
}

} // namespace

std::string window_title(const char* program_name, const char* document_name, bool program_ended)
{
    std::string title;
    append_name(title, program_name != nullptr && program_name[0] != '\0' ? program_name : "tarvell");
    if (document_name != nullptr && document_name[0] != '\0') {
        title += " - ";
        append_name(title, document_name);
    }
    if (program_ended)
        title += " - ended: press a key or close the window";
    return title;
}

} // namespace tarvell

#include "platform/window_title.hpp"

#include "platform/escaped_text.hpp"
#include "platform/utf8_decoder.hpp"

#include <cstdint>
#include <string_view>

namespace tarvell {

namespace {

bool is_c0_or_delete(std::uint8_t byte)
{
    return byte < 0x20 || byte == 0x7F;
}

// The C1 controls, U+0080 to U+009F: C2 80 to C2 9F in UTF-8, and the
// same values as Latin-1 bytes.
bool is_c1(std::uint8_t byte)
{
    return byte >= 0x80 && byte <= 0x9F;
}

void append_name(std::string& title, std::string_view name)
{
    // Long names are cut; a title bar shows little more anyway. Whole
    // characters are appended, so the cut never splits one.
    constexpr std::size_t MAX_NAME_BYTES = 200;
    const std::size_t start = title.size();
    for (std::size_t at = 0; at < name.size() && title.size() - start < MAX_NAME_BYTES;) {
        const auto byte = static_cast<std::uint8_t>(name[at]);
        const std::size_t length = decode_utf8(name.substr(at)).length;
        if (length == 1) {
            title += is_c0_or_delete(byte) ? '?' : static_cast<char>(byte);
        } else if (length == 2 && byte == 0xC2 && is_c1(static_cast<std::uint8_t>(name[at + 1]))) {
            title += '?';
        } else if (length > 1) {
            title.append(name.substr(at, length));
        } else if (is_c1(byte)) {
            title += '?';
        } else {
            // Not UTF-8: the byte read as Latin-1.
            title += static_cast<char>(0xC0 | (byte >> 6));
            title += static_cast<char>(0x80 | (byte & 0x3F));
        }
        at += length > 0 ? length : 1;
    }
}

} // namespace

std::string window_title(const char* program_name, const char* document_name, std::int16_t hole, std::int16_t holes,
                         bool program_ended, bool unsaved)
{
    std::string title;
    append_name(title, program_name != nullptr && program_name[0] != '\0' ? program_name : "tarvell");
    if (document_name != nullptr && document_name[0] != '\0') {
        title += " - ";
        append_name(title, document_name);
    }
    if (unsaved)
        title += '*';
    if (holes > 0)
        title += " - hole " + std::to_string(hole) + "/" + std::to_string(holes);
    if (program_ended)
        title += " - ended: press a key or close the window";
    return title;
}

} // namespace tarvell

/*
 * Converts file names between the programs' one-byte characters and the UTF-8 used on disk, and
 * finds control characters in disk names. disk_file_name looks at the disk when a name is not
 * UTF-8. program_file_name judges by the bytes alone and gives the disk name back when the short
 * form would be read differently.
 */
#include "platform/files/file_name_encoding.hpp"

#include "platform/text/utf8_decoder.hpp"

#include <cstdint>
#include <sys/stat.h>

namespace tarvell {

namespace {

bool is_ascii(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

bool names_something(const std::string& name)
{
    // lstat does not follow links, so a dangling symlink also counts as a name in use.
    struct stat info {};
    return ::lstat(name.c_str(), &info) == 0;
}

std::string latin1_to_utf8(std::string_view text)
{
    std::string utf8;
    utf8.reserve(text.size() * 2);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8 += c;
        } else {
            // FC becomes C3 BC: the top two bits go into the lead, the low six into the second
            // byte.
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

} // namespace

bool is_utf8(std::string_view text)
{
    while (!text.empty()) {
        const Utf8Character character = decode_utf8(text);
        if (character.length == 0)
            return false;
        text.remove_prefix(character.length);
    }
    return true;
}

std::string disk_file_name(std::string_view name)
{
    if (is_ascii(name) || is_utf8(name))
        return std::string(name);
    std::string utf8 = latin1_to_utf8(name);
    std::string as_given(name);
    // The raw bytes win only when they alone name something; with both or neither present the
    // UTF-8 form is used.
    if (!names_something(utf8) && names_something(as_given))
        return as_given;
    return utf8;
}

std::string program_file_name(std::string_view disk_name)
{
    if (is_ascii(disk_name))
        return std::string(disk_name);
    // C3 83 C2 BC would shrink to C3 BC, itself valid UTF-8, so such a name is returned as it is
    // on disk.
    std::string bytes;
    std::string_view rest = disk_name;
    while (!rest.empty()) {
        const Utf8Character character = decode_utf8(rest);
        if (character.length == 0 || character.code_point > 0xFF)
            return std::string(disk_name);
        bytes += static_cast<char>(static_cast<unsigned char>(character.code_point));
        rest.remove_prefix(character.length);
    }
    // Bytes that read as UTF-8 would be opened as that other name.
    return is_utf8(bytes) ? std::string(disk_name) : bytes;
}

} // namespace tarvell

namespace tarvell {

bool has_control_character(std::string_view disk_name)
{
    if (is_ascii(disk_name)) {
        for (const char c : disk_name)
            if (c < 0x20 || c == 0x7F)
                return true;
        return false;
    }
    const bool utf8 = is_utf8(disk_name);
    std::string_view rest = disk_name;
    while (!rest.empty()) {
        std::uint32_t code = static_cast<unsigned char>(rest.front());
        std::size_t length = 1;
        // C3 80 in a UTF-8 name is U+00C0 and passes; in any other name the byte 80 alone counts
        // as a control. is_utf8 has accepted the whole name, so length is not 0 and the loop
        // advances.
        if (utf8 && code >= 0x80) {
            const Utf8Character character = decode_utf8(rest);
            code = character.code_point;
            length = character.length;
        }
        if (code < 0x20 || (code >= 0x7F && code <= 0x9F))
            return true;
        rest.remove_prefix(length);
    }
    return false;
}

} // namespace tarvell

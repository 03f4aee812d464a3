// The window title on any program and course file names.
//
// Input: a flags byte (1: the program has ended; 2: no program name; 4: no
// course file name), then the program name up to the first NUL byte and
// the course file name after it.
//
// Checked on every input:
//   - the title is valid UTF-8 (no overlong forms, surrogates or code
//     points past U+10FFFF) and holds no control character: none of
//     U+0000..U+001F, U+007F or the C1 controls U+0080..U+009F;
//   - it is never longer than two cut names and the fixed words;
//   - an ended program's title ends with the note that says so;
//   - names that are already clean UTF-8 and short are shown as they are:
//     "PROGRAM - COURSE" (and "tarvell" for no program name).

#include "fuzz/support/fuzz_check.hpp"
#include "platform/machine/window_title.hpp"

#include <cstdio>
#include <string>
#include <string_view>

using namespace tarvell;

namespace {

constexpr std::size_t MAX_BYTES = 2048;
constexpr std::string_view ENDED_NOTE = " - ended: press a key or close the window";

// The code points of text when it is valid UTF-8; false otherwise.
bool decode_utf8(std::string_view text, std::u32string& code_points)
{
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        int length = 0;
        char32_t value = 0;
        if (lead < 0x80) {
            length = 1;
            value = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            value = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            value = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            value = lead & 0x07;
        } else {
            return false;
        }
        if (at + length > text.size())
            return false;
        for (int i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            if ((next & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (next & 0x3F);
        }
        const char32_t lowest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (value < lowest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        code_points.push_back(value);
        at += length;
    }
    return true;
}

bool is_control(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Valid UTF-8 without control characters.
bool is_clean(std::string_view text)
{
    std::u32string code_points;
    if (!decode_utf8(text, code_points))
        return false;
    for (const char32_t c : code_points)
        if (is_control(c))
            return false;
    return true;
}

// The title's bytes in hex, the first 48 of them.
std::string hex(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < 48; ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02X ", static_cast<unsigned char>(text[i]));
        out += byte;
    }
    return text.size() > 48 ? out + "..." : out;
}

std::string code_point_name(char32_t c)
{
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > MAX_BYTES)
        return 0;
    const std::uint8_t flags = data[0];
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t split = rest.find('\0');
    const std::string program = rest.substr(0, split);
    const std::string course = split == std::string::npos ? std::string() : rest.substr(split + 1);
    const bool ended = (flags & 1) != 0;
    const char* program_name = (flags & 2) ? nullptr : program.c_str();
    const char* course_name = (flags & 4) ? nullptr : course.c_str();

    const std::string title = window_title(program_name, course_name, ended);

    std::u32string code_points;
    FUZZ_CHECK(decode_utf8(title, code_points), "title is not UTF-8: " + hex(title));
    for (std::size_t i = 0; i < code_points.size(); ++i)
        FUZZ_CHECK(!is_control(code_points[i]), "character " + std::to_string(i) + " of the title is the control " +
                                                    code_point_name(code_points[i]) + ": " + hex(title));
    // Each name is cut after at most 200 bytes of title, plus one
    // character of up to four bytes.
    FUZZ_CHECK(title.size() <= 2 * 204 + 3 + ENDED_NOTE.size(), "title of " + std::to_string(title.size()) + " bytes");
    FUZZ_CHECK(!ended || title.ends_with(ENDED_NOTE), "an ended program's title without the note: " + title);

    // A name's own string ends at its first NUL.
    const std::string shown_program = program_name != nullptr ? std::string(program_name) : std::string();
    const std::string shown_course = course_name != nullptr ? std::string(course_name) : std::string();
    if (shown_program.size() < 150 && shown_course.size() < 150 && is_clean(shown_program) && is_clean(shown_course)) {
        std::string expected = shown_program.empty() ? "tarvell" : shown_program;
        if (!shown_course.empty())
            expected += " - " + shown_course;
        if (ended)
            expected += ENDED_NOTE;
        FUZZ_CHECK(title == expected, "clean names shown as \"" + title + "\", not \"" + expected + "\"");
    }
    return 0;
}

/*
 * Decodes the one character at the start of a text, checking each byte as it is read and leaving
 * length at 0 unless the whole sequence is well formed.
 */
#include "platform/utf8_decoder.hpp"

#include <cstdint>

namespace tarvell {

Utf8Character decode_utf8(std::string_view text)
{
    Utf8Character found;
    if (text.empty())
        return found;
    const auto lead = static_cast<std::uint8_t>(text[0]);
    if (lead < 0x80) {
        found.code_point = lead;
        found.length = 1;
        return found;
    }
    // The range of the second byte depends on the lead byte: that is what
    // keeps out overlong forms, surrogates and code points past U+10FFFF.
    std::size_t length = 0;
    char32_t code_point = 0;
    std::uint8_t second_min = 0x80;
    std::uint8_t second_max = 0xBF;
    if (lead >= 0xC2 && lead < 0xE0) {
        length = 2;
        code_point = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        length = 3;
        code_point = lead & 0x0Fu;
        if (lead == 0xE0)
            second_min = 0xA0;
        else if (lead == 0xED)
            second_max = 0x9F;
    } else if (lead >= 0xF0 && lead < 0xF5) {
        length = 4;
        code_point = lead & 0x07u;
        if (lead == 0xF0)
            second_min = 0x90;
        else if (lead == 0xF4)
            second_max = 0x8F;
    } else {
        // Reached by a stray continuation byte, by C0 and C1, which could only start overlong
        // forms, and by F5 to FF.
        return found;
    }
    for (std::size_t i = 1; i < length; ++i) {
        // Earlier bytes have passed their range check by now, so E0 9F is refused outright, while
        // E2 82 is reported as cut short.
        if (i >= text.size()) {
            found.cut_short = true;
            return found;
        }
        const auto next = static_cast<std::uint8_t>(text[i]);
        const std::uint8_t low = i == 1 ? second_min : 0x80;
        const std::uint8_t high = i == 1 ? second_max : 0xBF;
        if (next < low || next > high)
            return found;
        // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
        code_point = (code_point << 6) | (next & 0x3Fu);
    }
    found.code_point = code_point;
    found.length = length;
    return found;
}

} // namespace tarvell

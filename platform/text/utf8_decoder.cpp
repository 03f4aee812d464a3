#include "platform/text/utf8_decoder.hpp"

#include <cstdint>

namespace tarvell {

namespace {

// The well-formed sequences by their lead byte: how long they are, and the
// range their second byte must lie in, which is what keeps out overlong
// forms, surrogates and code points past U+10FFFF. Every later byte is a
// continuation byte, 80 to BF.
struct LeadRule {
    std::uint8_t first_lead;
    std::uint8_t last_lead;
    std::size_t length;
    std::uint8_t second_min;
    std::uint8_t second_max;
};

// clang-format off
constexpr LeadRule LEAD_RULES[] = {
    {0xC2, 0xDF, 2, 0x80, 0xBF},
    {0xE0, 0xE0, 3, 0xA0, 0xBF}, // not below U+0800
    {0xE1, 0xEC, 3, 0x80, 0xBF},
    {0xED, 0xED, 3, 0x80, 0x9F}, // not the surrogates
    {0xEE, 0xEF, 3, 0x80, 0xBF},
    {0xF0, 0xF0, 4, 0x90, 0xBF}, // not below U+10000
    {0xF1, 0xF3, 4, 0x80, 0xBF},
    {0xF4, 0xF4, 4, 0x80, 0x8F}, // not past U+10FFFF
};
// clang-format on

} // namespace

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
    for (const LeadRule& rule : LEAD_RULES) {
        if (lead < rule.first_lead || lead > rule.last_lead)
            continue;
        // The lead byte's low bits: 5 of a 2-byte sequence, 4 of 3, 3 of 4.
        char32_t code_point = lead & (0x7Fu >> rule.length);
        for (std::size_t i = 1; i < rule.length; ++i) {
            if (i >= text.size()) {
                found.cut_short = true;
                return found;
            }
            const auto next = static_cast<std::uint8_t>(text[i]);
            const bool in_range = i == 1 ? next >= rule.second_min && next <= rule.second_max : (next & 0xC0) == 0x80;
            if (!in_range)
                return found;
            code_point = (code_point << 6) | (next & 0x3Fu);
        }
        found.code_point = code_point;
        found.length = rule.length;
        return found;
    }
    return found; // a continuation byte, C0, C1 or F5 to FF
}

} // namespace tarvell

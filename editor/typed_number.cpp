/*
 * Reads a line in one forward pass and writes value only once the number is known to fit.
 */
#include "editor/typed_number.hpp"

namespace tarvell {

namespace {

bool is_white_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

std::int16_t typed_number(const char* line, std::int16_t& value)
{
    constexpr std::int32_t LIMIT = 32768; // the magnitude of INT16_MIN
    const char* p = line;
    while (is_white_space(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    std::int32_t magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        magnitude = magnitude * 10 + (*p - '0');
        // Checking after each digit bounds the next step at 32768 * 10 + 9 = 327689, so 32 bits
        // are enough however many digits follow.
        if (magnitude > LIMIT)
            return 0;
    }
    // A magnitude of 32768 fits only with a minus sign.
    if (!negative && magnitude == LIMIT)
        return 0;
    value = static_cast<std::int16_t>(negative ? -magnitude : magnitude);
    return 1;
}

} // namespace tarvell

#pragma once
// The number of a typed answer line: leading white space skipped, then an
// optional sign and decimal digits, ended by the first other character; a
// line without digits is 0.

#include <cstdint>

namespace tarvell {

// 1 with the line's number in value; 0 when the number does not fit in
// signed 16 bits (value is then left alone).
std::int16_t typed_number(const char* line, std::int16_t& value);

} // namespace tarvell

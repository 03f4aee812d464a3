#pragma once
// The cell tables: which codes each plane knows, and which picture of the
// editor's picture file shows each of them.

#include "course/hole_record.hpp"

#include <cstdint>

namespace tarvell {

inline constexpr const char* PICTURE_FILE_NAME = "vendrall.cg2";
// Picture k of the file is terrain code k, picture 10 + k slope code k.
inline constexpr std::int16_t FIRST_SLOPE_PICTURE = 10;

// Whether a code is in its plane's table (and so has a picture).
constexpr bool terrain_in_table(std::int16_t code)
{
    return code >= 0 && code < TERRAIN_CODES;
}
constexpr bool slope_in_table(std::int16_t code)
{
    return code >= 0 && code < SLOPE_CODES;
}

} // namespace tarvell

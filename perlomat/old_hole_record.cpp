#include "old_hole_record.hpp"

namespace tarvell {

std::int16_t convert_terrain(std::int16_t old_value)
{
    // The old numbering had five kinds each of banker, pond and green ring;
    // the current one keeps one of each.
    if (old_value < 0 || old_value > OLD_TERRAIN_HIGHEST)
        return NO_TERRAIN_CODE;
    if (old_value <= 2)
        return old_value; // tee, fairway and rough keep their values
    if (old_value <= 7)
        return TERRAIN_BANKER;
    if (old_value <= 12)
        return TERRAIN_POND;
    if (old_value == 13)
        return TERRAIN_WOODS;
    if (old_value == 14)
        return TERRAIN_GREEN;
    if (old_value <= 19)
        return TERRAIN_GREEN_RING;
    return TERRAIN_JUMP;
}

} // namespace tarvell

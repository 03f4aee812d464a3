#include "perlomat/old_hole_record.hpp"

#include <cstring>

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

namespace {

// Sixteen cells at once, in the compiler's portable vector type. Lanes are
// signed, so that each compare is one instruction; a compare gives a lane
// of all ones (-1) where it holds, so subtracting it adds one. Values from
// 128 up turn negative here, but they are above 20 and refused anyway.
using Cells16 = std::int8_t __attribute__((vector_size(16)));

// The old-to-current table as steps: each of the bounds 1, 2, 3, 8, 13, 14,
// 15 and 20 that an old value reaches adds one to its code.
Cells16 step_codes(Cells16 v)
{
    Cells16 code{};
    code -= v > 0;
    code -= v > 1;
    code -= v > 2;
    code -= v > 7;
    code -= v > 12;
    code -= v > 13;
    code -= v > 14;
    code -= v > 19;
    return code;
}

} // namespace

bool convert_terrain_cells(const std::uint8_t* old_cells, std::uint8_t* codes, int count)
{
    // No branch per cell: every cell is converted, the last few through a
    // vector padded with zeros (tees, which are valid), and one mark
    // gathers whether any old value was above 20.
    Cells16 beyond{};
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        Cells16 v;
        std::memcpy(&v, old_cells + i, sizeof v);
        const Cells16 code = step_codes(v);
        std::memcpy(codes + i, &code, sizeof code);
        beyond |= (v > OLD_TERRAIN_HIGHEST) | (v < 0);
    }
    if (i < count) {
        const std::size_t rest = static_cast<std::size_t>(count - i);
        Cells16 v{};
        std::memcpy(&v, old_cells + i, rest);
        const Cells16 code = step_codes(v);
        std::memcpy(codes + i, &code, rest);
        beyond |= (v > OLD_TERRAIN_HIGHEST) | (v < 0);
    }
    std::uint8_t any_beyond = 0;
    for (int lane = 0; lane < 16; ++lane)
        any_beyond |= static_cast<std::uint8_t>(beyond[lane]);
    return any_beyond == 0;
}

} // namespace tarvell

/*
 * Pins the conversion of old terrain values to current codes, one value at a time and a whole
 * plane at once. Fixed results come first; the plane test then takes convert_terrain as its
 * reference, so it proves agreement between the two functions and leaves the codes themselves to
 * the table.
 */
#include "perlomat/old_hole_record.hpp"

#include <gtest/gtest.h>

namespace tarvell {
namespace {

TEST(ConvertTerrain, EveryOldValueAndItsBounds)
{
    const std::int16_t expected[] = {
        TERRAIN_TEE,        TERRAIN_FAIRWAY,    TERRAIN_ROUGH,      TERRAIN_BANKER,     TERRAIN_BANKER,
        TERRAIN_BANKER,     TERRAIN_BANKER,     TERRAIN_BANKER,     TERRAIN_POND,       TERRAIN_POND,
        TERRAIN_POND,       TERRAIN_POND,       TERRAIN_POND,       TERRAIN_WOODS,      TERRAIN_GREEN,
        TERRAIN_GREEN_RING, TERRAIN_GREEN_RING, TERRAIN_GREEN_RING, TERRAIN_GREEN_RING, TERRAIN_GREEN_RING,
        TERRAIN_JUMP,
    };
    // The index is the old value, so a missing entry stops the build before the loop could read
    // past the end.
    static_assert(std::size(expected) == OLD_TERRAIN_HIGHEST + 1);
    for (std::int16_t old_value = 0; old_value <= OLD_TERRAIN_HIGHEST; ++old_value)
        EXPECT_EQ(convert_terrain(old_value), expected[old_value]) << old_value;
}

TEST(ConvertTerrain, ValuesWithoutCounterpartAreRefused)
{
    for (std::int16_t old_value : std::initializer_list<std::int16_t>{21, 22, 100, 255, -1, 32767})
        EXPECT_EQ(convert_terrain(old_value), NO_TERRAIN_CODE) << old_value;
}

TEST(ConvertTerrain, AWholePlaneConvertsAsEachCellAlone)
{
    // Every byte value, alone in a plane of valid cells and all together.
    for (int value = 0; value < 256; ++value) {
        std::uint8_t old_cells[PLANE_CELLS];
        for (int i = 0; i < PLANE_CELLS; ++i)
            old_cells[i] = static_cast<std::uint8_t>(i % (OLD_TERRAIN_HIGHEST + 1));
        // All 256 values fit in the 300 cells, so value and cell number coincide: 20 leaves cell
        // 20 unchanged, while 21 replaces a 0 and spoils the plane.
        old_cells[value % PLANE_CELLS] = static_cast<std::uint8_t>(value);
        std::uint8_t codes[PLANE_CELLS];
        const bool converted = convert_terrain_cells(old_cells, codes, PLANE_CELLS);
        EXPECT_EQ(converted, value <= OLD_TERRAIN_HIGHEST) << value;
        if (!converted)
            continue;
        for (int i = 0; i < PLANE_CELLS; ++i)
            ASSERT_EQ(codes[i], convert_terrain(old_cells[i])) << "cell " << i << ", value " << value;
    }
}

} // namespace
} // namespace tarvell

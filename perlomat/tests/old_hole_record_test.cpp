#include "old_hole_record.hpp"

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
    static_assert(std::size(expected) == OLD_TERRAIN_HIGHEST + 1);
    for (std::int16_t old_value = 0; old_value <= OLD_TERRAIN_HIGHEST; ++old_value)
        EXPECT_EQ(convert_terrain(old_value), expected[old_value]) << old_value;
}

TEST(ConvertTerrain, ValuesWithoutCounterpartAreRefused)
{
    for (std::int16_t old_value : {21, 22, 100, 255, -1, 32767})
        EXPECT_EQ(convert_terrain(old_value), NO_TERRAIN_CODE) << old_value;
}

} // namespace
} // namespace tarvell

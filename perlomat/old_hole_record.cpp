#include "old_hole_record.hpp"

namespace tarvell {

namespace {

// convert_terrain for every byte value; 0xFF for the values without a code.
struct TerrainTable {
    std::uint8_t codes[256];
};

constexpr std::uint8_t NO_CODE_BYTE = 0xFF;

} // namespace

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

bool convert_terrain_cells(const std::uint8_t* old_cells, std::uint8_t* codes, int count)
{
    static const TerrainTable table = [] {
        TerrainTable built{};
        for (int value = 0; value < 256; ++value) {
            const std::int16_t code = convert_terrain(static_cast<std::int16_t>(value));
            built.codes[value] = code == NO_TERRAIN_CODE ? NO_CODE_BYTE : static_cast<std::uint8_t>(code);
        }
        return built;
    }();
    // No branch per cell: every cell is converted, and one mark gathers
    // whether any had no code (only NO_CODE_BYTE has the top bit).
    std::uint8_t marks = 0;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t code = table.codes[old_cells[i]];
        codes[i] = code;
        marks |= code;
    }
    return (marks & 0x80) == 0;
}

} // namespace tarvell

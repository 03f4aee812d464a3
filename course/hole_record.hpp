#pragma once
// One hole of a course: the 602-byte record on disk, the in-memory hole
// map, and the terrain and slope codes with their editor keys and legends.
//
// A record is the marker FFh, the par, then the terrain plane and the slope
// plane of 300 bytes each, row by row (row 0 first, column 0 first within a
// row). A course file is nothing but such records back to back.

#include "platform/files/file_system.hpp"

#include <array>
#include <cstdint>

namespace tarvell {

inline constexpr std::int16_t HOLE_RECORD_SIZE = 602;
inline constexpr std::uint8_t RECORD_MARKER = 0xFF;
inline constexpr int GRID_COLUMNS = 30;
inline constexpr int GRID_ROWS = 10;
inline constexpr int PLANE_CELLS = GRID_COLUMNS * GRID_ROWS;
inline constexpr int RECORD_PAR_OFFSET = 1;
inline constexpr int RECORD_TERRAIN_OFFSET = 2;
inline constexpr int RECORD_SLOPE_OFFSET = 302;

enum TerrainCode : std::int16_t {
    TERRAIN_TEE = 0,
    TERRAIN_FAIRWAY = 1,
    TERRAIN_ROUGH = 2,
    TERRAIN_BANKER = 3,
    TERRAIN_POND = 4,
    TERRAIN_WOODS = 5,
    TERRAIN_GREEN = 6,
    TERRAIN_GREEN_RING = 7,
    TERRAIN_JUMP = 8,
    TERRAIN_BHALL = 9,
};
inline constexpr int TERRAIN_CODES = 10;

enum SlopeCode : std::int16_t {
    SLOPE_RIGHT = 0,
    SLOPE_DOWN = 1,
    SLOPE_LEFT = 2,
    SLOPE_UP = 3,
    SLOPE_CUP = 4,
    SLOPE_LEVEL = 5,
};
inline constexpr int SLOPE_CODES = 6;

// The in-memory form of one hole; planes indexed [x][y].
struct HoleMap {
    std::int16_t terrain[GRID_COLUMNS][GRID_ROWS];
    std::int16_t slope[GRID_COLUMNS][GRID_ROWS];
    std::int16_t par;
};

// The 602 bytes of one record.
struct HoleRecord {
    std::array<std::uint8_t, HOLE_RECORD_SIZE> bytes;
};

// Record byte of a cell.
constexpr int terrain_byte(int x, int y)
{
    return RECORD_TERRAIN_OFFSET + GRID_COLUMNS * y + x;
}
constexpr int slope_byte(int x, int y)
{
    return RECORD_SLOPE_OFFSET + GRID_COLUMNS * y + x;
}

// Composes a record: the marker, then the low 8 bits of the par and of
// every cell.
void encode_hole_record(const HoleMap& hole, HoleRecord& record);
// Widens every byte of a record into the map (the marker is ignored).
void decode_hole_record(const HoleRecord& record, HoleMap& hole);
// The same for the first count bytes of a record only (a record the file
// ends inside): the par and the cells they hold; the rest of the map stays.
void decode_record_start(const std::uint8_t* bytes, int count, HoleMap& hole);
// Writes the record's 602 bytes to an open file; 1, or 0 at the first
// failed write.
std::int16_t write_hole_record(FileSystem& files, FileHandle file, const HoleMap& hole);

// Every terrain cell to one code, every slope cell to another.
void fill_hole(HoleMap& hole, std::int16_t terrain, std::int16_t slope);

// A new hole: all rough, all level, par 4.
inline constexpr std::int16_t NEW_HOLE_PAR = 4;
void make_new_hole(HoleMap& hole);

// The pars a hole may have: the editor takes no other, and a course checker
// calls any other a fault.
inline constexpr std::int16_t LOWEST_PAR = 3;
inline constexpr std::int16_t HIGHEST_PAR = 5;

// The editor's legend texts, in legend order: terrain codes 0 to 6, 8 and 9
// (the ring, 7, has no key and no legend row), and slope codes 0 to 5.
inline constexpr int TERRAIN_LEGEND_ROWS = 9;
inline constexpr int SLOPE_LEGEND_ROWS = 6;
extern const char* const TERRAIN_LEGEND[TERRAIN_LEGEND_ROWS];
extern const char* const SLOPE_LEGEND[SLOPE_LEGEND_ROWS];

// A code's editor key is "a" plus the code; "h" (the ring) is no key.
constexpr char code_key_letter(std::int16_t code)
{
    return static_cast<char>('a' + code);
}

} // namespace tarvell

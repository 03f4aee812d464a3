/*
 * Converts a hole between the map of 16-bit cells and the byte record of a course file, and holds
 * the legend texts. Encoding fills all 602 bytes, which write_hole_record hands to the file as one
 * block. Decoding a whole or a cut-off record runs through the same loop, bounded by the byte
 * count. Neither direction checks the par or the codes.
 */
#include "course/hole_record.hpp"

namespace tarvell {

const char* const TERRAIN_LEGEND[TERRAIN_LEGEND_ROWS] = {
    "(a) Tee", "(b) Fairway", "(c) Rough", "(d) Banker", "(e) Pond", "(f) Woods", "(g) Green", "(i) Jump", "(j)B.hall",
};

const char* const SLOPE_LEGEND[SLOPE_LEGEND_ROWS] = {
    "(a) Right", "(b) Down", "(c) Left", "(d) Up", "(e) Cup", "(f) Level",
};

namespace {

// Values outside 0 to 255 do not survive a round trip: 300 is stored as 44, and -1 reads back as
// 255.
std::uint8_t low_byte(std::int16_t value)
{
    return static_cast<std::uint8_t>(value & 0xFF);
}

} // namespace

void encode_hole_record(const HoleMap& hole, HoleRecord& record)
{
    record.bytes[0] = RECORD_MARKER;
    record.bytes[RECORD_PAR_OFFSET] = low_byte(hole.par);
    for (int y = 0; y < GRID_ROWS; ++y) {
        for (int x = 0; x < GRID_COLUMNS; ++x) {
            // The map is indexed column first but the file runs row by row, so each cell is placed
            // singly; a block copy would scramble the grid.
            record.bytes[terrain_byte(x, y)] = low_byte(hole.terrain[x][y]);
            record.bytes[slope_byte(x, y)] = low_byte(hole.slope[x][y]);
        }
    }
}

void decode_hole_record(const HoleRecord& record, HoleMap& hole)
{
    decode_record_start(record.bytes.data(), HOLE_RECORD_SIZE, hole);
}

void decode_record_start(const std::uint8_t* bytes, int count, HoleMap& hole)
{
    // With a count of 1 only the marker is there, and the par stays as it was.
    if (count > RECORD_PAR_OFFSET)
        hole.par = bytes[RECORD_PAR_OFFSET];
    // Cells in file order: the terrain plane row by row, then the slope one.
    for (int offset = RECORD_TERRAIN_OFFSET; offset < count && offset < HOLE_RECORD_SIZE; ++offset) {
        // Both planes share this sum: offset 333 gives 331 % 300 = 31, so x = 1, y = 1.
        const int cell = (offset - RECORD_TERRAIN_OFFSET) % PLANE_CELLS;
        const int x = cell % GRID_COLUMNS;
        const int y = cell / GRID_COLUMNS;
        if (offset < RECORD_SLOPE_OFFSET)
            hole.terrain[x][y] = bytes[offset];
        else
            hole.slope[x][y] = bytes[offset];
    }
}

std::int16_t write_hole_record(FileSystem& files, FileHandle file, const HoleMap& hole)
{
    HoleRecord record{};
    encode_hole_record(hole, record);
    return files.write_block(file, record.bytes.data(), HOLE_RECORD_SIZE);
}

void fill_hole(HoleMap& hole, std::int16_t terrain, std::int16_t slope)
{
    for (int x = 0; x < GRID_COLUMNS; ++x) {
        for (int y = 0; y < GRID_ROWS; ++y) {
            hole.terrain[x][y] = terrain;
            hole.slope[x][y] = slope;
        }
    }
}

void make_new_hole(HoleMap& hole)
{
    fill_hole(hole, TERRAIN_ROUGH, SLOPE_LEVEL);
    hole.par = NEW_HOLE_PAR;
}

} // namespace tarvell

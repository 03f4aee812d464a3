/*
 * Checks the conversion both ways between a HoleMap, with cells addressed as [x][y], and the
 * 602-byte HoleRecord of the file, along with new holes, writing a record, and the key letters and
 * legends. counting_hole gives the encode, decode and write tests a map whose neighbouring cells
 * differ. The encode test compares bytes with numbers worked out in the test itself; the decode
 * test takes its input from the encoder, so it relies on the encode test for the layout.
 */
#include "course/hole_record.hpp"

#include "platform/testing/faulty_file_system.hpp"
#include "platform/files/host_file_system.hpp"
#include "platform/testing/scratch_directory.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace tarvell {
namespace {

HoleMap counting_hole()
{
    // Every cell its own value, so a cell stored in the wrong place shows.
    HoleMap hole{};
    for (int x = 0; x < GRID_COLUMNS; ++x)
        for (int y = 0; y < GRID_ROWS; ++y) {
            // The remainders stay below 256, so each value fits its byte. Terrain starts at 0 and
            // slope at 100, and in no cell are the two equal, so swapped planes would show too.
            hole.terrain[x][y] = static_cast<std::int16_t>((GRID_COLUMNS * y + x) % 251);
            hole.slope[x][y] = static_cast<std::int16_t>((GRID_COLUMNS * y + x + 100) % 253);
        }
    hole.par = 5;
    return hole;
}

TEST(HoleRecord, LayoutConstants)
{
    EXPECT_EQ(HOLE_RECORD_SIZE, 602);
    EXPECT_EQ(RECORD_MARKER, 0xFF);
    EXPECT_EQ(GRID_COLUMNS, 30);
    EXPECT_EQ(GRID_ROWS, 10);
    EXPECT_EQ(sizeof(HoleRecord), 602u);
    EXPECT_EQ(terrain_byte(0, 0), 2);
    EXPECT_EQ(terrain_byte(29, 9), 301);
    EXPECT_EQ(slope_byte(0, 0), 302);
    // Column 1 of row 2 lies 2 * 30 + 1 = 61 bytes into the plane.
    EXPECT_EQ(slope_byte(1, 2), 302 + 61);
    EXPECT_EQ(slope_byte(29, 9), 601);
}

TEST(HoleRecord, EncodeStoresPlanesRowByRowAfterMarkerAndPar)
{
    HoleRecord record{};
    encode_hole_record(counting_hole(), record);
    EXPECT_EQ(record.bytes[0], 0xFF);
    EXPECT_EQ(record.bytes[1], 5);
    // i counts along a row first, i = 30 * y + x, so byte 2 + 31 is cell [1][1]. In the map's
    // arrays y runs fastest, so a plane cannot be copied as one block.
    for (int i = 0; i < PLANE_CELLS; ++i) {
        ASSERT_EQ(record.bytes[2 + i], i % 251) << "terrain byte " << i;
        ASSERT_EQ(record.bytes[302 + i], (i + 100) % 253) << "slope byte " << i;
    }
}

TEST(HoleRecord, EncodeKeepsLowEightBitsOfEveryValue)
{
    HoleMap hole{};
    fill_hole(hole, TERRAIN_ROUGH, SLOPE_LEVEL);
    // Values too large for a byte are cut, not limited to 255: 0x105 becomes 5, and -1 becomes
    // 0xFF, which decodes as 255.
    hole.par = 0x105;
    hole.terrain[3][4] = -1;
    hole.slope[29][9] = 0x1234;
    HoleRecord record{};
    encode_hole_record(hole, record);
    EXPECT_EQ(record.bytes[1], 0x05);
    EXPECT_EQ(record.bytes[terrain_byte(3, 4)], 0xFF);
    EXPECT_EQ(record.bytes[slope_byte(29, 9)], 0x34);
}

TEST(HoleRecord, DecodeWidensBytesWithoutSignAndIgnoresMarker)
{
    HoleRecord record{};
    encode_hole_record(counting_hole(), record);
    record.bytes[0] = 0x00;
    // Read as a signed byte 0xC8 would be -56; the map must hold 200.
    record.bytes[terrain_byte(7, 3)] = 0xC8;
    HoleMap hole{};
    decode_hole_record(record, hole);
    HoleMap expected = counting_hole();
    expected.terrain[7][3] = 200;
    EXPECT_EQ(std::memcmp(&hole, &expected, sizeof hole), 0);
}

TEST(HoleRecord, NewHoleIsRoughLevelParFour)
{
    HoleMap hole{};
    make_new_hole(hole);
    EXPECT_EQ(hole.par, 4);
    for (int x = 0; x < GRID_COLUMNS; ++x)
        for (int y = 0; y < GRID_ROWS; ++y) {
            ASSERT_EQ(hole.terrain[x][y], TERRAIN_ROUGH);
            ASSERT_EQ(hole.slope[x][y], SLOPE_LEVEL);
        }
}

TEST(HoleRecord, WriteStopsAtFirstFailedWrite)
{
    testing::ScratchDirectory scratch;
    HostFileSystem host_files;
    FaultyFileSystem files(host_files);
    const HoleMap hole = counting_hole();

    FileHandle file = files.open("A.DAT", OpenMode::REPLACE);
    ASSERT_NE(file, NO_FILE);
    EXPECT_EQ(write_hole_record(files, file, hole), 1);
    EXPECT_EQ(files.close(file), 1);
    EXPECT_EQ(testing::ScratchDirectory::read_file("A.DAT").size(), 602u);

    // The limit is too low for a whole record. write_hole_record then returns 0 but leaves the
    // file open, so the caller has to discard it, after which no B.DAT remains.
    files.writes_before_failure = 100;
    file = files.open("B.DAT", OpenMode::REPLACE);
    EXPECT_EQ(write_hole_record(files, file, hole), 0);
    files.discard(file);
    EXPECT_FALSE(testing::ScratchDirectory::exists("B.DAT"));
}

TEST(HoleRecord, KeyLettersAndLegends)
{
    struct Row {
        std::int16_t code;
        char key;
        const char* legend;
    };
    // clang-format off
    const Row terrain[] = {
        {TERRAIN_TEE, 'a', "(a) Tee"},     {TERRAIN_FAIRWAY, 'b', "(b) Fairway"},
        {TERRAIN_ROUGH, 'c', "(c) Rough"}, {TERRAIN_BANKER, 'd', "(d) Banker"},
        {TERRAIN_POND, 'e', "(e) Pond"},   {TERRAIN_WOODS, 'f', "(f) Woods"},
        {TERRAIN_GREEN, 'g', "(g) Green"}, {TERRAIN_JUMP, 'i', "(i) Jump"},
        {TERRAIN_BHALL, 'j', "(j)B.hall"},
    };
    // clang-format on
    const Row slope[] = {
        {SLOPE_RIGHT, 'a', "(a) Right"}, {SLOPE_DOWN, 'b', "(b) Down"}, {SLOPE_LEFT, 'c', "(c) Left"},
        {SLOPE_UP, 'd', "(d) Up"},       {SLOPE_CUP, 'e', "(e) Cup"},   {SLOPE_LEVEL, 'f', "(f) Level"},
    };
    static_assert(std::size(terrain) == TERRAIN_LEGEND_ROWS);
    static_assert(std::size(slope) == SLOPE_LEGEND_ROWS);
    for (int i = 0; i < TERRAIN_LEGEND_ROWS; ++i) {
        EXPECT_EQ(code_key_letter(terrain[i].code), terrain[i].key);
        EXPECT_EQ(std::string(TERRAIN_LEGEND[i]), terrain[i].legend);
    }
    for (int i = 0; i < SLOPE_LEGEND_ROWS; ++i) {
        EXPECT_EQ(code_key_letter(slope[i].code), slope[i].key);
        EXPECT_EQ(std::string(SLOPE_LEGEND[i]), slope[i].legend);
    }
    // The ring has a code but no legend row, so the terrain letters go from g to i and a row's
    // index is not its code.
    EXPECT_EQ(TERRAIN_GREEN_RING, 7);
}

} // namespace
} // namespace tarvell

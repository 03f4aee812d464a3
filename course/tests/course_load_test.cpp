/*
 * Checks how load_hole brings one 602-byte record of a course file into an EditedHole, and how the
 * course file's name is set and looked up. A typical load case writes a file into the scratch
 * directory, takes a fresh marked_hole and loads into it, so a marker value still there afterwards
 * shows a byte the load did not store. The return value, the map and the flags are tested apart,
 * because a load that returns 0 may still have changed the map and the flags.
 */
#include "course/course_file.hpp"

#include "course/tests/course_fixture.hpp"
#include "platform/testing/faulty_file_system.hpp"
#include "platform/files/host_file_system.hpp"
#include "platform/testing/scratch_directory.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tarvell {
namespace {

using testing::Bytes;
using testing::joined;
using testing::marked_hole;
using testing::record_bytes_of;
using testing::record_of;
using testing::ScratchDirectory;

class LoadHole : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    HostFileSystem files;
};

TEST_F(LoadHole, WholeRecordsLoadAndTheOneAfterTheLastFails)
{
    // The file is 1,204 bytes long. Hole 2 starts at (2 - 1) * 602 = 602 and hole 3 at 1,204,
    // exactly the end, so nothing of it can be read.
    ScratchDirectory::write_file("C.DAT", joined({record_of(3, 1, 0), record_of(5, 8, 2)}));
    EditedHole edited = marked_hole("C.DAT");

    EXPECT_EQ(load_hole(files, edited, 2), 1);
    EXPECT_EQ(record_bytes_of(edited.hole), record_of(5, 8, 2));
    EXPECT_EQ(load_hole(files, edited, 1), 1);
    EXPECT_EQ(record_bytes_of(edited.hole), record_of(3, 1, 0));
    EXPECT_EQ(load_hole(files, edited, 3), 0);
}

TEST_F(LoadHole, RecordCutShortKeepsWhatWasReadBeforeTheEnd)
{
    // 1,203 bytes: hole 2 lacks its last slope byte.
    Bytes bytes = joined({record_of(4, 1, 0), record_of(5, 8, 3)});
    bytes.pop_back();
    ScratchDirectory::write_file("C.DAT", bytes);
    EditedHole edited = marked_hole("C.DAT");

    EXPECT_EQ(load_hole(files, edited, 2), 0);
    EXPECT_EQ(edited.hole.par, 5);
    for (int x = 0; x < GRID_COLUMNS; ++x)
        for (int y = 0; y < GRID_ROWS; ++y) {
            ASSERT_EQ(edited.hole.terrain[x][y], 8);
            // The missing byte is number 302 + 30 * 9 + 29 = 601 of the record, so only slope cell
            // [29][9] keeps its marker 66.
            ASSERT_EQ(edited.hole.slope[x][y], (x == 29 && y == 9) ? 66 : 3) << x << "," << y;
        }
}

TEST_F(LoadHole, CutAtEachPartOfTheRecord)
{
    // How much of hole 1 a file of the given length stores.
    struct Case {
        int length;
        bool par_stored;
        int terrain_cells;
    };
    // Byte 0 is the marker, byte 1 the par and bytes 2 to 301 the terrain, so a file of 2 to 302
    // bytes holds its length less 2 in terrain cells: 301 bytes give 299.
    const Case cases[] = {{0, false, 0}, {1, false, 0}, {2, true, 0}, {3, true, 1}, {301, true, 299}, {302, true, 300}};
    for (const Case& c : cases) {
        Bytes bytes = record_of(3, 1, 0);
        bytes.resize(static_cast<std::size_t>(c.length));
        ScratchDirectory::write_file("C.DAT", bytes);
        EditedHole edited = marked_hole("C.DAT");
        EXPECT_EQ(load_hole(files, edited, 1), 0) << c.length;
        EXPECT_EQ(edited.hole.par, c.par_stored ? 3 : 99) << c.length;
        int stored = 0;
        for (int y = 0; y < GRID_ROWS; ++y)
            for (int x = 0; x < GRID_COLUMNS; ++x)
                stored += edited.hole.terrain[x][y] == 1;
        EXPECT_EQ(stored, c.terrain_cells) << c.length;
        EXPECT_EQ(edited.hole.slope[0][0], 66) << c.length;
        // Stored in reading order: the first cells of row 0 come first.
        if (c.terrain_cells == 1) {
            EXPECT_EQ(edited.hole.terrain[0][0], 1);
        }
        EXPECT_EQ(edited.has_tee + edited.has_green + edited.has_cup, 0) << c.length;
    }
}

TEST_F(LoadHole, FileEndingBeforeTheRecordStoresNothingButClearsTheFlags)
{
    ScratchDirectory::write_file("C.DAT", joined({record_of(3, 1, 0), record_of(4, 1, 0)}));
    // Hole 3 would start at byte 1,204, right at the end, and the others further on. The file does
    // open, and that is enough to clear the flags.
    for (std::int16_t n : std::initializer_list<std::int16_t>{3, 4, 100, 32767}) {
        EditedHole edited = marked_hole("C.DAT");
        const Bytes before = record_bytes_of(edited.hole);
        EXPECT_EQ(load_hole(files, edited, n), 0) << n;
        EXPECT_EQ(record_bytes_of(edited.hole), before) << n;
        EXPECT_EQ(edited.has_tee + edited.has_green + edited.has_cup, 0) << n;
    }
}

TEST_F(LoadHole, FileThatCannotBeOpenedChangesNothing)
{
    std::filesystem::create_directory("DIR.DAT");
    for (const char* name : {"MISSING.DAT", "DIR.DAT", ""}) {
        EditedHole edited = marked_hole(name);
        const Bytes before = record_bytes_of(edited.hole);
        EXPECT_EQ(load_hole(files, edited, 1), 0) << name;
        EXPECT_EQ(record_bytes_of(edited.hole), before) << name;
        // A sum of 3 means that all three flags are still 1: a failed open leaves them alone,
        // unlike a file that opens and ends too early.
        EXPECT_EQ(edited.has_tee + edited.has_green + edited.has_cup, 3) << name;
    }
}

TEST_F(LoadHole, HoleNumberBelowOneLoadsNothing)
{
    ScratchDirectory::write_file("C.DAT", record_of(3, 1, 0));
    // The file has a whole hole 1, so a number wrongly raised to 1 would show as par 3.
    for (std::int16_t n : std::initializer_list<std::int16_t>{0, -1, -32768}) {
        EditedHole edited = marked_hole("C.DAT");
        EXPECT_EQ(load_hole(files, edited, n), 0) << n;
        EXPECT_EQ(edited.hole.par, 99) << n;
        EXPECT_EQ(edited.has_tee, 1) << n;
    }
}

TEST_F(LoadHole, FlagsFollowTheCellsOfTheLoadedHole)
{
    struct Case {
        const char* what;
        int terrain_cell;
        std::uint8_t terrain_value;
        int slope_cell;
        std::uint8_t slope_value;
        std::int16_t tee, green, cup;
    };
    // Each case sets one terrain and one slope cell in a hole otherwise rough and level. The last
    // two put a code into the plane where it means something else: a tee counts only in the
    // terrain plane, a cup only in the slope plane.
    const Case cases[] = {
        {"none", 0, TERRAIN_ROUGH, 0, SLOPE_LEVEL, 0, 0, 0},
        {"tee last cell", 299, TERRAIN_TEE, 0, SLOPE_LEVEL, 1, 0, 0},
        {"green first cell", 0, TERRAIN_GREEN, 0, SLOPE_LEVEL, 0, 1, 0},
        {"ring is no green", 5, TERRAIN_GREEN_RING, 0, SLOPE_LEVEL, 0, 0, 0},
        {"cup", 0, TERRAIN_ROUGH, 150, SLOPE_CUP, 0, 0, 1},
        {"slope 0 is no tee", 0, TERRAIN_ROUGH, 10, SLOPE_RIGHT, 0, 0, 0},
        {"terrain 4 is no cup", 10, TERRAIN_POND, 0, SLOPE_LEVEL, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Bytes bytes = record_of(4, TERRAIN_ROUGH, SLOPE_LEVEL);
        bytes[RECORD_TERRAIN_OFFSET + c.terrain_cell] = c.terrain_value;
        bytes[RECORD_SLOPE_OFFSET + c.slope_cell] = c.slope_value;
        ScratchDirectory::write_file("C.DAT", bytes);
        EditedHole edited = marked_hole("C.DAT");
        EXPECT_EQ(load_hole(files, edited, 1), 1) << c.what;
        EXPECT_EQ(edited.has_tee, c.tee) << c.what;
        EXPECT_EQ(edited.has_green, c.green) << c.what;
        EXPECT_EQ(edited.has_cup, c.cup) << c.what;
    }
}

TEST_F(LoadHole, SeveralTeesGreensAndCupsSetEachFlagToOne)
{
    Bytes bytes = record_of(4, TERRAIN_ROUGH, SLOPE_LEVEL);
    // Cell 298 puts the last green into cell 299, the end of the plane. Three of each must still
    // give 1, because the flags are no counts.
    for (int cell : {0, 17, 298}) {
        bytes[RECORD_TERRAIN_OFFSET + cell] = TERRAIN_TEE;
        bytes[RECORD_TERRAIN_OFFSET + cell + 1] = TERRAIN_GREEN;
        bytes[RECORD_SLOPE_OFFSET + cell] = SLOPE_CUP;
    }
    ScratchDirectory::write_file("C.DAT", bytes);
    EditedHole edited = marked_hole("C.DAT");
    // marked_hole sets the flags to 1, which is also the expected result, so they are cleared to
    // show that the load sets them.
    edited.has_tee = edited.has_green = edited.has_cup = 0;
    EXPECT_EQ(load_hole(files, edited, 1), 1);
    EXPECT_EQ(edited.has_tee, 1);
    EXPECT_EQ(edited.has_green, 1);
    EXPECT_EQ(edited.has_cup, 1);
}

TEST_F(LoadHole, FlagsOfACutShortLoadComeFromTheBytesItRead)
{
    // Hole 2 has its tee in the terrain plane and its cup in the last slope
    // cell, which the file lacks.
    Bytes hole2 = record_of(4, TERRAIN_ROUGH, SLOPE_LEVEL);
    hole2[RECORD_TERRAIN_OFFSET + 40] = TERRAIN_TEE;
    hole2.pop_back();
    // Hole 1 is all green and cup, so a flag taken from its bytes, or left over from marked_hole,
    // would show below.
    ScratchDirectory::write_file("C.DAT", joined({record_of(4, TERRAIN_GREEN, SLOPE_CUP), hole2}));
    EditedHole edited = marked_hole("C.DAT");
    EXPECT_EQ(load_hole(files, edited, 2), 0);
    EXPECT_EQ(edited.has_tee, 1);
    EXPECT_EQ(edited.has_green, 0);
    EXPECT_EQ(edited.has_cup, 0);
}

TEST_F(LoadHole, ValuesAreLoadedUntestedAndMarkerIsIgnored)
{
    // All three values are above 127, so a byte widened with its sign would come out negative:
    // 0xC8 as -56 and not 200. The last argument is the marker.
    Bytes bytes = record_of(0xF0, 0xC8, 0xFE, 0x00);
    ScratchDirectory::write_file("C.DAT", bytes);
    EditedHole edited = marked_hole("C.DAT");
    EXPECT_EQ(load_hole(files, edited, 1), 1);
    EXPECT_EQ(edited.hole.par, 240);
    EXPECT_EQ(edited.hole.terrain[12][5], 200);
    EXPECT_EQ(edited.hole.slope[29][9], 254);
}

TEST_F(LoadHole, LastSixteenBitHoleLoadsFromItsOffset)
{
    // A sparse file of 32,767 holes whose last one stands out.
    const std::int32_t last_offset = 32766 * 602;
    {
        // Writing after a seek past the end leaves a gap that reads as zeros. The inner block
        // closes the stream, so the record is in the file before the load.
        std::ofstream out("BIG.DAT", std::ios::binary);
        out.seekp(last_offset);
        const Bytes last = record_of(5, TERRAIN_JUMP, SLOPE_UP);
        out.write(reinterpret_cast<const char*>(last.data()), static_cast<std::streamsize>(last.size()));
    }
    EditedHole edited = marked_hole("BIG.DAT");
    // The load reads its own record and nothing before it.
    FaultyFileSystem counted(files);
    counted.reads_before_failure = HOLE_RECORD_SIZE;
    EXPECT_EQ(load_hole(counted, edited, 32767), 1);
    EXPECT_EQ(record_bytes_of(edited.hole), record_of(5, TERRAIN_JUMP, SLOPE_UP));
    // This load goes through files, as the limit set on counted is used up. Hole 32,766 lies in
    // the gap, and its zero terrain cells are tees.
    EXPECT_EQ(load_hole(files, edited, 32766), 1);
    EXPECT_EQ(record_bytes_of(edited.hole), record_of(0, 0, 0));
    EXPECT_EQ(edited.has_tee, 1);
}

TEST_F(LoadHole, FailingReadEndsTheLoadLikeTheEndOfTheFile)
{
    ScratchDirectory::write_file("C.DAT", record_of(3, 1, 0));
    FaultyFileSystem faulty(files);
    // Ten bytes are the marker, the par and terrain cells 0 to 7 of row 0, so [7][0] is loaded and
    // [8][0] keeps 77.
    faulty.reads_before_failure = 10;
    EditedHole edited = marked_hole("C.DAT");
    EXPECT_EQ(load_hole(faulty, edited, 1), 0);
    EXPECT_EQ(edited.hole.par, 3);
    EXPECT_EQ(edited.hole.terrain[7][0], 1);
    EXPECT_EQ(edited.hole.terrain[8][0], 77);
}

TEST(CourseFileName, NamesLongerThanSeventyNineCharactersAreRefused)
{
    EditedHole edited;
    // 79 characters are the longest name taken; a refused one leaves the stored name as it was. An
    // empty name is accepted and clears it, while null is refused.
    const std::string longest(79, 'A');
    EXPECT_EQ(set_course_file_name(edited, longest.c_str()), 1);
    EXPECT_EQ(std::string(edited.course_file_name), longest);
    const std::string too_long = std::string(80, 'B');
    EXPECT_EQ(set_course_file_name(edited, too_long.c_str()), 0);
    EXPECT_EQ(std::string(edited.course_file_name), longest);
    EXPECT_EQ(set_course_file_name(edited, nullptr), 0);
    EXPECT_EQ(set_course_file_name(edited, ""), 1);
    EXPECT_EQ(edited.course_file_name[0], '\0');
}

TEST(CourseFileName, FileExistsFindsOnlyRegularFiles)
{
    ScratchDirectory scratch;
    HostFileSystem files;
    // A file of no bytes still counts as existing. Null and the empty name give 0, so a caller
    // needs no test of its own for them.
    ScratchDirectory::write_file("A.DAT", {});
    std::filesystem::create_directory("D.DAT");
    EXPECT_EQ(file_exists(files, "A.DAT"), 1);
    EXPECT_EQ(file_exists(files, "B.DAT"), 0);
    EXPECT_EQ(file_exists(files, "D.DAT"), 0);
    EXPECT_EQ(file_exists(files, ""), 0);
    EXPECT_EQ(file_exists(files, nullptr), 0);
}

} // namespace
} // namespace tarvell

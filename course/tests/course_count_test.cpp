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
using testing::marked_hole;
using testing::record_bytes_of;
using testing::record_of;
using testing::ScratchDirectory;

// Counting as the editor has always described it: hole after hole until
// one fails to load.
std::int16_t count_step_by_step(FileSystem& files, EditedHole& edited)
{
    if (!load_hole(files, edited, 1))
        return 0;
    std::int16_t count = 1;
    while (load_hole(files, edited, static_cast<std::int16_t>(count + 1)))
        ++count;
    return count;
}

// A file of the given length whose holes differ from one another: hole k
// has par k, terrain k and slope k, with a tee, green and cup only in odd
// holes, and the cup in the last slope cell.
Bytes varied_course(std::size_t length)
{
    Bytes bytes;
    for (int hole = 1; bytes.size() < length; ++hole) {
        Bytes record = record_of(static_cast<std::uint8_t>(hole), static_cast<std::uint8_t>(10 + hole),
                                 static_cast<std::uint8_t>(20 + hole));
        if (hole % 2 == 1) {
            record[RECORD_TERRAIN_OFFSET + 3] = TERRAIN_TEE;
            record[RECORD_TERRAIN_OFFSET + 200] = TERRAIN_GREEN;
            record[HOLE_RECORD_SIZE - 1] = SLOPE_CUP;
        }
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    bytes.resize(length);
    return bytes;
}

class CountHoles : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    HostFileSystem files;
};

TEST_F(CountHoles, CountAndLeftoverMapMatchLoadingHoleAfterHole)
{
    struct Case {
        std::size_t length;
        std::int16_t holes;
    };
    const Case cases[] = {{0, 0},    {1, 0},    {601, 0},  {602, 1},  {603, 1},
                          {1203, 1}, {1204, 2}, {1205, 2}, {1806, 3}, {602 * 5 + 300, 5}};
    for (const Case& c : cases) {
        ScratchDirectory::write_file("C.DAT", varied_course(c.length));
        EditedHole counted = marked_hole("C.DAT");
        EditedHole stepped = marked_hole("C.DAT");
        EXPECT_EQ(count_holes(files, counted), c.holes) << c.length;
        EXPECT_EQ(count_step_by_step(files, stepped), c.holes) << c.length;
        EXPECT_EQ(record_bytes_of(counted.hole), record_bytes_of(stepped.hole)) << c.length;
        EXPECT_EQ(counted.has_tee, stepped.has_tee) << c.length;
        EXPECT_EQ(counted.has_green, stepped.has_green) << c.length;
        EXPECT_EQ(counted.has_cup, stepped.has_cup) << c.length;
    }
}

TEST_F(CountHoles, FlagsComeOnlyFromTheFinalFailedLoad)
{
    // 1,203 bytes: hole 1 has its cup in the last slope cell; the cut-off
    // hole 2 overlays every cell but that one, and has no cup itself.
    ScratchDirectory::write_file("C.DAT", varied_course(1203));
    EditedHole edited = marked_hole("C.DAT");
    EXPECT_EQ(count_holes(files, edited), 1);
    EXPECT_EQ(edited.hole.par, 2);
    EXPECT_EQ(edited.hole.terrain[0][0], 12);
    EXPECT_EQ(edited.hole.slope[28][9], 22);
    EXPECT_EQ(edited.hole.slope[29][9], SLOPE_CUP);
    EXPECT_EQ(edited.has_cup, 0);
    EXPECT_EQ(edited.has_tee, 0);
    EXPECT_EQ(edited.has_green, 0);
}

TEST_F(CountHoles, MissingFileCountsNoneAndChangesNothing)
{
    EditedHole edited = marked_hole("NONE.DAT");
    const Bytes before = record_bytes_of(edited.hole);
    EXPECT_EQ(count_holes(files, edited), 0);
    EXPECT_EQ(record_bytes_of(edited.hole), before);
    EXPECT_EQ(edited.has_tee + edited.has_green + edited.has_cup, 3);
}

// Sparse course files of many holes, with a few records written in.
void write_sparse(const char* name, std::int64_t length, std::initializer_list<std::pair<std::int64_t, Bytes>> parts)
{
    {
        std::ofstream out(name, std::ios::binary);
    }
    std::filesystem::resize_file(name, static_cast<std::uintmax_t>(length));
    std::fstream out(name, std::ios::binary | std::ios::in | std::ios::out);
    for (const auto& [offset, bytes] : parts) {
        out.seekp(offset);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
}

TEST_F(CountHoles, MoreThan32767HolesCountAs32767HoldingTheLastOfThem)
{
    write_sparse("BIG.DAT", 40000LL * 602, {{32766LL * 602, record_of(5, TERRAIN_GREEN, SLOPE_CUP)}});
    EditedHole edited = marked_hole("BIG.DAT");
    // Counting reads no more than the records it leaves in the map.
    FaultyFileSystem counted(files);
    counted.reads_before_failure = HOLE_RECORD_SIZE;
    EXPECT_EQ(count_holes(counted, edited), 32767);
    EXPECT_EQ(record_bytes_of(edited.hole), record_of(5, TERRAIN_GREEN, SLOPE_CUP));
    EXPECT_EQ(edited.has_green, 1);
    EXPECT_EQ(edited.has_cup, 1);
    EXPECT_EQ(edited.has_tee, 0);
}

TEST_F(CountHoles, Exactly32767HolesAndAPartLookOnePastTheLastNumber)
{
    // The part after hole 32,767 is hole 32,768's marker and par only.
    write_sparse("BIG.DAT", 32767LL * 602 + 2,
                 {{32766LL * 602, record_of(4, TERRAIN_TEE, SLOPE_LEFT)}, {32767LL * 602, Bytes{0xFF, 9}}});
    EditedHole edited = marked_hole("BIG.DAT");
    FaultyFileSystem counted(files);
    counted.reads_before_failure = HOLE_RECORD_SIZE + 3;
    EXPECT_EQ(count_holes(counted, edited), 32767);
    EXPECT_EQ(edited.hole.par, 9);
    EXPECT_EQ(edited.hole.terrain[5][5], TERRAIN_TEE);
    EXPECT_EQ(edited.has_tee, 0);
}

} // namespace
} // namespace tarvell

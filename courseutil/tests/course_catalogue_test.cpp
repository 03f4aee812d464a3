/*
 * Checks how the current directory is turned into the catalogue of course files: which names and
 * sizes get in, what number comes back, what is printed on the way and how holes are counted.
 * CatalogueTest calls scan_course_files directly on the fixture's state and reads the catalogue
 * back from there, while FullCatalogueScreenTest goes through run and looks at the drawn screens.
 * The files must be on disk before the scan or run, since that is when the catalogue is filled.
 */
#include "courseutil/course_catalogue.hpp"
#include "courseutil/list_screen.hpp"
#include "courseutil/tests/utility_fixture.hpp"
#include "course/hole_record.hpp"
#include "platform/testing/test_name.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvell::courseutil_testing {
namespace {

using testing::ScratchDirectory;

class CatalogueTest : public CourseUtilityTest {
protected:
    // With the text console, what the scan prints ends up in host.output, where the tests compare
    // it character by character.
    CatalogueTest() { console_kind = ConsoleKind::TEXT; }

    std::int16_t scan() { return scan_course_files(machine(), state->catalogue); }

    std::vector<std::string> names() const
    {
        std::vector<std::string> listed;
        for (int i = 0; i < state->catalogue.count; ++i)
            listed.emplace_back(state->catalogue.names[i]);
        return listed;
    }
};

TEST_F(CatalogueTest, NothingMatchingIsMinusOneAndSilent)
{
    // Neither entry is a match: one has another extension, the other is a directory. That gives
    // -1, whereas matches that are all refused for their size give 0.
    ScratchDirectory::write_text("notes.txt", "x");
    ::mkdir("folder.dat", 0755);
    EXPECT_EQ(scan(), -1);
    EXPECT_EQ(host.output, "");
}

struct ScanCase {
    const char* what;
    std::vector<std::pair<std::string, int>> files; // name and size in bytes
    std::int16_t result;
    std::vector<std::string> listed;
    // For each listed file except the first match found, the number listed before it and a slash.
    // With sizes 601, 602 and 0, a.dat is refused and prints nothing, b.dat prints 0/ and c.dat
    // 1/.
    const char* progress;
};

class ScanTable : public CatalogueTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(ScanTable, ListsWholeRecordFilesInSearchOrderAndAnnouncesAllButTheFirst)
{
    for (const auto& [name, size] : GetParam().files)
        ScratchDirectory::write_file(name, std::vector<std::uint8_t>(static_cast<std::size_t>(size), 0x5A));
    EXPECT_EQ(scan(), GetParam().result);
    EXPECT_EQ(names(), GetParam().listed);
    EXPECT_EQ(host.output, GetParam().progress);
}

// A size qualifies when it is 0 or at least one record of 602 bytes, so 601 is refused and 1205
// (two records and one byte) is listed. The name limit counts the extension: 75 + 4 = 79
// characters fit, 76 + 4 = 80 do not.
INSTANTIATE_TEST_SUITE_P(
    Directories, ScanTable,
    ::testing::Values(ScanCase{"three qualifying files",
                               {{"a.dat", 602}, {"b.dat", 1204}, {"c.dat", 0}},
                               3,
                               {"a.dat", "b.dat", "c.dat"},
                               "1/2/"},
                      ScanCase{"the first found does not qualify",
                               {{"a.dat", 601}, {"b.dat", 602}, {"c.dat", 0}},
                               2,
                               {"b.dat", "c.dat"},
                               "0/1/"},
                      // A killed write may leave part of a record at the end:
                      // the file is listed with the holes it has.
                      ScanCase{
                          "a cut-off end is listed", {{"a.dat", 1205}, {"b.dat", 602}}, 2, {"a.dat", "b.dat"}, "1/"},
                      ScanCase{"matches, none qualifying", {{"a.dat", 1}, {"b.dat", 601}}, 0, {}, ""},
                      ScanCase{"extension in any case, others ignored",
                               {{"UPPER.DAT", 602}, {"mixed.DaT", 602}, {"other.txt", 602}, {"x.dat.bak", 602}},
                               2,
                               {"UPPER.DAT", "mixed.DaT"},
                               "1/"},
                      ScanCase{"a name of 79 characters is kept whole, one of 80 left out",
                               {{std::string(75, 'n') + ".dat", 602}, {std::string(76, 'o') + ".dat", 602}},
                               1,
                               {std::string(75, 'n') + ".dat"},
                               ""}),
    [](const ::testing::TestParamInfo<ScanCase>& test) { return testing::test_name(test.param.what); });

TEST_F(CatalogueTest, HoleCountsAreSizeOverRecordSize)
{
    ScratchDirectory::write_file("empty.dat", {});
    write_course("two.dat", 2, 1);
    ASSERT_EQ(scan(), 2);
    EXPECT_EQ(catalogue_holes(state->catalogue, 0), 0);
    EXPECT_EQ(catalogue_holes(state->catalogue, 1), 2);
}

// A course past 2^31 bytes (a sparse file: no disk is filled) is listed
// with its whole count, and so is one whose end is cut off.
TEST_F(CatalogueTest, AFileOfAnySizeIsListedWithItsHoles)
{
    // Held as off_t so that the product with the record size is not formed in a 32-bit int, which
    // it would overflow.
    const off_t holes = 4'000'000; // 2,408,000,000 bytes
    const int big = ::open("big.dat", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(big, 0);
    ASSERT_EQ(::ftruncate(big, holes * HOLE_RECORD_SIZE), 0);
    ::close(big);
    // 1906 bytes: three whole records and 100 bytes that do not count as a hole.
    ScratchDirectory::write_file("cut.dat", std::vector<std::uint8_t>(3 * HOLE_RECORD_SIZE + 100, 0));
    ASSERT_EQ(scan(), 2);
    EXPECT_EQ(names(), (std::vector<std::string>{"big.dat", "cut.dat"}));
    EXPECT_EQ(catalogue_holes(state->catalogue, 0), holes);
    EXPECT_EQ(catalogue_holes(state->catalogue, 1), 3);
}

TEST_F(CatalogueTest, KeepsTheFirstHundredAndCountsTheRest)
{
    for (int i = 0; i < 105; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%03d.dat", i);
        ScratchDirectory::write_file(name, {});
    }
    // f100.dat to f104.dat find the catalogue full: they raise files_left_out but print no
    // progress, so the numbers stop at 99/.
    EXPECT_EQ(scan(), 100);
    EXPECT_STREQ(state->catalogue.names[99], "f099.dat");
    EXPECT_EQ(state->catalogue.files_left_out, 5);
    std::string progress;
    for (int k = 1; k <= 99; ++k)
        progress += std::to_string(k) + "/";
    EXPECT_EQ(host.output, progress);
}

class FullCatalogueScreenTest : public CourseUtilityTest {};

TEST_F(FullCatalogueScreenTest, TheListSaysHowManyFilesWereLeftOut)
{
    for (int i = 0; i < 103; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%03d.dat", i);
        ScratchDirectory::write_file(name, {});
    }
    keep_screens();
    // A page holds ten files, so nine moves reach page 10 and the tenth finds no further page. Row
    // 9 there is entry 99, the last one kept.
    EXPECT_EQ(run("{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}q"), 0);
    EXPECT_EQ(panel_text_at(screens.front(), LEFT_OUT_NOTE_X, LEFT_OUT_NOTE_Y, 24), "3 more files not listed ");
    EXPECT_EQ(panel_text_at(last_screen(), 35, 20, 22), "File list (page:10/10)");
    EXPECT_EQ(panel_text_at(last_screen(), 35, 40 + 12 * 9, 21), "f099.dat    ( 0Holes)");
}

TEST_F(FullCatalogueScreenTest, NoMatchEndsAtOnceAndLeavesTheScreenAsItWas)
{
    ScratchDirectory::write_text("readme.txt", "x");
    // A fill pattern makes a clear or any drawing show up in the comparison below.
    machine().video().bytes.fill(0xA5);
    const FrameBuffer before = machine().video();
    EXPECT_EQ(run("q"), 0);
    EXPECT_EQ(machine().video().bytes, before.bytes);
    EXPECT_EQ(host.key_waits, 0);
    // The q is still queued, because run returned before asking for a key.
    EXPECT_EQ(host.keys_left(), 1u);
}

} // namespace
} // namespace tarvell::courseutil_testing

/*
 * Exercises HostFileSystem on real files in a scratch directory, and the wildcard matcher by
 * itself through a table. Tests reach the same directory by bare relative names three ways: the
 * static ScratchDirectory helpers, the HostFileSystem under test and direct system calls, so
 * contents can be checked without trusting the code under test. Calls report success as 1 and
 * failure as 0, except that open answers NO_FILE and read_byte answers READ_END or READ_FAILED.
 */
#include "platform/files/host_file_system.hpp"
#include "platform/testing/scratch_directory.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace tarvell {
namespace {

using testing::ScratchDirectory;

struct MatchCase {
    const char* pattern;
    const char* name;
    bool matches;
};

// A star may stand for no characters ("*" matches "", "*.dat" matches ".dat"), a question mark for
// exactly one, and the dot is literal, so "coursedat" fails. The whole name must match: "a*b*c"
// takes "aXXbYYc" but not "aXXbYY", which lacks the final c.
TEST(NameMatches, WildcardsIgnoreCase)
{
    // clang-format off
    const MatchCase cases[] = {
        {"*.dat", "course.dat", true},   {"*.dat", "COURSE.DAT", true}, {"*.dat", "a.Dat", true},
        {"*.dat", ".dat", true},         {"*.dat", "course.data", false}, {"*.dat", "coursedat", false},
        {"*.dat", "x.dat.bak", false},   {"?.dat", "a.dat", true},      {"?.dat", "ab.dat", false},
        {"a*b*c", "aXXbYYc", true},      {"a*b*c", "aXXbYY", false},    {"*", "", true},
        {"", "", true},                  {"", "a", false},              {"demo.dat", "DEMO.DAT", true},
    };
    // clang-format on
    for (const MatchCase& c : cases)
        EXPECT_EQ(name_matches(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
}

// Members are built in order and destroyed in reverse, so the directory exists before the file
// system and outlives it.
class HostFileSystemTest : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    HostFileSystem files;
};

TEST_F(HostFileSystemTest, ReadsBytesToTheEndAndPushesOneBack)
{
    ScratchDirectory::write_file("a.bin", {1, 0xFF, 0});
    const FileHandle file = files.open("a.bin", OpenMode::READ);
    ASSERT_NE(file, NO_FILE);
    EXPECT_EQ(files.size(file), 3);
    EXPECT_EQ(files.read_byte(file), 1);
    EXPECT_EQ(files.unread_byte(file, 1), 1);
    EXPECT_EQ(files.read_byte(file), 1);
    // 0xFF has to arrive as 255, not as a negative number from a signed char, and the zero byte
    // after it is data, not the end.
    EXPECT_EQ(files.read_byte(file), 0xFF);
    EXPECT_EQ(files.read_byte(file), 0);
    EXPECT_EQ(files.read_byte(file), READ_END);
    // Positions count from the start of the file, and seeking works again after the end was
    // reported: offset 1 holds 0xFF.
    EXPECT_EQ(files.seek(file, 1), 1);
    EXPECT_EQ(files.read_byte(file), 0xFF);
    EXPECT_EQ(files.close(file), 1);
}

TEST_F(HostFileSystemTest, OpenModes)
{
    EXPECT_EQ(files.open("missing", OpenMode::READ), NO_FILE);
    EXPECT_EQ(files.open("missing", OpenMode::READ_WRITE), NO_FILE);
    EXPECT_EQ(files.open("", OpenMode::REPLACE), NO_FILE);

    ScratchDirectory::write_file("f", {1, 2, 3});
    FileHandle file = files.open("f", OpenMode::READ_WRITE);
    ASSERT_NE(file, NO_FILE);
    // Writing at offset 1 overwrites in place and keeps the rest: 1, 2, 3 becomes 1, 9, 3.
    ASSERT_EQ(files.seek(file, 1), 1);
    EXPECT_EQ(files.write_byte(file, 9), 1);
    EXPECT_EQ(files.close(file), 1);
    EXPECT_EQ(ScratchDirectory::read_file("f"), (std::vector<std::uint8_t>{1, 9, 3}));

    file = files.open("f", OpenMode::APPEND);
    ASSERT_NE(file, NO_FILE);
    EXPECT_EQ(files.write_byte(file, 4), 1);
    EXPECT_EQ(files.close(file), 1);
    EXPECT_EQ(ScratchDirectory::read_file("f"), (std::vector<std::uint8_t>{1, 9, 3, 4}));

    file = files.open("f", OpenMode::REPLACE);
    ASSERT_NE(file, NO_FILE);
    // Opening for REPLACE leaves the old bytes under the name; closing with nothing written then
    // leaves an empty file.
    EXPECT_EQ(ScratchDirectory::read_file("f").size(), 4u); // until it is closed
    EXPECT_EQ(files.close(file), 1);
    EXPECT_TRUE(ScratchDirectory::read_file("f").empty());
}

TEST_F(HostFileSystemTest, DirectoriesAreNoFiles)
{
    std::filesystem::create_directory("sub.dat");
    EXPECT_EQ(files.file_exists("sub.dat"), 0);
    EXPECT_EQ(files.file_exists(""), 0);
    EXPECT_EQ(files.open("sub.dat", OpenMode::READ), NO_FILE);
    ScratchDirectory::write_file("real", {});
    EXPECT_EQ(files.file_exists("real"), 1);
}

TEST_F(HostFileSystemTest, DevicesAreNeverOpenedAsOutputs)
{
    // On Linux /dev/full exists and can be opened for writing, so the refusal must come from the
    // file system's own check.
    for (OpenMode mode : {OpenMode::REPLACE, OpenMode::APPEND, OpenMode::WORK, OpenMode::READ_WRITE})
        EXPECT_EQ(files.open("/dev/full", mode), NO_FILE);
}

TEST_F(HostFileSystemTest, HandlesAreLimitedAndReused)
{
    ScratchDirectory::write_file("f", {1});
    FileHandle handles[HostFileSystem::MAX_OPEN_FILES];
    for (FileHandle& handle : handles) {
        handle = files.open("f", OpenMode::READ);
        ASSERT_NE(handle, NO_FILE);
    }
    // With each slot taken, even an existing file is refused. Closing one handle makes room for
    // the last open below.
    EXPECT_EQ(files.open("f", OpenMode::READ), NO_FILE);
    EXPECT_EQ(files.close(handles[3]), 1);
    EXPECT_EQ(files.close(handles[3]), 0);
    EXPECT_EQ(files.read_byte(handles[3]), READ_FAILED);
    EXPECT_EQ(files.read_byte(-1), READ_FAILED);
    EXPECT_EQ(files.read_byte(99), READ_FAILED);
    EXPECT_NE(files.open("f", OpenMode::READ), NO_FILE);
}

TEST_F(HostFileSystemTest, SearchListsOrdinaryFilesSortedWithoutRegardToCase)
{
    ScratchDirectory::write_file("b.DAT", std::vector<std::uint8_t>(602));
    ScratchDirectory::write_file("a.dat", {});
    ScratchDirectory::write_file("c.txt", {});
    ScratchDirectory::write_file(".hidden.dat", {});
    std::filesystem::create_directory("dir.dat");

    FindData found;
    ASSERT_EQ(files.find_first("*.dat", found), 1);
    // Of the five entries, c.txt fails the pattern, and the hidden file and the directory are left
    // out although their names end in .dat.
    EXPECT_STREQ(found.name, "a.dat");
    EXPECT_EQ(found.size_bytes, 0);
    ASSERT_EQ(files.find_next(found), 1);
    EXPECT_STREQ(found.name, "b.DAT");
    EXPECT_EQ(found.size_bytes, 602);
    EXPECT_EQ(files.find_next(found), 0);
    EXPECT_EQ(files.find_next(found), 0);
    EXPECT_EQ(files.find_first("*.none", found), 0);
}

TEST_F(HostFileSystemTest, RenameReplacesAndSameFileFollowsLinks)
{
    ScratchDirectory::write_file("old", {1});
    ScratchDirectory::write_file("new", {2});
    ASSERT_EQ(files.rename("old", "new"), 1);
    EXPECT_EQ(ScratchDirectory::read_file("new"), (std::vector<std::uint8_t>{1}));
    EXPECT_FALSE(ScratchDirectory::exists("old"));
    EXPECT_EQ(files.rename("old", "new"), 0);

    ASSERT_EQ(::link("new", "alias"), 0);
    EXPECT_EQ(files.same_file("new", "alias"), 1);
    // Same contents as "new" but a separate file: identity decides, not the bytes. The hard link
    // above is one file under two names.
    ScratchDirectory::write_file("other", {1});
    EXPECT_EQ(files.same_file("new", "other"), 0);
    EXPECT_EQ(files.same_file("new", "missing"), 0);

    EXPECT_EQ(files.remove("alias"), 1);
    EXPECT_EQ(files.remove("alias"), 0);
}

} // namespace
} // namespace tarvell

// Where a picture file may go and what is left there: a regular file (its
// mode and links kept, a symlink's target replaced) or a new name gets the
// whole picture, anything else under the name is refused untouched and
// never opened (a FIFO without a reader does not block), a failed write
// leaves the old picture, a new-name-only write leaves every existing name
// alone, and "-" is standard output when that is no terminal.

#include "platform/png/png_file.hpp"

#include "platform/file_calls.hpp"
#include "platform/testing/pseudo_terminal.hpp"
#include "platform/testing/scratch_directory.hpp"
#include "platform/testing/scripted_file_calls.hpp"
#include "platform/testing/small_disk.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tarvell {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDirectory;
using Bytes = std::vector<std::uint8_t>;

// Not a PNG at all: the tests only compare these bytes, so three letters are enough to tell an
// untouched file from a replaced or half-written one.
const Bytes OLD_PICTURE{'o', 'l', 'd'};

// A picture of 16 x 3 pixels, and the PNG the encoder makes of it.
struct SmallPicture {
    // Two bytes a row, as (16 + 7) / 8 gives 2. The first row, 0xF0 0x0F, is four white pixels,
    // eight black and four white.
    std::uint8_t rows[3][2] = {{0xF0, 0x0F}, {0xAA, 0x55}, {0x81, 0x18}};
    // Its lines point into rows of this same object, so a copied SmallPicture would still refer to
    // the rows of the one it was copied from.
    OneBitPicture picture;
    Bytes png;

    SmallPicture()
    {
        picture.width_px = 16;
        picture.height_px = 3;
        for (auto& row : rows)
            picture.lines.push_back(row);
        std::string error;
        // EXPECT and not ASSERT, because a fatal assertion returns from its function with a form
        // of return that a constructor does not allow.
        EXPECT_TRUE(encode_one_bit_png(picture, png, error)) << error;
    }
};

// Type and permission bits of the name itself: lstat does not follow a symlink, so a link swapped
// for a regular file shows as a changed mode. When nothing is there the test fails and 0 comes
// back.
mode_t mode_of(const char* name)
{
    struct stat info {};
    EXPECT_EQ(::lstat(name, &info), 0) << name;
    return info.st_mode;
}

struct Target {
    const char* test_name;
    void (*make)(); // puts something under the name "out.png"
    bool written;
    // Compared word for word. A FIFO, device or folder gets the fixed text because stat finds it
    // and it is not regular; for a dangling symlink stat finds nothing, so the errno of the failed
    // open is given instead.
    const char* reason;           // when refused
    // For the symlink case this is the link's target: had the link itself been replaced, real.png
    // would still hold the old bytes.
    const char* picture_lands_in; // written: the file that holds the picture
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Target.
void PrintTo(const Target& c, std::ostream* os)
{
    *os << c.test_name;
}

class PictureTarget : public ::testing::TestWithParam<Target> {};

TEST_P(PictureTarget, GetsTheWholePictureOrIsRefusedUntouched)
{
    const Target& c = GetParam();
    ScratchDirectory scratch;
    c.make();
    // access follows symlinks and so fails on a dangling one; the second check counts that link as
    // existing, and its mode is then recorded too.
    const bool existed = ::access("out.png", F_OK) == 0 || fs::is_symlink("out.png");
    const mode_t before = existed ? mode_of("out.png") : 0;
    SmallPicture small;
    std::string reason;
    const PictureWrite result =
        write_png_file(host_file_calls(), "out.png", small.picture, PictureName::ANY_FILE, reason);
    if (c.written) {
        EXPECT_EQ(result, PictureWrite::WRITTEN) << reason;
        EXPECT_EQ(ScratchDirectory::read_file(c.picture_lands_in), small.png);
    } else {
        EXPECT_EQ(result, PictureWrite::FAILED);
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(mode_of("out.png"), before) << "left as it was";
    }
    // No target makes a name that starts with a dot, so one found here was left by the write,
    // whether it succeeded or was refused.
    for (const std::string& name : ScratchDirectory::list())
        EXPECT_NE(name.front(), '.') << "a temporary file is left: " << name;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Names, PictureTarget,
    ::testing::Values(
        Target{"NewName", [] {}, true, "", "out.png"},
        Target{"RegularFile", [] { ScratchDirectory::write_file("out.png", OLD_PICTURE); }, true, "", "out.png"},
        Target{"SymlinkToARegularFile",
               [] {
                   ScratchDirectory::write_file("real.png", OLD_PICTURE);
                   fs::create_symlink("real.png", "out.png");
               },
               true, "", "real.png"},
        // Nobody reads it: an open for writing would wait for ever.
        Target{"FifoWithoutReader", [] { ASSERT_EQ(::mkfifo("out.png", 0644), 0); }, false,
               "it is not a regular file", ""},
        Target{"DevNull", [] { fs::create_symlink("/dev/null", "out.png"); }, false, "it is not a regular file", ""},
        Target{"Directory", [] { fs::create_directory("out.png"); }, false, "it is not a regular file", ""},
        Target{"DanglingSymlink", [] { fs::create_symlink("nowhere.png", "out.png"); }, false,
               "No such file or directory", ""}),
    [](const ::testing::TestParamInfo<Target>& test) { return std::string(test.param.test_name); });
// clang-format on

TEST(PictureFile, DevNullItselfIsRefused)
{
    // The absolute name reaches the device directly, where the DevNull target above goes through a
    // symlink.
    SmallPicture small;
    std::string reason;
    EXPECT_EQ(write_png_file(host_file_calls(), "/dev/null", small.picture, PictureName::ANY_FILE, reason),
              PictureWrite::FAILED);
    EXPECT_EQ(reason, "it is not a regular file");
}

// The second hard link tells the ways of replacing apart: a plain rename over out.png would leave
// twin.png with the old bytes.
TEST(PictureFile, ReplacedPictureKeepsItsModeAndLinks)
{
    ScratchDirectory scratch;
    ScratchDirectory::write_file("out.png", OLD_PICTURE);
    ASSERT_EQ(::chmod("out.png", 0640), 0);
    ASSERT_EQ(::link("out.png", "twin.png"), 0);
    SmallPicture small;
    std::string reason;
    ASSERT_EQ(write_png_file(host_file_calls(), "out.png", small.picture, PictureName::ANY_FILE, reason),
              PictureWrite::WRITTEN)
        << reason;
    // st_mode also carries the file type, which the mask removes: 0100640 becomes 0640.
    EXPECT_EQ(mode_of("out.png") & 07777, 0640u);
    EXPECT_EQ(ScratchDirectory::read_file("out.png"), small.png);
    EXPECT_EQ(ScratchDirectory::read_file("twin.png"), small.png) << "still the same file";
}

TEST(PictureFile, AFailedWriteOrAFullDiskLeavesTheOldPicture)
{
    // The failures come back by different routes: a failed create through the errno of
    // open_output, a failed write through the error kept in CallStream, a failed rename through
    // the errno of commit_output. Each has to give the same reason and leave the same single file.
    for (const testing::FileCall call :
         {testing::FileCall::CREATE, testing::FileCall::WRITE, testing::FileCall::FSYNC, testing::FileCall::RENAME}) {
        ScratchDirectory scratch;
        ScratchDirectory::write_file("out.png", OLD_PICTURE);
        testing::ScriptedFileCalls calls;
        calls.failing = true;
        calls.fail_call = call;
        calls.fail_errno = ENOSPC;
        // Encodes into memory without using calls, so the scripted failure cannot spoil the
        // expected bytes.
        SmallPicture small;
        std::string reason;
        EXPECT_EQ(write_png_file(calls, "out.png", small.picture, PictureName::ANY_FILE, reason), PictureWrite::FAILED)
            << static_cast<int>(call);
        EXPECT_EQ(reason, "No space left on device");
        EXPECT_EQ(ScratchDirectory::read_file("out.png"), OLD_PICTURE);
        EXPECT_EQ(ScratchDirectory::list(), std::vector<std::string>{"out.png"});
    }
}

TEST(PictureFile, OnARealFullDiskTheOldPictureStays)
{
    testing::SmallDisk disk;
    TARVELL_REQUIRE_SMALL_DISK(disk);
    // Has to come before the disk is filled, as afterwards there is no room for the old picture
    // itself.
    ScratchDirectory::write_file("out.png", OLD_PICTURE);
    disk.fill_leaving(0);
    SmallPicture small;
    std::string reason;
    EXPECT_EQ(write_png_file(host_file_calls(), "out.png", small.picture, PictureName::ANY_FILE, reason),
              PictureWrite::FAILED);
    EXPECT_EQ(reason, "No space left on device");
    EXPECT_EQ(ScratchDirectory::read_file("out.png"), OLD_PICTURE);
}

TEST(PictureFile, ANewNameOnlyWriteLeavesEveryExistingNameAlone)
{
    ScratchDirectory scratch;
    ScratchDirectory::write_file("file.png", OLD_PICTURE);
    // name_taken sees this link only because it uses lstat; stat would answer ENOENT and the name
    // would look free.
    fs::create_symlink("nowhere.png", "dangling.png");
    ASSERT_EQ(::mkfifo("fifo.png", 0644), 0);
    SmallPicture small;
    for (const char* name : {"file.png", "dangling.png", "fifo.png"}) {
        std::string reason;
        EXPECT_EQ(write_png_file(host_file_calls(), name, small.picture, PictureName::NEW_NAME, reason),
                  PictureWrite::NAME_TAKEN)
            << name;
    }
    EXPECT_EQ(ScratchDirectory::read_file("file.png"), OLD_PICTURE);
    EXPECT_EQ(ScratchDirectory::list(), (std::vector<std::string>{"dangling.png", "fifo.png", "file.png"}));
}

// Runs write_png_file("-") in a child whose standard output is fd; the
// child's exit status is the result's value.
int write_to_standard_output_in_child(int fd, const OneBitPicture& picture)
{
    const pid_t pid = ::fork();
    // The child must leave by _exit: returning would run the remaining tests a second time, and
    // exit would flush stdio buffers copied from the parent.
    if (pid == 0) {
        ::dup2(fd, STDOUT_FILENO);
        std::string reason;
        const PictureWrite result =
            write_png_file(host_file_calls(), STANDARD_OUTPUT_NAME, picture, PictureName::ANY_FILE, reason);
        ::_exit(static_cast<int>(result));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, which equals no PictureWrite value.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PictureFile, DashIsStandardOutputForAPipeButNotForATerminal)
{
    SmallPicture small;
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    // The child has ended before anything is read, which works because this small PNG fits in the
    // pipe's buffer; a picture larger than that would block the child in write and the parent in
    // waitpid.
    EXPECT_EQ(write_to_standard_output_in_child(pipe_ends[1], small.picture), static_cast<int>(PictureWrite::WRITTEN));
    ::close(pipe_ends[1]);
    Bytes piped;
    std::uint8_t buffer[4096];
    ssize_t got = 0;
    // read returns 0 only once every write end is closed: the child's went with its exit, the
    // parent's with the close above.
    while ((got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0)
        piped.insert(piped.end(), buffer, buffer + got);
    ::close(pipe_ends[0]);
    EXPECT_EQ(piped, small.png);

    testing::PseudoTerminal terminal;
    ASSERT_TRUE(terminal.opened());
    EXPECT_EQ(write_to_standard_output_in_child(terminal.slave(), small.picture),
              static_cast<int>(PictureWrite::FAILED));
    EXPECT_EQ(terminal.written(), "") << "nothing is sent to a terminal";
}

} // namespace
} // namespace tarvell

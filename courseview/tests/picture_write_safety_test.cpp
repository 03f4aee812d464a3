// Where the picture goes: an existing picture stays whole when the new one
// cannot be written (a failing write, a full disk), and a name that is no
// regular file is refused untouched, never waited on.

#include "platform/testing/file_safety.hpp"
#include "courseview/picture_file.hpp"
#include "courseview/tests/courseview_run.hpp"
#include "editor/tests/editor_session.hpp"
#include "platform/files/host_file_system.hpp"
#include "platform/testing/faulty_file_system.hpp"

#include <gtest/gtest.h>

#include <ostream>

namespace tarvell::courseview_testing {
namespace {

using testing::Bytes;
using testing::ScratchDirectory;
using testing::ScriptedFileCalls;

// Three bytes that are no PNG, so neither a new picture nor the start of one can be mistaken for
// the old contents.
const Bytes OLD_PICTURE{'o', 'l', 'd'};

// Writes under relative names, so the caller makes its ScratchDirectory or SmallDisk first. The
// course has 18 holes, enough for more than one row of panels.
void set_up_course()
{
    ScratchDirectory::write_file(PICTURE_FILE_NAME, editor_testing::picture_file_bytes());
    ScratchDirectory::write_file("c.dat", course_of(18));
}

struct OddOutput {
    const char* test_name;
    // Checked before anything is made: putting a character device under a name takes root, the
    // other kinds do not.
    testing::Needs needs;
    void (*make)(); // puts something under the name out.png
    // The listing gives each entry's kind, and a link's target, so a link or a fifo replaced by a
    // regular file would show as a difference.
    std::vector<std::string> after;
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a failing case, in
// place of the structure's raw bytes.
void PrintTo(const OddOutput& c, std::ostream* os)
{
    *os << c.test_name;
}

class OddOutputName : public ::testing::TestWithParam<OddOutput> {};

TEST_P(OddOutputName, IsRefusedUntouched)
{
    const OddOutput& c = GetParam();
    TARVELL_REQUIRE_FOR(c.needs);
    ScratchDirectory scratch;
    set_up_course();
    c.make();
    // Opening a fifo for writing blocks while nobody reads it, and nobody does here, so that this
    // call returns at all is part of what the Fifo case checks.
    const ViewRun run = run_view({"c.dat", "-o", "out.png"});
    EXPECT_EQ(run.status, COURSEVIEW_NOT_WRITTEN);
    EXPECT_EQ(run.errors, "courseview: cannot write \"out.png\": it is not a regular file\n");
    // The two input files are taken out of the listing, which leaves the odd entry alone: a
    // temporary file left behind would be one entry too many.
    EXPECT_EQ(testing::except(testing::entries_under(".", {}), {"c.dat", PICTURE_FILE_NAME}), c.after);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Names, OddOutputName,
    ::testing::Values(
        OddOutput{"Fifo", testing::Needs::NOTHING, [] { testing::put_fifo("out.png"); }, {"out.png: fifo"}},
        OddOutput{"SymlinkToADevice", testing::Needs::NOTHING, [] { testing::put_symlink("/dev/full", "out.png"); },
                  {"out.png: link -> /dev/full"}},
        OddOutput{"CharacterDevice", testing::Needs::ROOT, [] { testing::put_full_device("out.png"); },
                  {"out.png: char 1,7"}},
        OddOutput{"Directory", testing::Needs::NOTHING, [] { testing::put_folder("out.png"); },
                  {"out.png: dir 0755 me"}}),
    [](const ::testing::TestParamInfo<OddOutput>& test) { return std::string(test.param.test_name); });
// clang-format on

struct FailedCall {
    const char* test_name;
    testing::FileCall call;
    // With 0 the first such call fails. LaterWrite has 1: one write succeeds and the second gives
    // EIO, so the failure comes when part of the picture has already been written.
    int after; // calls of that kind that succeed first
    int fail_errno;
};

void PrintTo(const FailedCall& c, std::ostream* os)
{
    *os << c.test_name;
}

class PictureWriteFails : public ::testing::TestWithParam<FailedCall> {};

// Each case fails another kind or turn of file call, from creating a file to renaming it, and all
// must end alike: the same status, the old bytes and no extra file.
TEST_P(PictureWriteFails, LeavesTheOldPictureWhole)
{
    const FailedCall& c = GetParam();
    ScratchDirectory scratch;
    set_up_course();
    ScratchDirectory::write_file("c.png", OLD_PICTURE);
    ScriptedFileCalls calls;
    calls.failing = true;
    calls.fail_call = c.call;
    calls.fail_after = c.after;
    calls.fail_errno = c.fail_errno;
    // Four times as large: a picture that takes more than one write.
    const ViewRun run = run_view({"c.dat", "--scale", "4"}, &calls);
    EXPECT_EQ(run.status, COURSEVIEW_NOT_WRITTEN);
    // rfind from position 0 finds the text at the very start or not at all, so this tests the
    // prefix. The reason after it differs with the errno of the case and is left open.
    EXPECT_EQ(run.errors.rfind("courseview: cannot write \"c.png\": ", 0), 0u) << run.errors;
    EXPECT_EQ(ScratchDirectory::read_file("c.png"), OLD_PICTURE);
    EXPECT_EQ(ScratchDirectory::list(), (std::vector<std::string>{"c.dat", "c.png", PICTURE_FILE_NAME}))
        << "no temporary file left";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Calls, PictureWriteFails,
    ::testing::Values(
        FailedCall{"FirstWrite", testing::FileCall::WRITE, 0, ENOSPC},
        FailedCall{"LaterWrite", testing::FileCall::WRITE, 1, EIO},
        FailedCall{"Flush", testing::FileCall::FSYNC, 0, EIO},
        FailedCall{"Rename", testing::FileCall::RENAME, 0, EACCES},
        FailedCall{"Create", testing::FileCall::CREATE, 0, EACCES}),
    [](const ::testing::TestParamInfo<FailedCall>& test) { return std::string(test.param.test_name); });
// clang-format on

TEST(PictureWrite, OnAFullDiskLeavesTheOldPictureWhole)
{
    testing::SmallDisk disk;
    // Comes before the first file is written, as the rest of the test has a meaning on the small
    // disk alone.
    TARVELL_REQUIRE_SMALL_DISK(disk);
    set_up_course();
    ScratchDirectory::write_file("c.png", OLD_PICTURE);
    // The course and the old picture are written before this, while there is room for them. The
    // 4096 bytes left are too few for the new picture, so the write runs into a real ENOSPC
    // instead of a scripted one.
    disk.fill_leaving(4096);
    const ViewRun run = run_view({"c.dat"});
    EXPECT_EQ(run.status, COURSEVIEW_NOT_WRITTEN);
    EXPECT_NE(run.errors.find("No space left on device"), std::string::npos) << run.errors;
    // Read while the disk is still full, before the space is given back.
    EXPECT_EQ(ScratchDirectory::read_file("c.png"), OLD_PICTURE);
    disk.unfill();
    EXPECT_EQ(ScratchDirectory::list(), (std::vector<std::string>{"c.dat", "c.png", PICTURE_FILE_NAME}));
}

// The holes are read again while the picture is written, a row of panels
// at a time: a hole that cannot be read then (hole 8, in the second row)
// stops the write, and the old picture stays.
TEST(PictureWrite, AHoleUnreadableWhileDrawingLeavesTheOldPictureWhole)
{
    ScratchDirectory scratch;
    set_up_course();
    ScratchDirectory::write_file("c.png", OLD_PICTURE);
    HostFileSystem host;
    CellPictures pictures;
    std::int16_t missing = 0;
    // Loaded through the plain host, not through the faulty file system below, so these reads take
    // nothing from its count.
    ASSERT_EQ(load_cell_pictures(host, PICTURE_FILE_NAME, pictures, missing), 1);
    FaultyFileSystem files(host);
    // Enough for the records of holes 1 to 7. The next record read is that of hole 8, which is the
    // hole the message must name.
    files.reads_before_failure = 7 * HOLE_RECORD_SIZE;
    CourseReader course;
    // Opened through the faulty file system, so that the reads made later, while drawing, meet the
    // failure. Opening itself must still succeed.
    ASSERT_EQ(open_course(files, "c.dat", course).problem, CourseProblem::NONE);
    HoleRecord record{};
    HoleMap hole{};
    auto screen = std::make_unique<FrameBuffer>();
    const std::string name = "c.dat";
    // The drawing holds bare pointers to the locals above and owns none of them: they must outlive
    // both it and the lines made from it.
    CourseDrawing drawing;
    drawing.course = &course;
    drawing.course_name = &name;
    drawing.pictures = &pictures;
    drawing.layout = lay_out_course(course.holes, CourseviewOptions{});
    drawing.record = &record;
    drawing.hole = &hole;
    drawing.screen = screen.get();
    CourseLines lines(drawing);
    ASSERT_TRUE(lines.make());
    std::string problem;
    // The file calls are the host's own and do not fail here. What fails is the source of the
    // lines, hence NOT_DRAWN and not a result about writing.
    EXPECT_EQ(write_picture_file(host_file_calls(), "c.png", lines, drawing.layout, PixelShape::CRT, 1, problem),
              PictureFileResult::NOT_DRAWN);
    EXPECT_EQ(problem, "cannot read hole 8 of \"c.dat\"");
    close_course(course);
    EXPECT_EQ(ScratchDirectory::read_file("c.png"), OLD_PICTURE);
    EXPECT_EQ(ScratchDirectory::list(), (std::vector<std::string>{"c.dat", "c.png", PICTURE_FILE_NAME}));
}

TEST(PictureWrite, ReplacesAnOldPictureAndWritesThroughASymlinkToOne)
{
    ScratchDirectory scratch;
    set_up_course();
    ScratchDirectory::write_file("real.png", OLD_PICTURE);
    testing::put_symlink("real.png", "c.png");
    const ViewRun run = run_view({"c.dat"});
    ASSERT_EQ(run.status, COURSEVIEW_DRAWN) << run.errors;
    // The old bytes could not be read as a picture at all, so a width shows that the link's target
    // now holds the new one.
    EXPECT_EQ(read_picture("real.png").width_px, 3064);
    // real.png has been checked by its contents. What remains to be shown is that c.png is still a
    // link and was not itself replaced by a regular file.
    EXPECT_EQ(testing::except(testing::entries_under(".", {}), {"c.dat", PICTURE_FILE_NAME, "real.png"}),
              (std::vector<std::string>{"c.png: link -> real.png"}));
}

} // namespace
} // namespace tarvell::courseview_testing

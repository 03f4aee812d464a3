// Writing a hole into a course file: in place only into the file the course
// was read from, and what happened told as a value, a flush to the disk
// that failed after a whole write included.

#include "course/course_file.hpp"

#include "course/tests/course_fixture.hpp"
#include "platform/host_file_system.hpp"
#include "platform/testing/joined_bytes.hpp"
#include "platform/testing/scratch_directory.hpp"
#include "platform/testing/scripted_file_calls.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace tarvell {
namespace {

using testing::Bytes;
using testing::joined;
using testing::record_of;
using testing::ScratchDirectory;

const Bytes COURSE = joined({record_of(3, 1, 0), record_of(4, 2, 1), record_of(5, 3, 2)});
const Bytes OTHER = joined({record_of(4, 8, 3), record_of(4, 9, 4)});

Bytes with_hole(Bytes file, int n, const Bytes& record)
{
    const std::size_t at = static_cast<std::size_t>(n - 1) * HOLE_RECORD_SIZE;
    file.resize(std::max(file.size(), at + HOLE_RECORD_SIZE));
    std::copy(record.begin(), record.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
    return file;
}

class WriteHole : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    HostFileSystem files;
    EditedHole edited = testing::marked_hole("C.DAT");

    Bytes hole_bytes() const { return testing::record_bytes_of(edited.hole); }

    // The course loaded from C.DAT, as the editor loads it at start-up.
    void load_course()
    {
        ScratchDirectory::write_file("C.DAT", COURSE);
        ASSERT_EQ(count_holes(files, edited), 3);
        ASSERT_EQ(load_hole(files, edited, 1), 1);
        edited.hole = testing::marked_hole("").hole;
    }
};

TEST_F(WriteHole, GoesOnlyIntoTheFileTheCourseWasReadFrom)
{
    struct Case {
        const char* what;
        void (*change)();
        HoleWrite result;
        Bytes course_after; // what C.DAT holds afterwards (empty: none)
    };
    const Case cases[] = {
        {"unchanged", [] {}, HoleWrite::SAVED,
         with_hole(COURSE, 2, testing::record_bytes_of(testing::marked_hole("").hole))},
        {"written over in place by another program", [] { ScratchDirectory::write_file("C.DAT", OTHER); },
         HoleWrite::SAVED, with_hole(OTHER, 2, testing::record_bytes_of(testing::marked_hole("").hole))},
        {"another file renamed over it",
         [] {
             ScratchDirectory::write_file("new.tmp", OTHER);
             ASSERT_EQ(std::rename("new.tmp", "C.DAT"), 0);
         },
         HoleWrite::REPLACED, OTHER},
        {"renamed away", [] { ASSERT_EQ(std::rename("C.DAT", "moved.dat"), 0); }, HoleWrite::REMOVED, {}},
        {"renamed away and another file made under the name",
         [] {
             ASSERT_EQ(std::rename("C.DAT", "moved.dat"), 0);
             ScratchDirectory::write_file("C.DAT", OTHER);
         },
         HoleWrite::REPLACED, OTHER},
    };
    for (const Case& c : cases) {
        for (const std::string& name : ScratchDirectory::list())
            std::remove(name.c_str());
        load_course();
        c.change();
        EXPECT_EQ(write_hole_in_place(files, edited, 2), c.result) << c.what;
        if (c.course_after.empty())
            EXPECT_FALSE(ScratchDirectory::exists("C.DAT")) << c.what;
        else
            EXPECT_EQ(ScratchDirectory::read_file("C.DAT"), c.course_after) << c.what;
        if (ScratchDirectory::exists("moved.dat")) {
            EXPECT_EQ(ScratchDirectory::read_file("moved.dat"), COURSE) << c.what << ": the old file is untouched";
        }
        EXPECT_EQ(std::string(edited.course_file_name), "C.DAT") << c.what;
    }
}

TEST_F(WriteHole, ACourseNeverReadIsWrittenWhereverItsNameLeads)
{
    // No file was known under the name (it was not there at start-up):
    // the file found there now is the course's.
    ScratchDirectory::write_file("C.DAT", COURSE);
    EXPECT_EQ(write_hole_in_place(files, edited, 3), HoleWrite::SAVED);
    EXPECT_EQ(ScratchDirectory::read_file("C.DAT"), with_hole(COURSE, 3, hole_bytes()));
    ASSERT_EQ(std::remove("C.DAT"), 0);
    EXPECT_EQ(write_hole_in_place(files, edited, 1), HoleWrite::FAILED);
}

TEST_F(WriteHole, ANewFileBecomesTheCoursesFile)
{
    edited.course_file_name[0] = '\0';
    ASSERT_EQ(write_hole_as_new_file(files, edited, "N.DAT", 1), HoleWrite::SAVED);
    EXPECT_EQ(std::string(edited.course_file_name), "N.DAT");
    EXPECT_EQ(write_hole_in_place(files, edited, 2), HoleWrite::SAVED) << "the same file";

    ScratchDirectory::write_file("new.tmp", OTHER);
    ASSERT_EQ(std::rename("new.tmp", "N.DAT"), 0);
    EXPECT_EQ(write_hole_in_place(files, edited, 1), HoleWrite::REPLACED);
    EXPECT_EQ(ScratchDirectory::read_file("N.DAT"), OTHER);

    // A name that cannot be used leaves the course as it was.
    EXPECT_EQ(write_hole_as_new_file(files, edited, "", 1), HoleWrite::FAILED);
    EXPECT_EQ(write_hole_as_new_file(files, edited, "no/such/folder.dat", 1), HoleWrite::FAILED);
    EXPECT_EQ(std::string(edited.course_file_name), "N.DAT");
}

TEST(WriteHoleFlush, AFailedFlushAfterAWholeWriteInPlaceIsNotConfirmedNotFailed)
{
    struct Case {
        const char* what;
        std::int16_t n;
        HoleWrite result;
        bool hole_kept;
    };
    // Hole 2 lies within the file: its bytes stay written. Hole 4 was added
    // past the end: the file is cut back to its old length.
    const Case cases[] = {
        {"within the file", 2, HoleWrite::NOT_CONFIRMED, true},
        {"added at the end", 4, HoleWrite::FAILED, false},
    };
    for (const Case& c : cases) {
        ScratchDirectory scratch;
        ScratchDirectory::write_file("C.DAT", COURSE);
        testing::ScriptedFileCalls calls;
        calls.failing = true;
        calls.fail_call = testing::FileCall::FSYNC;
        calls.fail_errno = EIO;
        HostFileSystem files{calls};
        EditedHole edited = testing::marked_hole("C.DAT");
        EXPECT_EQ(write_hole_in_place(files, edited, c.n), c.result) << c.what;
        const Bytes hole = testing::record_bytes_of(edited.hole);
        EXPECT_EQ(ScratchDirectory::read_file("C.DAT"), c.hole_kept ? with_hole(COURSE, c.n, hole) : COURSE) << c.what;

        calls.failing = false;
        EXPECT_EQ(write_hole_in_place(files, edited, c.n), HoleWrite::SAVED) << c.what;
    }
}

} // namespace
} // namespace tarvell

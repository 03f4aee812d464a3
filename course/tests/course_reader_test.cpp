// The course reader of the programs that only read courses: why an open
// fails, holes by number past any 16-bit count, a cut-off last record, and
// reads that fail part way.

#include "course/course_reader.hpp"

#include "course/tests/record_bytes.hpp"
#include "platform/host_file_system.hpp"
#include "platform/testing/faulty_file_system.hpp"
#include "platform/testing/scratch_directory.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvell {
namespace {

using testing::Bytes;
using testing::record_of;
using testing::ScratchDirectory;

// Gives each hole its own number as par and terrain, so a test can tell by the par which record it
// got; the number is cut to one byte and would wrap to 0 at 256. tail_bytes adds part of one more
// record: course_of(3, 100) is 3 * 602 + 100 = 1,906 bytes.
Bytes course_of(int holes, int tail_bytes = 0)
{
    Bytes bytes;
    for (int n = 1; n <= holes; ++n) {
        const Bytes record = record_of(static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n), 1);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    bytes.resize(bytes.size() + static_cast<std::size_t>(tail_bytes), 7);
    return bytes;
}

// files is built on host and has to be declared after it, since members are built in order.
// TearDown closes whatever course a test leaves, even one that never opened, while both file
// systems still exist.
class CourseReaderTest : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    HostFileSystem host;
    FaultyFileSystem files{host};
    CourseReader course{};
    HoleRecord record{};

    void TearDown() override { close_course(course); }
};

TEST_F(CourseReaderTest, AnOpenThatFailsSaysWhy)
{
    ::mkdir("folder.dat", 0755);
    ::mkfifo("fifo.dat", 0644);
    ScratchDirectory::write_file("refused.dat", course_of(1));
    files.fail_open_name = "refused.dat";
    // The reason carries the system's own text where there is one. For refused.dat the failure
    // comes from files and not from the system, so the text is a general one; a directory or FIFO
    // is told by the problem alone.
    const struct {
        const char* name;
        CourseProblem problem;
        std::string reason;
    } cases[] = {
        {"gone.dat", CourseProblem::CANNOT_OPEN, "No such file or directory"},
        {"folder.dat", CourseProblem::DIRECTORY, ""},
        {"fifo.dat", CourseProblem::NOT_REGULAR, ""},
        {"refused.dat", CourseProblem::CANNOT_OPEN, "cannot be opened"},
    };
    for (const auto& c : cases) {
        const CourseOpening opening = open_course(files, c.name, course);
        EXPECT_EQ(opening.problem, c.problem) << c.name;
        EXPECT_EQ(opening.reason, c.reason) << c.name;
        // A failed open must leave no handle behind, as the same course is used for the next name.
        EXPECT_EQ(course.file, NO_FILE) << c.name;
    }
}

TEST_F(CourseReaderTest, ReadsHolesByNumberAndTellsACutOffLastRecord)
{
    ScratchDirectory::write_file("c.dat", course_of(3, 100));
    ASSERT_EQ(open_course(files, "c.dat", course).problem, CourseProblem::NONE);
    EXPECT_EQ(course.holes, 3);
    EXPECT_EQ(course.tail_bytes, 100);
    // Holes 2, 3 and 1 are read out of order to show that each is found by its number. Hole 4
    // starts at byte 1,806 and has 100 bytes; hole 5 would start at 2,408, past the end at 1,906,
    // and number 0 gets the same answer.
    const struct {
        std::int32_t n;
        RecordStatus status;
        std::int32_t bytes;
    } cases[] = {
        {2, RecordStatus::WHOLE, HOLE_RECORD_SIZE},
        {3, RecordStatus::WHOLE, HOLE_RECORD_SIZE},
        {1, RecordStatus::WHOLE, HOLE_RECORD_SIZE},
        {4, RecordStatus::CUT_OFF, 100},
        {5, RecordStatus::END, 0},
        {0, RecordStatus::END, 0},
    };
    for (const auto& c : cases) {
        const RecordRead read = read_course_hole(course, c.n, record);
        EXPECT_EQ(read.status, c.status) << "hole " << c.n;
        EXPECT_EQ(read.bytes, c.bytes) << "hole " << c.n;
        if (read.status == RecordStatus::WHOLE) {
            EXPECT_EQ(record.bytes[RECORD_PAR_OFFSET], c.n) << "hole " << c.n;
        }
    }
}

TEST_F(CourseReaderTest, ReadsInOrderToACutOffRecord)
{
    ScratchDirectory::write_file("c.dat", course_of(2, 5));
    ASSERT_EQ(open_course(files, "c.dat", course).problem, CourseProblem::NONE);
    EXPECT_EQ(read_next_record(course, record).status, RecordStatus::WHOLE);
    EXPECT_EQ(read_next_record(course, record).status, RecordStatus::WHOLE);
    const RecordRead last = read_next_record(course, record);
    EXPECT_EQ(last.status, RecordStatus::CUT_OFF);
    EXPECT_EQ(last.bytes, 5);
    // Unlike a failed read, a cut-off one counts the bytes it got: 1,204 + 5 = 1,209.
    EXPECT_EQ(course.read_bytes, 2 * HOLE_RECORD_SIZE + 5);
}

// A read that fails inside a record, or at its start, is a failure and not
// the file's end; the bytes of a failed read are not counted as read.
TEST_F(CourseReaderTest, AReadThatFailsIsNoCutOffRecord)
{
    ScratchDirectory::write_file("c.dat", course_of(3));
    // With 612 bytes readable the second record fails after 10 of them, with 602 at its first
    // byte.
    for (const long readable : {long{HOLE_RECORD_SIZE} + 10, long{HOLE_RECORD_SIZE}}) {
        files.reads_before_failure = readable;
        ASSERT_EQ(open_course(files, "c.dat", course).problem, CourseProblem::NONE);
        EXPECT_EQ(read_next_record(course, record).status, RecordStatus::WHOLE) << readable;
        EXPECT_EQ(read_next_record(course, record).status, RecordStatus::FAILED) << readable;
        EXPECT_EQ(course.read_bytes, HOLE_RECORD_SIZE) << readable;
        close_course(course);
    }
    files.reads_before_failure = -1;
    // With seeks failing the open still succeeds; the failure shows only when hole 2 has to be
    // reached.
    files.fail_seek = true;
    ASSERT_EQ(open_course(files, "c.dat", course).problem, CourseProblem::NONE);
    EXPECT_EQ(read_course_hole(course, 2, record).status, RecordStatus::FAILED);
}

// A sparse file of 100,000 holes: the count is the file's, and the last
// hole is reached directly.
TEST_F(CourseReaderTest, ReachesHole100000OfASparseFile)
{
    constexpr std::int32_t HOLES = 100000;
    const Bytes last = record_of(4, 3, 2);
    const int fd = ::open("big.dat", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // The record goes to byte 99,999 * 602 = 60,199,398 and nothing is written before it. The file
    // is then 60,200,000 bytes long, which makes 100,000 holes, more than 16 bits can hold.
    ASSERT_EQ(::pwrite(fd, last.data(), last.size(), off_t{HOLES - 1} * HOLE_RECORD_SIZE),
              static_cast<ssize_t>(last.size()));
    ::close(fd);
    ASSERT_EQ(open_course(files, "big.dat", course).problem, CourseProblem::NONE);
    EXPECT_EQ(course.holes, HOLES);
    EXPECT_EQ(course.tail_bytes, 0);
    ASSERT_EQ(read_course_hole(course, HOLES, record).status, RecordStatus::WHOLE);
    EXPECT_EQ(Bytes(record.bytes.begin(), record.bytes.end()), last);
    EXPECT_EQ(read_course_hole(course, HOLES + 1, record).status, RecordStatus::END);
}

} // namespace
} // namespace tarvell

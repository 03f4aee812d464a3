// What courseview says and does when it has nothing it can draw, or a
// course that ends inside a hole.

#include "courseview/tests/courseview_run.hpp"
#include "editor/tests/editor_session.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvell::courseview_testing {
namespace {

using testing::ScratchDirectory;

// One row of the table below: how to prepare the folder, what to type after the program name, and
// what must appear in the answer. A plain function pointer is enough for make, since lambdas
// without captures convert to it.
struct ErrorCase {
    const char* test_name;
    void (*make)(); // lays out the folder (the picture file is there unless removed)
    std::vector<std::string> arguments;
    std::string said; // a part of the one line on standard error
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ErrorCase. It makes a failing case show its name in place of a dump of the struct's bytes.
void PrintTo(const ErrorCase& c, std::ostream* os)
{
    *os << c.test_name;
}

class NothingDrawn : public ::testing::TestWithParam<ErrorCase> {};

// Runs one case from start to end: a folder that could be drawn is laid out, make spoils it if the
// case needs that, and the run must then fail with status 2, one line of error and no trace on
// disk.
TEST_P(NothingDrawn, IsAClearErrorWithStatusTwo)
{
    const ErrorCase& c = GetParam();
    ScratchDirectory scratch;
    // The picture file and a good course of two holes come first, so that make can remove or
    // replace them and a case that only has bad arguments fails for that reason alone.
    ScratchDirectory::write_file(PICTURE_FILE_NAME, editor_testing::picture_file_bytes());
    ScratchDirectory::write_file("c.dat", course_of(2));
    c.make();
    // Listed after make, so files the case itself created count as already there. A picture or a
    // temporary file left by the run would show up as a difference.
    const auto before = ScratchDirectory::list();
    const ViewRun run = run_view(c.arguments);
    EXPECT_EQ(run.status, COURSEVIEW_BAD_INPUT);
    EXPECT_NE(run.errors.find(c.said), std::string::npos) << run.errors;
    // The first newline has to be the last character, which checks both that the line is ended and
    // that no second line follows.
    EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << "one line: " << run.errors;
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(ScratchDirectory::list(), before) << "nothing written";
}

// For cases where the arguments alone cause the error and the folder stays as laid out.
void nothing() {}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Inputs, NothingDrawn,
    ::testing::Values(
        ErrorCase{"MissingCourse", nothing, {"gone.dat"}, "cannot open \"gone.dat\": No such file or directory"},
        ErrorCase{"Directory", [] { ::mkdir("d.dat", 0755); }, {"d.dat"}, "\"d.dat\" is a directory"},
        ErrorCase{"Fifo", [] { ::mkfifo("f.dat", 0644); }, {"f.dat"}, "\"f.dat\" is not a regular file"},
        ErrorCase{"EmptyCourse", [] { ScratchDirectory::write_file("e.dat", {}); }, {"e.dat"}, "\"e.dat\" is empty"},
        ErrorCase{"LessThanAHole", [] { ScratchDirectory::write_file("s.dat", std::vector<std::uint8_t>(601, 0xFF)); },
                  {"s.dat"}, "\"s.dat\" holds no whole hole (601 bytes"},
        ErrorCase{"ControlCharactersInTheName", nothing, {"a\x1b]0;b.dat"}, "\"a\\x1B]0;b.dat\""},
        ErrorCase{"NoCourseGiven", nothing, {}, "courseview: no course file named; see 'courseview --help'"},
        ErrorCase{"TwoCourses", nothing, {"c.dat", "d.dat"}, "one course file only, not also 'd.dat'"},
        ErrorCase{"UnknownOption", nothing, {"c.dat", "--colour"},
                  "courseview: unknown option '--colour'; see 'courseview --help'"},
        ErrorCase{"UnknownOptionBeforeTheCourse", nothing, {"--bogus", "c.dat"}, "unknown option '--bogus'"},
        ErrorCase{"UnknownShortOption", nothing, {"-x", "c.dat"}, "unknown option '-x'"},
        ErrorCase{"ValueMissing", nothing, {"c.dat", "--hole"}, "option '--hole' needs a value (N)"},
        ErrorCase{"ValueOnAFlag", nothing, {"c.dat", "--best=yes"}, "option '--best' takes no value"},
        ErrorCase{"OptionTwice", nothing, {"c.dat", "--hole", "1", "--hole", "2"},
                  "courseview: option '--hole' given twice; see 'courseview --help'"},
        ErrorCase{"OptionTwiceInOtherSpellings", nothing, {"-o", "a.png", "c.dat", "--output=b.png"},
                  "option '--output' given twice"},
        ErrorCase{"FlagTwice", nothing, {"--best", "c.dat", "--best"}, "option '--best' given twice"},
        ErrorCase{"UnknownView", nothing, {"c.dat", "--view", "side"},
                  "option '--view' must be terrain, slope or both, not 'side'"},
        ErrorCase{"UnknownAspect", nothing, {"c.dat", "--aspect=wide"},
                  "option '--aspect' must be 4:3, crt or square, not 'wide'"},
        ErrorCase{"ScaleTooLarge", nothing, {"c.dat", "--scale", "9"}, "option '--scale' must be 1 to 8, not '9'"},
        ErrorCase{"ScaleZero", nothing, {"c.dat", "--scale", "0"}, "option '--scale' must be 1 to 8, not '0'"},
        ErrorCase{"ColumnsZero", nothing, {"c.dat", "--columns", "0"}, "option '--columns' must be 1 to 64"},
        ErrorCase{"HoleNotANumber", nothing, {"c.dat", "--hole", "two"}, "option '--hole' must be a hole number"},
        ErrorCase{"ControlCharactersInAnOption", nothing, {"c.dat", "--\x1b[2J"}, "unknown option '--\\x1B[2J'"},
        ErrorCase{"HoleZero", nothing, {"c.dat", "--hole", "0"}, "there is no hole 0 in \"c.dat\", which has 2 holes"},
        ErrorCase{"HolePastTheEnd", nothing, {"c.dat", "--hole", "3"}, "there is no hole 3 in \"c.dat\", which has 2 holes"},
        ErrorCase{"NoPictureFile", [] { ::unlink(PICTURE_FILE_NAME); }, {"c.dat"},
                  "no picture file: vendrall.cg2 is not in the current folder"},
        ErrorCase{"PictureFileGivenMissing", nothing, {"c.dat", "--pictures", "none.cg2"},
                  "cannot read the picture file \"none.cg2\""},
        ErrorCase{"ShortPictureFile",
                  [] {
                      // Half of a valid file ends before all its pictures are complete. The
                      // expected text stops after the word "picture", so the case does not depend
                      // on which picture is found short.
                      auto bytes = editor_testing::picture_file_bytes();
                      bytes.resize(bytes.size() / 2);
                      ScratchDirectory::write_file(PICTURE_FILE_NAME, bytes);
                  },
                  {"c.dat"}, "the picture file \"vendrall.cg2\" is short or damaged: picture "},
        ErrorCase{"FewerPicturesThanSixteen",
                  [] { ScratchDirectory::write_file("p.cg2", editor_testing::stand_in_picture_file(15)); },
                  {"c.dat", "--pictures", "p.cg2"}, "is short or damaged: picture 15 of 16"}),
    [](const ::testing::TestParamInfo<ErrorCase>& test) { return std::string(test.param.test_name); });
// clang-format on

TEST(CourseEndingInsideAHole, DrawsTheWholeHolesAndSaysTheRestWasLeftOut)
{
    ScratchDirectory scratch;
    ScratchDirectory::write_file(PICTURE_FILE_NAME, editor_testing::picture_file_bytes());
    // A hole takes 602 bytes, so three take 1806. Without the last 2 bytes 1804 remain, which is
    // two whole holes (1204) and the 600 bytes named in the message.
    std::vector<std::uint8_t> bytes = course_of(3);
    bytes.resize(bytes.size() - 2);
    // The capital ending also checks that the default output name drops .DAT, as the picture is
    // read back from c.png.
    ScratchDirectory::write_file("c.DAT", bytes);
    const ViewRun run = run_view({"c.DAT", "--aspect", "square"});
    EXPECT_EQ(run.status, COURSEVIEW_DRAWN);
    EXPECT_EQ(run.errors,
              "courseview: \"c.DAT\": drew 2 whole holes; the last 600 bytes are no whole hole and were left out\n");
    // Margin 8, one panel step of 512, a grid of 482 and margin 8 make 1010, rounded up to whole
    // bytes: 1016.
    EXPECT_EQ(read_picture("c.png").width_px, 1016) << "two panels";

    // One byte too many covers the singular wording: "1 whole hole", "1 byte is" and "was left
    // out".
    bytes = course_of(1);
    bytes.push_back(0);
    ScratchDirectory::write_file("one.dat", bytes);
    EXPECT_EQ(run_view({"one.dat"}).errors,
              "courseview: \"one.dat\": drew 1 whole hole; the last 1 byte is no whole hole and was left out\n");
}

// Any hole of any file can be drawn: the last of a sparse 100,000-hole file.
TEST(OneHoleOfALargeCourse, IsDrawnPastAnySixteenBitCount)
{
    ScratchDirectory scratch;
    ScratchDirectory::write_file(PICTURE_FILE_NAME, editor_testing::picture_file_bytes());
    const std::vector<std::uint8_t> last = course_of(1);
    // Written with plain system calls because only the last record gets data. The file system
    // supplies zeros for the gap before it, so no buffer for the full course is needed.
    const int fd = ::open("big.dat", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // Hole 100000 has index 99999 and starts at byte 99999 x 602 = 60199398; its 602 bytes bring
    // the file to 60200000, exactly 100000 holes. A 16-bit count would end at 65535.
    ASSERT_EQ(::pwrite(fd, last.data(), last.size(), off_t{99999} * HOLE_RECORD_SIZE),
              static_cast<ssize_t>(last.size()));
    ::close(fd);
    const ViewRun drawn = run_view({"big.dat", "--hole", "100000", "--aspect", "square"});
    EXPECT_EQ(drawn.status, COURSEVIEW_DRAWN) << drawn.errors;
    EXPECT_EQ(read_picture("big.png").width_px, 504) << "one panel";
    // One past the last hole must be refused, with the count reported in full.
    const ViewRun past = run_view({"big.dat", "--hole", "100001"});
    EXPECT_NE(past.errors.find("there is no hole 100001 in \"big.dat\", which has 100000 holes"), std::string::npos)
        << past.errors;
}

// The other spellings of the aspect draw the same picture.
TEST(Aspect, FourThreeAndCrtAreOneShape)
{
    ScratchDirectory scratch;
    ScratchDirectory::write_file(PICTURE_FILE_NAME, editor_testing::picture_file_bytes());
    ScratchDirectory::write_file("c.dat", course_of(1));
    // Three output names keep the three pictures side by side; the last run gives no aspect and so
    // checks the default too.
    ASSERT_EQ(run_view({"c.dat", "--aspect", "4:3", "-o", "a.png"}).status, COURSEVIEW_DRAWN);
    ASSERT_EQ(run_view({"c.dat", "--aspect=crt", "-o", "b.png"}).status, COURSEVIEW_DRAWN);
    ASSERT_EQ(run_view({"c.dat", "-o", "c.png"}).status, COURSEVIEW_DRAWN);
    // Whole files are compared, not only sizes, so the PNG bytes must depend on nothing but the
    // picture and its options, and not on the output name.
    EXPECT_EQ(ScratchDirectory::read_file("a.png"), ScratchDirectory::read_file("b.png"));
    EXPECT_EQ(ScratchDirectory::read_file("a.png"), ScratchDirectory::read_file("c.png"));
}

// Calls the naming function directly, without a folder or a run, since it works on the text of the
// name alone.
TEST(DefaultOutputName, ReplacesDatOrAddsPng)
{
    EXPECT_EQ(default_output_name("demo.dat"), "demo.png");
    // The ending is matched in any case, while the folder and the rest of the name keep their
    // capitals.
    EXPECT_EQ(default_output_name("dir/DEMO.DAT"), "dir/DEMO.png");
    EXPECT_EQ(default_output_name("demo.Dat"), "demo.png");
    EXPECT_EQ(default_output_name("demo"), "demo.png");
    // Only .dat is replaced. Another ending is kept and .png added, so a course that is itself
    // called demo.png does not get its own name as output.
    EXPECT_EQ(default_output_name("demo.png"), "demo.png.png");
    // Here .dat is the whole file name after the folder; cutting it would leave "dir/.png", so the
    // ending is added instead.
    EXPECT_EQ(default_output_name("dir/.dat"), "dir/.dat.png") << "a hidden name is not cut to nothing";
}

} // namespace
} // namespace tarvell::courseview_testing

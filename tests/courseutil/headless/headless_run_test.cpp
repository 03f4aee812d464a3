// The built courseutil, run as a user runs it: in a directory of real
// files, on the headless display, keys from a key script, the screen read
// back from its screenshots.

#include "courseutil/tests/course_files.hpp"
#include "platform/testing/joined_bytes.hpp"
#include "platform/testing/screen_png_reader.hpp"
#include "platform/testing/process_runner.hpp"
#include "platform/testing/scratch_directory.hpp"
#include "courseutil/tests/screen_reading.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace tarvell::courseutil_testing {
namespace {

using testing::joined;
using testing::ScratchDirectory;
using Bytes = std::vector<std::uint8_t>;
using Names = std::vector<std::string>;

class HeadlessRunTest : public ::testing::Test {
protected:
    // The keys travel in the environment. A {shot:name} among them saves the screen at that
    // moment, while final.png receives the last screen of the run.
    testing::ProcessResult run(const std::string& keys)
    {
        testing::ProcessRequest request;
        request.program = testing::built_program("bin/courseutil");
        request.working_directory = scratch.path();
        request.environment = {
            {"TARVELL_DISPLAY", "headless"}, {"TARVELL_KEYS", keys}, {"TARVELL_SCREENSHOT", "final.png"}};
        return testing::run_process(request);
    }

    // An unreadable picture is recorded as a failure but does not stop the test: the zeroed buffer
    // comes back and the caller's checks go on. ASSERT_TRUE cannot be used here, since it needs a
    // function that returns void.
    FrameBuffer shot(const std::string& name)
    {
        FrameBuffer screen{};
        std::string error;
        EXPECT_TRUE(read_screen_png(name.c_str(), screen, error)) << name << ": " << error;
        return screen;
    }

    // The directory without the screenshots.
    static Names files_here()
    {
        Names names = ScratchDirectory::list();
        // Screenshots land in the same directory as the courses, so they would otherwise show up
        // as files the program wrote.
        std::erase_if(names, [](const std::string& name) { return name.ends_with(".png"); });
        return names;
    }

    // GoogleTest builds a new fixture for each test, so no test sees the files of another.
    ScratchDirectory scratch;
};

// As wide as a line of the file list. ListCase keeps a bare pointer to its characters, so the
// string must not change and must outlive the cases.
const std::string BLANKS(28, ' ');

TEST_F(HeadlessRunTest, NoCourseFileEndsAtOnceWithABlankScreen)
{
    ScratchDirectory::write_text("notes.txt", "x");
    const auto result = run("q");
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    EXPECT_EQ(result.output, "");
    EXPECT_TRUE(box_is_blank(shot("final.png"), 0, 0, 639, 199));
}

struct ListCase {
    int files;
    const char* first_title;
    const char* last_line; // of the first page (line 9, or the last shown)
    int last_line_index;
    const char* second_title; // after Right
    const char* second_first_line;
};

class ListScreenRuns : public HeadlessRunTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListScreenRuns, ShowsThePagesOfTheCatalogue)
{
    write_numbered_courses(GetParam().files);
    // In the case of 0 courses this is the only .DAT file, and it is enough to bring up the list
    // screen, where the directory with only notes.txt ended at once.
    ScratchDirectory::write_text("JUNK.DAT", "no course"); // found, not listed
    const auto result = run("{shot:first.png}{Right}{shot:second.png}q");
    ASSERT_EQ(result.exit_status, 0) << result.errors;

    const FrameBuffer first = shot("first.png");
    EXPECT_EQ(panel_text_at(first, 150, 0, 37), "=== TARVELL   COURSE FILE utility ===");
    EXPECT_EQ(panel_text_at(first, 20, 178, 24), "[A] Add      [E] Divide ");
    EXPECT_EQ(panel_text_at(first, 20, 190, 24), "[D] Drop     [C] Connect");
    EXPECT_EQ(panel_text_at(first, 350, 190, 21), "SPACE     Change view");
    EXPECT_EQ(panel_text_at(first, 308, 100, 4), "===>");
    EXPECT_EQ(file_title(first), GetParam().first_title);
    if (GetParam().last_line_index >= 0) {
        EXPECT_EQ(file_line(first, GetParam().last_line_index), GetParam().last_line);
    }
    for (int i = GetParam().last_line_index + 1; i < 10; ++i)
        EXPECT_EQ(file_line(first, i), BLANKS) << "line " << i;
    EXPECT_EQ(marker_row(first), 0);

    const FrameBuffer second = shot("second.png");
    EXPECT_EQ(file_title(second), GetParam().second_title);
    EXPECT_EQ(file_line(second, 0), GetParam().second_first_line);
}

// A page holds ten entries, so 10 files fill one page, 11 need two and 25 need three; an empty
// list still counts as page 1 of 1. Where there is only one page, Right has nowhere to go and the
// second picture repeats the first.
INSTANTIATE_TEST_SUITE_P(
    Counts, ListScreenRuns,
    ::testing::Values(ListCase{0, "File list (page: 1/ 1)", "", -1, "File list (page: 1/ 1)", BLANKS.c_str()},
                      ListCase{1, "File list (page: 1/ 1)", "F01.DAT     ( 1Holes)       ", 0, "File list (page: 1/ 1)",
                               "F01.DAT     ( 1Holes)       "},
                      ListCase{10, "File list (page: 1/ 1)", "F10.DAT     ( 1Holes)       ", 9,
                               "File list (page: 1/ 1)", "F01.DAT     ( 1Holes)       "},
                      ListCase{11, "File list (page: 1/ 2)", "F10.DAT     ( 1Holes)       ", 9,
                               "File list (page: 2/ 2)", "F11.DAT     ( 1Holes)       "},
                      ListCase{25, "File list (page: 1/ 3)", "F10.DAT     ( 1Holes)       ", 9,
                               "File list (page: 2/ 3)", "F11.DAT     ( 1Holes)       "}),
    [](const ::testing::TestParamInfo<ListCase>& test) { return std::to_string(test.param.files) + "Files"; });

TEST_F(HeadlessRunTest, CursorWalkOverTwentyFiveEntries)
{
    write_numbered_courses(25);
    // Page and row both count from 0. Each step starts where the one before it ended.
    struct Step {
        const char* keys;
        int page;
        int row;
    };
    // Pages 0 and 1 are full and page 2 holds five entries, rows 0 to 4. Right keeps the row, but
    // from row 7 onto page 2 it stops at row 4, the last entry, where Down does nothing. Five Ups
    // lead through rows 3, 2, 1 and 0 to row 9 of page 1, and Down returns to row 0 of page 2.
    // Left on page 0 moves the cursor to row 0.
    const Step steps[] = {
        {"{Down}{Down}{Down}{Down}{Down}{Down}{Down}", 0, 7},
        {"{Right}", 1, 7},
        {"{Right}", 2, 4},
        {"{Down}", 2, 4},
        {"{Up}{Up}{Up}{Up}{Up}", 1, 9},
        {"{Down}", 2, 0},
        {"{Left}{Left}{Down}{Down}{Down}{Down}{Down}", 0, 5},
        {"{Left}", 0, 0},
    };
    // All steps form one script for a single run, with a numbered picture after each, because the
    // cursor's position has to carry over.
    std::string script;
    for (std::size_t i = 0; i < std::size(steps); ++i)
        script += std::string(steps[i].keys) + "{shot:step" + std::to_string(i) + ".png}";
    const auto result = run(script + "q");
    ASSERT_EQ(result.exit_status, 0) << result.errors;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const FrameBuffer screen = shot("step" + std::to_string(i) + ".png");
        char title[32];
        std::snprintf(title, sizeof title, "File list (page:%2d/ 3)", steps[i].page + 1);
        EXPECT_EQ(file_title(screen), title) << "after " << steps[i].keys;
        EXPECT_EQ(marker_row(screen), steps[i].row) << "after " << steps[i].keys;
    }
}

TEST_F(HeadlessRunTest, ChosenPaneWithTenAndElevenEntriesAndADropAtThePageBoundary)
{
    write_numbered_courses(2);
    // Nine times F01 and once F02 fill the first page exactly. The eleventh entry opens page 2 and
    // the pane follows it there; Space then turns to page 1 and back to page 2. The drop leaves
    // ten entries, so page 2 is gone and the pane must fall back to page 1.
    const auto result = run("aaaaaaaaa{Down}a{Space}{shot:ten.png}"
                            "a{shot:eleven.png}{Space}{shot:back.png}{Space}{shot:again.png}"
                            "d{shot:dropped.png}q");
    ASSERT_EQ(result.exit_status, 0) << result.errors;
    const FrameBuffer ten = shot("ten.png");
    EXPECT_EQ(chosen_title(ten), "10 Files (page: 1/ 1)  ");
    EXPECT_EQ(chosen_line(ten, 0), " 1:F01.DAT     ");
    EXPECT_EQ(chosen_line(ten, 9), "10:F02.DAT     ");
    const FrameBuffer eleven = shot("eleven.png");
    EXPECT_EQ(chosen_title(eleven), "11 Files (page: 2/ 2)  ");
    EXPECT_EQ(chosen_line(eleven, 0), "11:F02.DAT     ");
    EXPECT_EQ(chosen_line(eleven, 1), "               ");
    EXPECT_EQ(chosen_title(shot("back.png")), "11 Files (page: 1/ 2)  ");
    EXPECT_EQ(chosen_title(shot("again.png")), "11 Files (page: 2/ 2)  ");
    const FrameBuffer dropped = shot("dropped.png");
    EXPECT_EQ(chosen_title(dropped), "10 Files (page: 1/ 1)  ");
    EXPECT_EQ(chosen_line(dropped, 9), "10:F02.DAT     ");
}

TEST_F(HeadlessRunTest, EscWritesNothing)
{
    write_numbered_courses(3);
    // Taken before the run, so that a file created by it would show as a difference.
    const Names before = files_here();
    const auto result = run("aa{Down}a{Esc}");
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    EXPECT_EQ(files_here(), before);
    // The list of names would not reveal a course rewritten in place, so the contents are compared
    // too.
    for (int i = 1; i <= 3; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%02d.DAT", i);
        EXPECT_EQ(ScratchDirectory::read_file(name), course_bytes(1, i));
    }
    // The list stays on the screen.
    EXPECT_EQ(chosen_title(shot("final.png")), " 3 Files (page: 1/ 1)  ");
}

TEST_F(HeadlessRunTest, ConnectOfTheSameFileTwice)
{
    write_course("A.DAT", 2, 1);
    const auto result = run("aacJOINED.DAT{Enter}");
    // 1 is the usual status after Connect or Divide, not a sign of failure; leaving with Esc or q
    // gives 0.
    EXPECT_EQ(result.exit_status, 1) << result.errors;
    // Joining puts the files' bytes one after the other: four holes here, while the report's "2
    // courses" counts the files.
    EXPECT_EQ(ScratchDirectory::read_file("JOINED.DAT"), joined({course_bytes(2, 1), course_bytes(2, 1)}));
    EXPECT_EQ(
        console_text(shot("final.png")),
        "[Connect] filename :JOINED.DAT\n\nA.DAT ... Connected\nA.DAT ... Connected\nJOINED.DAT: 2 courses joined");
}

TEST_F(HeadlessRunTest, ConnectAddingToAnExistingFile)
{
    write_course("A.DAT", 1, 1);
    write_course("B.DAT", 1, 2);
    write_course("OLD.DAT", 1, 3);
    // The x answers neither choice of the question and must be passed over; the a after it selects
    // Add.
    const auto result = run("a{Down}acOLD.DAT{Enter}xa");
    EXPECT_EQ(result.exit_status, 1) << result.errors;
    // The old content stays in front, followed by the chosen files in the order they were chosen.
    EXPECT_EQ(ScratchDirectory::read_file("OLD.DAT"),
              joined({course_bytes(1, 3), course_bytes(1, 1), course_bytes(1, 2)}));
    EXPECT_EQ(console_text(shot("final.png")), "[Connect] filename :OLD.DAT\n"
                                               "OLD.DAT already exists. [O]verwrite / [A]dd ?\n"
                                               "A.DAT ... Connected\nB.DAT ... Connected\nOLD.DAT: 2 courses added");
    EXPECT_EQ(files_here(), (Names{"A.DAT", "B.DAT", "OLD.DAT"}));
}

TEST_F(HeadlessRunTest, ConnectWithAnEmptyName)
{
    write_course("A.DAT", 1, 1);
    // Enter comes straight after c, so the name is empty. The error is reported on the screen, the
    // status is still 1 and no file appears.
    const auto result = run("ac{Enter}");
    EXPECT_EQ(result.exit_status, 1) << result.errors;
    EXPECT_EQ(console_text(shot("final.png")),
              "[Connect] filename :\nFile Write Error\n[Error] Output file cannot be accessed.");
    EXPECT_EQ(files_here(), (Names{"A.DAT"}));
}

TEST_F(HeadlessRunTest, ConnectIntoAChosenFile)
{
    write_course("A.DAT", 2, 1);
    write_course("B.DAT", 1, 2);
    // The output is also the first input, and o overwrites it.
    const auto result = run("a{Down}acA.DAT{Enter}o");
    EXPECT_EQ(result.exit_status, 1) << result.errors;
    // A.DAT's own two holes must survive in front of B.DAT's, which would fail if the output were
    // emptied before its old content had been read.
    EXPECT_EQ(ScratchDirectory::read_file("A.DAT"), joined({course_bytes(2, 1), course_bytes(1, 2)}));
    EXPECT_EQ(ScratchDirectory::read_file("B.DAT"), course_bytes(1, 2));
    EXPECT_EQ(files_here(), (Names{"A.DAT", "B.DAT"}));
}

TEST_F(HeadlessRunTest, DivideOfThreeHoles)
{
    write_course("THREE.DAT", 3, 9);
    // Nothing is chosen first: Divide takes the file under the cursor, which starts on the first
    // entry.
    const auto result = run("e");
    EXPECT_EQ(result.exit_status, 1) << result.errors;
    for (int hole = 1; hole <= 3; ++hole)
        EXPECT_EQ(ScratchDirectory::read_file("COURSE" + std::to_string(hole) + ".DAT"), record_bytes(hole, 9));
    // The leading line break stands for the empty top row; the report begins on the row below.
    EXPECT_EQ(console_text(shot("final.png")),
              "\nCOURSE1.DAT is created.\nCOURSE2.DAT is created.\nCOURSE3.DAT is created.");
}

TEST_F(HeadlessRunTest, DivideOfAnEmptyFile)
{
    // A .DAT file of no bytes can be divided, but it yields no piece and no report line, so the
    // screen ends up blank.
    ScratchDirectory::write_file("EMPTY.DAT", {});
    const auto result = run("e");
    EXPECT_EQ(result.exit_status, 1) << result.errors;
    EXPECT_EQ(files_here(), (Names{"EMPTY.DAT"}));
    EXPECT_TRUE(box_is_blank(shot("final.png"), 0, 0, 639, 199));
}

TEST_F(HeadlessRunTest, DivideOfAFileNamedLikeItsSecondPiece)
{
    // Writing the second piece replaces the source while hole 3 is still to come, so the third
    // piece comes out right only if its record was read before that.
    write_course("COURSE2.DAT", 3, 4);
    const auto result = run("e");
    EXPECT_EQ(result.exit_status, 1) << result.errors;
    for (int hole = 1; hole <= 3; ++hole)
        EXPECT_EQ(ScratchDirectory::read_file("COURSE" + std::to_string(hole) + ".DAT"), record_bytes(hole, 4));
    // Three files, not four: the source's name now belongs to the piece with hole 2.
    EXPECT_EQ(files_here(), (Names{"COURSE1.DAT", "COURSE2.DAT", "COURSE3.DAT"}));
}

} // namespace
} // namespace tarvell::courseutil_testing

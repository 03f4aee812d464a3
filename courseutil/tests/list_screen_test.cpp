/*
 * Drives the list screen with typed keys and compares what is drawn, either pixel by pixel or as
 * text read back from fixed places. keep_screens must come before run; it keeps a copy of the
 * screen at each wait for a key, so screens[0] precedes the first key and screens[n] shows the
 * effect of key n. The closing q gives the key before it a last wait to be seen at, and ends the
 * run with status 0. machine().video() holds what is left after the run.
 */
#include "screenlib/frame_buffer.hpp"
#include "courseutil/list_screen.hpp"
#include "screenlib/panel_font.hpp"
#include "courseutil/tests/utility_fixture.hpp"
#include "platform/testing/test_name.hpp"

namespace tarvell::courseutil_testing {
namespace {

using testing::ScratchDirectory;

using ListScreenTest = CourseUtilityTest;

// As wide as a full line read from either pane, so leftovers to the right of a short text are
// noticed too.
const std::string BLANKS(28, ' ');

// Every pixel of the first screen, against the layout drawn element by
// element on a clear scratch screen.
TEST_F(ListScreenTest, FirstScreenIsTheLayoutToThePixel)
{
    write_course("A.DAT", 1, 1);
    keep_screens();
    ASSERT_EQ(run("q"), 0);
    // One key means one wait, so the only copy is the untouched first screen.
    ASSERT_EQ(screens.size(), 1u);

    FrameBuffer expected{};
    clear_screen(expected);
    draw_text(expected, "=== TARVELL   COURSE FILE utility ===", 150, 0);
    draw_text(expected, "[A] Add      [E] Divide ", 20, 178);
    draw_text(expected, "[D] Drop     [C] Connect", 20, 190);
    draw_text(expected, "SPACE     Change view", 350, 190);
    draw_box(expected, 15, 35, 289, 165, PIXEL_SET);
    draw_box(expected, 345, 35, 619, 165, PIXEL_SET);
    draw_text(expected, "===>", 308, 100);
    draw_text(expected, "File list (page: 1/ 1)", 35, 20);
    draw_text(expected, "A.DAT       ( 1Holes)", 35, 40);
    draw_text(expected, ">", 20, 40);
    EXPECT_EQ(screens[0].bytes, expected.bytes);
}

TEST_F(ListScreenTest, MarkerShowsOnlyWhileWaitingAndOnlyOnTheCursorsRow)
{
    write_course("A.DAT", 1, 1);
    write_course("B.DAT", 1, 2);
    keep_screens();
    // A key's own effect happens after the marker is erased: connect clears
    // the screen, so look at the screen the erase leaves behind through a
    // key that draws nothing (x).
    ASSERT_EQ(run("{Down}xq"), 0);
    // One copy each for the waits before Down, x and q. Lines are 12 pixels apart, so row 0 is at
    // 40 and row 1 at 52.
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_EQ(panel_text_at(screens[0], 20, 40, 1), ">");
    EXPECT_EQ(panel_text_at(screens[0], 20, 52, 1), " ");
    EXPECT_EQ(panel_text_at(screens[1], 20, 40, 1), " ");
    EXPECT_EQ(panel_text_at(screens[1], 20, 52, 1), ">");
    // After q no wait follows, so the erased marker is not drawn again.
    EXPECT_EQ(panel_text_at(machine().video(), 20, 52, 1), " ");
}

struct PaneCase {
    int files;
    const char* keys; // before the look at the screen
    const char* title;
    int first_shown; // the file on line 0, from 1
    int lines_shown; // the lines after it are blank
};

class FilePaneTable : public ListScreenTest, public ::testing::WithParamInterface<PaneCase> {};

// File i holds i % 4 holes and is named Fii.DAT.
std::string listed_line(int i)
{
    char text[40];
    // The name fills 12 places and the count two, and trailing blanks bring the line to the 28 of
    // BLANKS. File 11 gives "F11.DAT     ( 3Holes)" and seven blanks.
    std::snprintf(text, sizeof text, "F%02d.DAT     (%2dHoles)       ", i, i % 4);
    return text;
}

TEST_P(FilePaneTable, ShowsItsPageAndBlanksTheRest)
{
    for (int i = 1; i <= GetParam().files; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%02d.DAT", i);
        // Every fourth file has no holes and is empty, yet it is still listed, with a count of 0.
        write_course(name, i % 4, i);
    }
    // Found by the search but never listed, so that no case ends unlisted.
    ScratchDirectory::write_text("ZZ.DAT", "short");
    keep_screens();
    ASSERT_EQ(run(std::string(GetParam().keys) + "q"), 0);
    const FrameBuffer& screen = last_screen();
    EXPECT_EQ(file_title(screen), GetParam().title);
    for (int i = 0; i < LINES_PER_PAGE; ++i) {
        const std::string expected = i < GetParam().lines_shown ? listed_line(GetParam().first_shown + i) : BLANKS;
        EXPECT_EQ(file_line(screen, i), expected) << "line " << i;
    }
    // The chosen pane shows its frame only.
    EXPECT_TRUE(box_is_blank(screen, 346, 20, 618, 34));
    // Nothing was added in these runs, so the pane has no title and no lines; the corners checked
    // lie just inside the frame.
    EXPECT_TRUE(box_is_blank(screen, 346, 36, 618, 164));
}

// The counts sit around the page size of ten: ten files still fit one page, the eleventh opens a
// second, and no files still make page 1 of 1.
INSTANTIATE_TEST_SUITE_P(Counts, FilePaneTable,
                         ::testing::Values(PaneCase{0, "", "File list (page: 1/ 1)", 1, 0},
                                           PaneCase{1, "", "File list (page: 1/ 1)", 1, 1},
                                           PaneCase{10, "", "File list (page: 1/ 1)", 1, 10},
                                           PaneCase{11, "", "File list (page: 1/ 2)", 1, 10},
                                           PaneCase{11, "{Right}", "File list (page: 2/ 2)", 11, 1},
                                           PaneCase{25, "{Right}", "File list (page: 2/ 3)", 11, 10},
                                           PaneCase{25, "{Right}{Right}", "File list (page: 3/ 3)", 21, 5},
                                           PaneCase{25, "{Right}{Right}{Left}", "File list (page: 2/ 3)", 11, 10}),
                         [](const ::testing::TestParamInfo<PaneCase>& test) {
                             // Several rows share a file count, so the keys are part of the name;
                             // GoogleTest needs the names in a suite to differ.
                             return testing::test_name(std::to_string(test.param.files) + " files " + test.param.keys);
                         });

TEST_F(ListScreenTest, LongNamesAreShortenedAndLargeCountsWiden)
{
    write_course("a-rather-long-course-name.dat", 100, 1);
    write_course("b.dat", 1, 2);
    keep_screens();
    ASSERT_EQ(run("aq"), 0);
    // The name is cut to 12 characters, and the three digits push the bracket one place to the
    // right, leaving six blanks instead of seven.
    EXPECT_EQ(file_line(last_screen(), 0), "a-rather-lon(100Holes)      ");
    EXPECT_EQ(chosen_line(last_screen(), 0, 28), " 1:a-rather-lon             ");
    // Only the drawing is shortened; the catalogue keeps the full name, since the cut one names no
    // file in the folder.
    EXPECT_STREQ(state->catalogue.names[0], "a-rather-long-course-name.dat");
}

TEST_F(ListScreenTest, ChosenPaneAppearsWithTheFirstAddAndEmptiesAgainOnDrop)
{
    write_course("A.DAT", 1, 1);
    keep_screens();
    ASSERT_EQ(run("ad"
                  "q"),
              0);
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_EQ(chosen_title(screens[1]), " 1 Files (page: 1/ 1)  ");
    EXPECT_EQ(chosen_line(screens[1], 0, 28), " 1:A.DAT                    ");
    // Dropping the last entry does not bring back the bare pane of the start: the title stays and
    // counts 0 files on page 1 of 1, while all lines are blanked.
    EXPECT_EQ(chosen_title(screens[2]), " 0 Files (page: 1/ 1)  ");
    for (int i = 0; i < LINES_PER_PAGE; ++i)
        EXPECT_EQ(chosen_line(screens[2], i, 28), BLANKS) << "line " << i;
}

} // namespace
} // namespace tarvell::courseutil_testing

#include "courseutil/list_screen.hpp"
#include "screenlib/panel_font.hpp"
#include "courseutil/tests/utility_fixture.hpp"

namespace tarvell::courseutil_testing {
namespace {

using testing::ScratchDirectory;

using KeyLoopTest = CourseUtilityTest;

struct Step {
    const char* keys;
    int page;
    int row;
};

// The walk over 25 entries (pages 1 to 3): where each key leaves the
// cursor, which page the file pane shows and where the marker is drawn.
TEST_F(KeyLoopTest, CursorWalkOverTwentyFiveEntries)
{
    write_numbered_courses(25);
    const Step steps[] = {
        {"{Down}{Down}{Down}{Down}{Down}{Down}{Down}", 0, 7},
        {"{Right}", 1, 7}, // entry 17
        {"{Right}", 2, 4}, // past the last: onto entry 24
        {"{Down}", 2, 4},  // the last entry: nothing
        {"{Right}", 2, 4}, // already on the last page
        {"{Up}{Up}{Up}{Up}", 2, 0},
        {"{Up}", 1, 9},   // entry 19
        {"{Down}", 2, 0}, // from row 9 to the next page
        {"{Left}", 1, 0},
        {"{Left}", 0, 0},
        {"{Down}{Down}{Down}{Down}{Down}", 0, 5},
        {"{Left}", 0, 0}, // first page: to its first line
        {"{Up}", 0, 0},
    };
    std::string script;
    for (const Step& step : steps)
        script += step.keys;
    keep_screens();
    ASSERT_EQ(run(script + "q"), 0);

    // screens[k] is the screen at the wait for key k + 1.
    std::size_t wait = 0;
    for (const Step& step : steps) {
        for (const char* p = step.keys; *p != '\0'; ++p)
            if (*p == '{')
                ++wait;
        ASSERT_LT(wait, screens.size());
        char title[32];
        std::snprintf(title, sizeof title, "File list (page:%2d/ 3)", step.page + 1);
        EXPECT_EQ(panel_text_at(screens[wait], 35, 20, 22), title) << "after " << step.keys;
        EXPECT_EQ(marker_row(screens[wait]), step.row) << "after " << step.keys;
    }
    EXPECT_EQ(state->cursor.page, 0);
    EXPECT_EQ(state->cursor.row, 0);
}

// A key acts by its character and then moves by its scan code.
TEST_F(KeyLoopTest, EveryKeyMovesByItsScanCodeWhateverItsCharacter)
{
    write_numbered_courses(3);
    // 50h is Down's scan code, 61h the character "a"; then 48h (Up) with
    // the character "8", as the keypad gives it with Num Lock.
    ASSERT_EQ(run("{key:5061}{key:5061}{key:4838}q"), 0);
    EXPECT_EQ(state->chosen.count, 2);
    EXPECT_EQ(state->chosen.entries[0], 0);
    EXPECT_EQ(state->chosen.entries[1], 1);
    EXPECT_EQ(state->cursor.row, 1);
}

TEST_F(KeyLoopTest, KeysOfCodeZeroDoNotStallTheLoop)
{
    write_numbered_courses(2);
    EXPECT_EQ(run("{CtrlBreak}{Down}{CtrlBreak}{CtrlBreak}q"), 0);
    EXPECT_EQ(state->cursor.row, 1);
    EXPECT_EQ(host.keys_left(), 0u);
}

class QuitTable : public KeyLoopTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(QuitTable, QuittingWritesNothingAndLeavesTheList)
{
    write_numbered_courses(3);
    const auto before = ScratchDirectory::list();
    keep_screens();
    EXPECT_EQ(run(std::string("aa{Down}a") + GetParam() + "c"), 0);
    EXPECT_EQ(ScratchDirectory::list(), before);
    EXPECT_EQ(host.keys_left(), 1u);
    // The list stays on the screen, the marker erased.
    EXPECT_EQ(machine().video().bytes, [&] {
        FrameBuffer shown = screens.back();
        draw_text(shown, " ", 20, 52);
        return shown.bytes;
    }());
}

INSTANTIATE_TEST_SUITE_P(Keys, QuitTable, ::testing::Values("{Esc}", "Q", "q"));

// Ten entries and the eleventh: the view's pages, Space and Drop.
TEST_F(KeyLoopTest, ChosenPaneTurnsItsPages)
{
    write_numbered_courses(1);
    keep_screens();
    // screens[n] is the screen after key n.
    ASSERT_EQ(run("aaaaaaaaaa" // 1-10: ten entries
                  "{Space}"    // 11: still the first page
                  "a"          // 12: the eleventh opens page 2
                  "{Space}"    // 13: back to page 1
                  "{Space}"    // 14: page 2 again
                  "d"          // 15: the drop empties page 2
                  "a{Space}d"  // 16-18: 11 entries, view on page 1, drop
                  "q"),
              0);
    ASSERT_EQ(screens.size(), 19u);
    EXPECT_EQ(chosen_title(screens[10]), "10 Files (page: 1/ 1)  ");
    EXPECT_EQ(chosen_line(screens[10], 9), "10:F01.DAT     ");
    EXPECT_EQ(chosen_title(screens[11]), "10 Files (page: 1/ 1)  ");
    EXPECT_EQ(chosen_title(screens[12]), "11 Files (page: 2/ 2)  ");
    EXPECT_EQ(chosen_line(screens[12], 0), "11:F01.DAT     ");
    EXPECT_EQ(chosen_line(screens[12], 1), "               ");
    EXPECT_EQ(chosen_title(screens[13]), "11 Files (page: 1/ 2)  ");
    EXPECT_EQ(chosen_line(screens[13], 0), " 1:F01.DAT     ");
    EXPECT_EQ(chosen_title(screens[14]), "11 Files (page: 2/ 2)  ");
    EXPECT_EQ(chosen_title(screens[15]), "10 Files (page: 1/ 1)  ");
    EXPECT_EQ(chosen_line(screens[15], 9), "10:F01.DAT     ");
    EXPECT_EQ(chosen_title(screens[17]), "11 Files (page: 1/ 2)  ");
    EXPECT_EQ(chosen_title(screens[18]), "10 Files (page: 1/ 1)  ");
    EXPECT_EQ(state->chosen.view_page, 0);
}

TEST_F(KeyLoopTest, DropAndSpaceOnAnEmptyChosenListDoNothing)
{
    write_numbered_courses(1);
    keep_screens();
    ASSERT_EQ(run("d{Space}q"), 0);
    EXPECT_TRUE(box_is_blank(last_screen(), 346, 20, 618, 34));
    EXPECT_EQ(state->chosen.count, 0);
    EXPECT_EQ(state->chosen.view_page, 0);
}

TEST_F(KeyLoopTest, AFullChosenListTakesNoMore)
{
    write_numbered_courses(1);
    keep_screens();
    ASSERT_EQ(run(std::string(101, 'a') + "q"), 0);
    EXPECT_EQ(state->chosen.count, 100);
    EXPECT_EQ(chosen_title(last_screen()), "100 Files (page:10/10) ");
    EXPECT_EQ(chosen_line(last_screen(), 9), "100:F01.DAT    ");
}

// An empty catalogue: entry 0 holds no file.
TEST_F(KeyLoopTest, EmptyCatalogueKeepsTheCursorOnItsFirstLine)
{
    ScratchDirectory::write_text("odd.dat", "not a course");
    keep_screens();
    ASSERT_EQ(run("{Right}{Down}{Left}{Right}aq"), 0);
    EXPECT_EQ(state->cursor.page, 0);
    EXPECT_EQ(state->cursor.row, 0);
    EXPECT_EQ(marker_row(last_screen()), 0);
    EXPECT_EQ(panel_text_at(last_screen(), 35, 20, 22), "File list (page: 1/ 1)");
    EXPECT_EQ(chosen_line(last_screen(), 0), " 1:            ");
}

class EmptyCatalogueCommands : public KeyLoopTest {
protected:
    EmptyCatalogueCommands() { console_kind = ConsoleKind::TEXT; }
};

TEST_F(EmptyCatalogueCommands, DivideCannotReadAndConnectStopsAtTheEmptyEntry)
{
    ScratchDirectory::write_text("odd.dat", "not a course");
    EXPECT_EQ(run("e"), 1);
    EXPECT_EQ(host.output, "[Error] File Reading\r\n");
}

TEST_F(EmptyCatalogueCommands, ConnectOfTheEmptyEntryStopsWithAReadingError)
{
    ScratchDirectory::write_text("odd.dat", "not a course");
    EXPECT_EQ(run("acOUT.DAT{Enter}"), 1);
    EXPECT_EQ(host.output, "[Connect] filename :OUT.DAT\r\n\r\n[Error] Data reading\r\nOUT.DAT: 0 courses joined");
    EXPECT_TRUE(ScratchDirectory::exists("OUT.DAT"));
    EXPECT_TRUE(ScratchDirectory::read_file("OUT.DAT").empty());
}

} // namespace
} // namespace tarvell::courseutil_testing

namespace tarvell::courseutil_testing {
namespace {

// The middle of file pane line i.
std::string click_line(int line, int x = 100)
{
    return "{click:" + std::to_string(x) + "," + std::to_string(40 + 12 * line + 4) + "}";
}

// A click on a file's line moves the cursor there (on the page shown); a
// click on an empty line, beside the pane, between the panes or on its
// title does not.
TEST_F(KeyLoopTest, ClickOnAFileMovesTheCursorThere)
{
    struct Case {
        std::string script;
        int page, row;
    };
    const Case cases[] = {
        {click_line(3), 0, 3},
        {click_line(9), 0, 9},
        {click_line(0, 288), 0, 0},
        {"{Down}" + click_line(4, 300), 0, 1}, // between the panes
        {"{Down}" + click_line(4, 15), 0, 1},  // on the pane's frame
        {"{Down}{click:100,30}", 0, 1},        // the pane's title
        {"{Right}" + click_line(2), 1, 2},     // the next page: entries 10 to 14
        {"{Right}" + click_line(7), 1, 0},     // an empty line there
    };
    for (const Case& c : cases) {
        write_numbered_courses(15);
        state = std::make_unique<Courseutil>();
        ASSERT_EQ(run(c.script + "q"), 0) << c.script;
        EXPECT_EQ(state->cursor.page, c.page) << c.script;
        EXPECT_EQ(state->cursor.row, c.row) << c.script;
        EXPECT_EQ(state->chosen.count, 0) << c.script;
    }
}

TEST_F(KeyLoopTest, DoubleClickAddsTheFileAsA)
{
    struct Case {
        const char* name;
        std::string clicks;
        bool slow;
        int added;
    };
    const Case cases[] = {
        {"double", click_line(2) + click_line(2), false, 1},
        {"triple", click_line(2) + click_line(2) + click_line(2), false, 1},
        {"two doubles", click_line(2) + click_line(2) + click_line(2) + click_line(2), false, 2},
        {"two files", click_line(2) + click_line(3), false, 0},
        {"slow", click_line(2) + click_line(2), true, 0},
    };
    for (const Case& c : cases) {
        write_numbered_courses(5);
        // Slow: 0.4 s at each wait, so the second press comes 0.8 s later.
        host.on_key_wait = nullptr;
        if (c.slow)
            host.on_key_wait = [this](Machine&) { host.clock_us += 400'000; };
        state = std::make_unique<Courseutil>();
        ASSERT_EQ(run(c.clicks + "q"), 0) << c.name;
        EXPECT_EQ(state->chosen.count, c.added) << c.name;
        if (c.added > 0) {
            EXPECT_EQ(state->chosen.entries[0], 2) << c.name;
        }
        EXPECT_EQ(state->cursor.row, c.name == std::string("two files") ? 3 : 2) << c.name;
    }
}

} // namespace
} // namespace tarvell::courseutil_testing

// The editor's mouse: clicks that move the cursor, drags that paint the
// view's last painting letter, legend clicks, and the mouse while a
// question is asked.

#include "editor/mouse_editing.hpp"
#include "editor/tests/editor_session.hpp"
#include "platform/pc_keyboard.hpp"
#include "platform/testing/scratch_directory.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvell::editor_testing {
namespace {

using testing::ScratchDirectory;

// Pixel centre of grid cell (x, y).
int centre_x(int x)
{
    return cell_left_px(x) + 8;
}
int centre_y(int y)
{
    return cell_top_px(y) + 8;
}

struct PixelCase {
    int px, py;
    int x, y; // the cell, or -1 for none
};

// The grid's corners and edges pixel by pixel, and the frame around it.
TEST(CellUnderPixel, FollowsTheGridsLayout)
{
    const PixelCase cases[] = {
        {1, 1, 0, 0},       {16, 16, 0, 0},    {17, 1, 1, 0},     {1, 17, 0, 1},     {480, 1, 29, 0},
        {1, 160, 0, 9},     {480, 160, 29, 9}, {465, 145, 29, 9}, {464, 144, 28, 8}, {240, 80, 14, 4},
        {0, 0, -1, -1},     {0, 80, -1, -1},   {481, 80, -1, -1}, {240, 0, -1, -1},  {240, 161, -1, -1},
        {639, 199, -1, -1}, {500, 20, -1, -1},
    };
    for (const PixelCase& c : cases) {
        std::int16_t x = -1;
        std::int16_t y = -1;
        const bool found = cell_under_pixel(static_cast<std::int16_t>(c.px), static_cast<std::int16_t>(c.py), x, y);
        EXPECT_EQ(found, c.x >= 0) << c.px << "," << c.py;
        if (found && c.x >= 0) {
            EXPECT_EQ(x, c.x) << c.px << "," << c.py;
            EXPECT_EQ(y, c.y) << c.px << "," << c.py;
        }
    }
}

// A click on a cell at a corner or edge of the grid moves the cursor
// there with the same screen as the arrows give; a click on the frame
// leaves it.
TEST(MouseClick, MovesTheCursorAsTheArrowsWould)
{
    const PixelCase cases[] = {
        {1, 1, 0, 0}, {480, 1, 29, 0}, {1, 160, 0, 9}, {480, 160, 29, 9}, {240, 1, 14, 0}, {0, 0, 3, 2},
    };
    for (const PixelCase& c : cases) {
        EditorSession clicked;
        clicked.move(3, 2);
        clicked.click(c.px, c.py);
        clicked.run();
        EditorSession arrows;
        arrows.move(c.x, c.y);
        arrows.run();
        EXPECT_EQ(clicked.state.cursor_x, c.x) << c.px << "," << c.py;
        EXPECT_EQ(clicked.state.cursor_y, c.y) << c.px << "," << c.py;
        EXPECT_EQ(clicked.machine.video().bytes, arrows.machine.video().bytes) << c.px << "," << c.py;
    }
}

// "g" typed where no green may go, then dragged along row 5 from the left
// edge to the right: the first cell where one may go, (2, 5), gets it and
// no other; along row 1, where none may go, none does.
TEST(MouseDrag, LaysAGreenOnlyWhereOneMayGo)
{
    struct Case {
        int row;
        bool green;
    };
    for (const Case& c : {Case{5, true}, Case{1, false}}) {
        EditorSession session;
        session.type("g");
        session.drag({{centre_x(0), centre_y(c.row)}, {centre_x(29), centre_y(c.row)}});
        session.run();
        const HoleMap& hole = session.state.edited.hole;
        int greens = 0;
        for (int x = 0; x < GRID_COLUMNS; ++x)
            for (int y = 0; y < GRID_ROWS; ++y)
                greens += hole.terrain[x][y] == TERRAIN_GREEN;
        EXPECT_EQ(greens, c.green ? 1 : 0) << "row " << c.row;
        if (c.green) {
            EXPECT_EQ(hole.terrain[2][5], TERRAIN_GREEN);
            EXPECT_EQ(hole.terrain[1][4], TERRAIN_GREEN_RING);
        }
        EXPECT_EQ(session.state.cursor_x, 29) << "the cursor follows the drag";
    }
}

// "a" typed on the green's centre (refused), then a drag over rough
// cells: the first cell entered gets the tee, no other.
TEST(MouseDrag, LaysOneTee)
{
    EditorSession session;
    session.move(5, 5);
    session.type("a");
    session.drag({{centre_x(0), centre_y(0)}, {centre_x(10), centre_y(0)}});
    ScratchDirectory::write_file("hole.dat", course_bytes({complete_hole()}));
    session.run({"hole.dat"});
    const HoleMap& hole = session.state.edited.hole;
    EXPECT_EQ(hole.terrain[0][0], TERRAIN_ROUGH) << "the cell pressed on is only where the cursor goes";
    EXPECT_EQ(hole.terrain[1][0], TERRAIN_ROUGH) << "the hole's own tee is at (1, 1)";
    int tees = 0;
    for (int x = 0; x < GRID_COLUMNS; ++x)
        for (int y = 0; y < GRID_ROWS; ++y)
            tees += hole.terrain[x][y] == TERRAIN_TEE;
    EXPECT_EQ(tees, 1);

    EditorSession fresh;
    fresh.move(5, 5);
    fresh.type("ga");
    fresh.drag({{centre_x(0), centre_y(0)}, {centre_x(10), centre_y(0)}});
    fresh.run();
    EXPECT_EQ(fresh.state.edited.hole.terrain[1][0], TERRAIN_TEE);
    EXPECT_EQ(fresh.state.edited.hole.terrain[2][0], TERRAIN_ROUGH);
}

// A drag paints every cell on its way, also where the pointer skipped
// cells between two events, and leaves the cells off the grid's edge; it
// is one change for Ctrl+Z.
TEST(MouseDrag, PaintsEveryCellOnItsWayAsOneChange)
{
    EditorSession session;
    session.type("e");
    session.drag(
        {{centre_x(2), centre_y(3)}, {centre_x(8), centre_y(3)}, {centre_x(8), 175}, {centre_x(8), centre_y(5)}});
    session.run();
    const HoleMap& hole = session.state.edited.hole;
    for (int x = 3; x <= 8; ++x)
        EXPECT_EQ(hole.terrain[x][3], TERRAIN_POND) << x;
    EXPECT_EQ(hole.terrain[2][3], TERRAIN_ROUGH);
    EXPECT_EQ(hole.terrain[8][4], TERRAIN_ROUGH) << "the pointer left the grid and came back at row 5";
    EXPECT_EQ(hole.terrain[8][5], TERRAIN_POND);

    EditorSession undone;
    undone.type("e");
    undone.drag({{centre_x(2), centre_y(3)}, {centre_x(8), centre_y(3)}});
    undone.press(pc_character_key_code('z', SHIFT_CTRL | SHIFT_NUM_LOCK), SHIFT_CTRL | SHIFT_NUM_LOCK);
    undone.run();
    for (int x = 1; x <= 8; ++x)
        EXPECT_EQ(undone.state.edited.hole.terrain[x][3], TERRAIN_ROUGH) << x;
    EXPECT_EQ(undone.state.edited.hole.terrain[0][0], TERRAIN_POND) << "the typed letter's change stays";
}

// A drag before any painting letter moves the cursor only; a press of
// another button does nothing.
TEST(MouseDrag, WithoutALetterOrTheLeftButtonPaintsNothing)
{
    EditorSession session;
    session.drag({{centre_x(2), centre_y(3)}, {centre_x(8), centre_y(3)}});
    session.host.queue_mouse(static_cast<std::int16_t>(centre_x(9)), static_cast<std::int16_t>(centre_y(9)),
                             MOUSE_RIGHT);
    session.run();
    EXPECT_EQ(session.state.cursor_x, 8);
    EXPECT_EQ(session.state.cursor_y, 3);
    for (int x = 0; x < GRID_COLUMNS; ++x)
        EXPECT_EQ(session.state.edited.hole.terrain[x][3], TERRAIN_ROUGH);
}

// A click on a legend entry paints its letter at the cursor, as the key
// would, and makes it the drag's letter; between entries nothing.
TEST(MouseLegend, PaintsTheEntrysLetterAtTheCursor)
{
    EditorSession session;
    session.move(4, 4);
    session.click(LEGEND_TEXT_X + 2, 2 * LEGEND_ROW_SPACING_PX + 4);    // (c)... (d) Banker is row 3
    session.click(LEGEND_PICTURE_X + 8, 8 * LEGEND_ROW_SPACING_PX + 8); // (j) B.hall
    session.drag({{centre_x(4), centre_y(4)}, {centre_x(5), centre_y(4)}});
    session.move(0, 2);
    session.click(LEGEND_TEXT_X + 2, 3 * LEGEND_ROW_SPACING_PX + 17); // between rows 3 and 4
    session.type(" ");
    session.move(1, 0);
    session.click(LEGEND_TEXT_X + 2, 4 * LEGEND_ROW_SPACING_PX + 4); // (e) Cup
    session.run();
    const HoleMap& hole = session.state.edited.hole;
    EXPECT_EQ(hole.terrain[4][4], TERRAIN_BHALL);
    EXPECT_EQ(hole.terrain[5][4], TERRAIN_BHALL);
    EXPECT_EQ(hole.terrain[5][6], TERRAIN_ROUGH);
    EXPECT_EQ(hole.slope[6][6], SLOPE_CUP);
    EXPECT_EQ(session.state.edited.has_cup, 1);
}

// While a question is asked every mouse event does nothing, a drag's
// release included; a key ends a drag, so what comes after the question
// with the button down is a new press, not the old drag going on.
TEST(MouseDuringAQuestion, DoesNothing)
{
    EditorSession session;
    session.type("b*");
    session.click(centre_x(9), centre_y(9));
    session.drag({{centre_x(1), centre_y(1)}, {centre_x(6), centre_y(1)}});
    session.type("3\r");
    session.press(named(NamedKey::ESC));
    session.click(centre_x(7), centre_y(7));
    session.type("n");
    session.host.queue_mouse(static_cast<std::int16_t>(centre_x(2)), static_cast<std::int16_t>(centre_y(2)),
                             MOUSE_LEFT);
    session.type("*");
    session.host.queue_mouse(static_cast<std::int16_t>(centre_x(2)), static_cast<std::int16_t>(centre_y(2)), 0);
    session.type("4\r");
    session.host.queue_mouse(static_cast<std::int16_t>(centre_x(8)), static_cast<std::int16_t>(centre_y(2)),
                             MOUSE_LEFT);
    session.run();
    const HoleMap& hole = session.state.edited.hole;
    EXPECT_EQ(hole.par, 4);
    EXPECT_EQ(session.state.cursor_x, 8) << "the press after the question moved the cursor";
    EXPECT_EQ(session.state.cursor_y, 2);
    for (int x = 0; x < GRID_COLUMNS; ++x)
        for (int y = 0; y < GRID_ROWS; ++y)
            EXPECT_EQ(hole.terrain[x][y], x == 0 && y == 0 ? TERRAIN_FAIRWAY : TERRAIN_ROUGH) << x << "," << y;
}

} // namespace
} // namespace tarvell::editor_testing

// The painting rules of both views, the green tool, the Shift copy and the
// keys that move the cursor.

#include "editor/tests/editor_session.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <utility>

namespace tarvell::editor_testing {
namespace {

using testing::ScratchDirectory;

// Runs the editor on a one-hole file of this hole (or a new hole), with
// the keys the test queued.
struct Painting : ::testing::Test {
    // The fixture builds a new session for every test, so the cursor starts at (0, 0) in the
    // terrain view with no keys left over from another test.
    EditorSession session;
    const HoleMap& hole() const { return session.state.edited.hole; }
    const EditedHole& edited() const { return session.state.edited; }
    // Keys must be queued before this call: the editor reads them during the run, and the checks
    // look at the state left at the end. The hole goes through a file, so the tee, green and cup
    // flags come from loading it.
    void run_on(const HoleMap& start)
    {
        ScratchDirectory::write_file("hole.dat", course_bytes({start}));
        session.run({"hole.dat"});
    }
};

// The cursor goes to (4, 4), (5, 5), (2, 0), (3, 0), back to (2, 0) and on to (7, 0). Three of the
// "a" keys are refused, two because of the green under the cursor and one because a tee is already
// placed.
TEST_F(Painting, TeeIsPlacedOnceAndOnlyOffTheGreen)
{
    HoleMap start = plain_hole();
    start.terrain[2][0] = TERRAIN_FAIRWAY;
    for (int x = 4; x <= 6; ++x)
        for (int y = 4; y <= 6; ++y)
            start.terrain[x][y] = TERRAIN_GREEN_RING;
    start.terrain[5][5] = TERRAIN_GREEN;
    session.move(4, 4);
    session.type("a"); // on the ring: refused
    session.move(1, 1);
    session.type("a"); // on the centre: refused
    session.move(-3, -5);
    session.type("a"); // on the fairway at (2, 0): the tee
    session.move(1, 0);
    session.type("a"); // a second tee: refused
    session.move(-1, 0);
    session.type("j"); // the tee painted over
    session.move(5, 0);
    session.type("a"); // now a tee may go elsewhere
    run_on(start);
    EXPECT_EQ(hole().terrain[4][4], TERRAIN_GREEN_RING);
    EXPECT_EQ(hole().terrain[5][5], TERRAIN_GREEN);
    EXPECT_EQ(hole().terrain[3][0], TERRAIN_ROUGH);
    EXPECT_EQ(hole().terrain[2][0], TERRAIN_BHALL);
    EXPECT_EQ(hole().terrain[7][0], TERRAIN_TEE);
    // "j" over the tee at (2, 0) has to clear the flag, or the tee at (7, 0) would be refused;
    // placing that one sets it again.
    EXPECT_EQ(edited().has_tee, 1);
}

// A code is the letter's distance from "a": "b" gives 1 and "i" gives 8. "a" and "g" have rules of
// their own and are left out; "h" would be 7, the code of the ring, which no key paints by itself.
TEST_F(Painting, EveryPaintKeyPaintsItsOwnCode)
{
    const char* keys = "bcdefij";
    for (int i = 0; keys[i] != '\0'; ++i) {
        session.type(std::string(1, keys[i]));
        session.move(1, 0);
    }
    // The cursor is now on (7, 0), so any of these five characters that painted would change that
    // cell.
    session.type("hABk0");
    run_on(plain_hole());
    const std::int16_t expected[] = {1, 2, 3, 4, 5, 8, 9};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(hole().terrain[i][0], expected[i]) << "key " << keys[i];
    EXPECT_EQ(hole().terrain[7][0], TERRAIN_ROUGH) << "h, capitals, other letters and digits paint nothing";
}

TEST_F(Painting, PaintedCellShowsItsPicture)
{
    session.move(3, 4);
    session.type("e");
    session.move(1, 0);
    run_on(plain_hole());
    const FrameBuffer screen = session.screen_without_mark();
    EXPECT_TRUE(cell_shows(screen, 3, 4, file_picture(session, TERRAIN_POND).data()));
    EXPECT_TRUE(cell_shows(screen, 4, 4, file_picture(session, TERRAIN_ROUGH).data()));
}

struct GreenCase {
    int x, y;
    bool laid;
};

// GoogleTest finds this overload by argument-dependent lookup and then reports a failing case as
// "(1, 5)" instead of raw bytes.
void PrintTo(const GreenCase& c, std::ostream* out)
{
    *out << "(" << c.x << ", " << c.y << ")";
}

class GreenToolPosition : public ::testing::TestWithParam<GreenCase> {};

// The green is a block of 3 by 3 cells whose ring may not lie on the edge of the grid, so the
// centre needs x from 2 to 27 and y from 2 to 7. With x = 1 the ring would reach column 0.
TEST_P(GreenToolPosition, KeepsTheWholeGreenOffTheEdge)
{
    EditorSession session;
    session.move(GetParam().x, GetParam().y);
    session.type("g");
    session.run();
    const HoleMap& hole = session.state.edited.hole;
    int ring_cells = 0;
    int green_cells = 0;
    for (int x = 0; x < 30; ++x) {
        for (int y = 0; y < 10; ++y) {
            const bool on_edge = x == 0 || x == 29 || y == 0 || y == 9;
            ring_cells += hole.terrain[x][y] == TERRAIN_GREEN_RING;
            green_cells += hole.terrain[x][y] == TERRAIN_GREEN;
            if (on_edge) {
                EXPECT_EQ(hole.terrain[x][y], TERRAIN_ROUGH) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(session.state.edited.has_green, GetParam().laid ? 1 : 0);
    EXPECT_EQ(green_cells, GetParam().laid ? 1 : 0);
    // The counts cover the whole grid: a refusal must lay no part of the block, and a green that
    // is laid must not spill beyond it.
    EXPECT_EQ(ring_cells, GetParam().laid ? 8 : 0);
    if (GetParam().laid) {
        EXPECT_EQ(hole.terrain[GetParam().x][GetParam().y], TERRAIN_GREEN);
        EXPECT_EQ(hole.terrain[GetParam().x - 1][GetParam().y + 1], TERRAIN_GREEN_RING);
        const FrameBuffer screen = session.screen_without_mark();
        EXPECT_TRUE(
            cell_shows(screen, GetParam().x + 1, GetParam().y - 1, file_picture(session, TERRAIN_GREEN_RING).data()));
    }
}

// Four refusals lie one cell outside a limit, such as (28, 5), whose ring would reach column 29,
// and (0, 0) is a corner of the grid. The four greens laid are the corners of the permitted area.
INSTANTIATE_TEST_SUITE_P(Limits, GreenToolPosition,
                         ::testing::Values(GreenCase{1, 5, false}, GreenCase{28, 5, false}, GreenCase{5, 1, false},
                                           GreenCase{5, 8, false}, GreenCase{0, 0, false}, GreenCase{2, 2, true},
                                           GreenCase{27, 7, true}, GreenCase{27, 2, true}, GreenCase{2, 7, true}));

// The cursor goes back and forth between (5, 5) and (15, 5). Painting the centre has to clear
// has_green together with the eight ring cells, otherwise the last "g" would be refused like the
// second.
TEST_F(Painting, OneGreenAtATimeAndItsCentreTakesTheWholeBlock)
{
    session.move(5, 5);
    session.type("g");
    session.move(10, 0);
    session.type("g"); // a second green: refused
    session.move(-10, 0);
    session.type("c"); // the centre: the whole block becomes rough
    session.move(10, 0);
    session.type("g"); // now a new green
    run_on(plain_hole());
    for (int x = 4; x <= 6; ++x)
        for (int y = 4; y <= 6; ++y)
            EXPECT_EQ(hole().terrain[x][y], TERRAIN_ROUGH) << x << "," << y;
    EXPECT_EQ(hole().terrain[15][5], TERRAIN_GREEN);
    EXPECT_EQ(hole().terrain[16][6], TERRAIN_GREEN_RING);
    EXPECT_EQ(edited().has_green, 1);
}

// Unlike the centre, a ring cell is painted by itself. If the last "g" were obeyed, it would lay
// the ring again and (6, 5) would no longer be fairway.
TEST_F(Painting, RingCellAloneIsPaintedAndTheGreenStays)
{
    session.move(5, 5);
    session.type("g");
    session.move(1, 0);
    session.type("b");
    session.move(-1, 0);
    session.type("g"); // still refused: the green is there
    run_on(plain_hole());
    EXPECT_EQ(hole().terrain[6][5], TERRAIN_FAIRWAY);
    EXPECT_EQ(hole().terrain[6][4], TERRAIN_GREEN_RING);
    EXPECT_EQ(hole().terrain[5][5], TERRAIN_GREEN);
    EXPECT_EQ(edited().has_green, 1);
}

// has_green follows the centre, not the ring, so it is 0 for this hole and the refusal comes from
// the ring cell under the cursor. A block laid in spite of that would show at (4, 4).
TEST_F(Painting, GreenOnTheRingOfAnOldGreenIsRefused)
{
    HoleMap start = plain_hole();
    start.terrain[5][5] = TERRAIN_GREEN_RING; // a stray ring cell, no green
    session.move(5, 5);
    session.type("g");
    run_on(start);
    EXPECT_EQ(edited().has_green, 0);
    EXPECT_EQ(hole().terrain[5][5], TERRAIN_GREEN_RING);
    EXPECT_EQ(hole().terrain[4][4], TERRAIN_ROUGH);
}

// The block around (6, 5) covers x 5 to 7 and y 4 to 6. It overwrites the tee without a paint key,
// so the flag must be cleared here too; with has_tee still 1 the tee at (16, 5) would be refused.
TEST_F(Painting, GreenLaidOverTheTeeTakesTheTeeFlagWithIt)
{
    session.move(5, 5);
    session.type("a");
    session.move(1, 0);
    session.type("g"); // the block covers the tee at (5, 5)
    session.move(10, 0);
    session.type("a"); // so a new tee can be placed
    run_on(plain_hole());
    EXPECT_EQ(hole().terrain[5][5], TERRAIN_GREEN_RING);
    EXPECT_EQ(hole().terrain[16][5], TERRAIN_TEE);
    EXPECT_EQ(edited().has_tee, 1);
    EXPECT_EQ(edited().has_green, 1);
}

// Such centres can come from a file, although the green tool refuses these positions. Painting one
// replaces the part of its 3 by 3 block that lies in the grid: at (0, 0) that is four cells, x 0
// to 1 and y 0 to 1.
TEST_F(Painting, GreenCentreOnTheGridEdgeIsReplacedInsideTheGridOnly)
{
    HoleMap start = plain_hole();
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{29, 9}, std::pair{29, 0}}) {
        start.terrain[x][y] = TERRAIN_GREEN;
    }
    start.terrain[1][1] = TERRAIN_GREEN_RING;
    session.type("d"); // (0, 0)
    session.move(29, 0);
    session.type("e"); // (29, 0)
    session.move(0, 9);
    session.type("f"); // (29, 9)
    run_on(start);
    HoleMap expected = plain_hole();
    for (int x = 0; x <= 1; ++x)
        for (int y = 0; y <= 1; ++y)
            expected.terrain[x][y] = TERRAIN_BANKER;
    for (int y = 0; y <= 1; ++y)
        expected.terrain[28][y] = expected.terrain[29][y] = TERRAIN_POND;
    for (int y = 8; y <= 9; ++y)
        expected.terrain[28][y] = expected.terrain[29][y] = TERRAIN_WOODS;
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 10; ++y)
            EXPECT_EQ(hole().terrain[x][y], expected.terrain[x][y]) << x << "," << y;
    // A block that was not clipped would index outside the terrain array and could change other
    // data of the hole, so the slope plane and the par are checked as well.
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 10; ++y)
            ASSERT_EQ(hole().slope[x][y], SLOPE_LEVEL) << "the slope plane is not touched";
    EXPECT_EQ(hole().par, 4);
}

// The cells visited are (0, 0), (1, 0), (0, 0) and (2, 0). "a" over the cup must set has_cup back
// to 0, or the "e" at (2, 0) would be refused like the one at (1, 0).
TEST_F(Painting, OneCupAndPaintingOverItFreesIt)
{
    session.type(" ");
    session.type("e");
    session.move(1, 0);
    session.type("e"); // a second cup: refused
    session.move(-1, 0);
    session.type("a"); // the cup becomes right
    session.move(2, 0);
    session.type("e");   // a cup elsewhere
    session.type("gh1"); // slope keys stop at "f"
    run_on(plain_hole());
    EXPECT_EQ(hole().slope[0][0], SLOPE_RIGHT);
    EXPECT_EQ(hole().slope[1][0], SLOPE_LEVEL);
    EXPECT_EQ(hole().slope[2][0], SLOPE_CUP);
    EXPECT_EQ(edited().has_cup, 1);
    for (int x = 0; x < 30; ++x)
        ASSERT_EQ(hole().terrain[x][0], TERRAIN_ROUGH) << "the slope view paints the slope plane only";
}

TEST_F(Painting, SlopeKeysPaintTheirCodes)
{
    session.type(" ");
    for (const char key : std::string("abcdf")) {
        session.type(std::string(1, key));
        session.move(1, 0);
    }
    run_on(plain_hole());
    const std::int16_t expected[] = {SLOPE_RIGHT, SLOPE_DOWN, SLOPE_LEFT, SLOPE_UP, SLOPE_LEVEL};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(hole().slope[i][0], expected[i]);
    EXPECT_EQ(session.state.edited.has_cup, 0);
}

// --- the Shift copy ---

TEST_F(Painting, ShiftDragCarriesACodeOverPlainCellsOnly)
{
    HoleMap start = plain_hole();
    // Row 2: woods at 0, then rough; the tee at 4; the green centred on
    // (8, 3) with its ring over (7..9, 2..4).
    start.terrain[0][2] = TERRAIN_WOODS;
    start.terrain[4][2] = TERRAIN_TEE;
    for (int x = 7; x <= 9; ++x)
        for (int y = 2; y <= 4; ++y)
            start.terrain[x][y] = TERRAIN_GREEN_RING;
    start.terrain[8][3] = TERRAIN_GREEN;
    session.move(0, 2);
    // A step copies the code of the cell left into the cell entered, unless one of the two is
    // protected. Woods goes from 0 to 1, 2 and 3 and stops before the tee at 4; the step from 4 to
    // 5 carries nothing, so rough is what moves on from there.
    session.move(12, 0, HELD_SHIFT); // (0, 2) to (12, 2)
    session.move(-3, 1, HELD_SHIFT); // back onto the ring at (9, 2), down to (9, 3)
    session.move(-1, 0, HELD_SHIFT); // onto the centre (8, 3)
    session.move(-1, 0, HELD_SHIFT); // off the centre onto the ring (7, 3)
    session.move(-1, 0, HELD_SHIFT); // off the ring onto rough (6, 3)
    run_on(start);
    for (int x = 1; x <= 3; ++x)
        EXPECT_EQ(hole().terrain[x][2], TERRAIN_WOODS) << "dragged to " << x;
    EXPECT_EQ(hole().terrain[4][2], TERRAIN_TEE) << "the tee is not painted over";
    EXPECT_EQ(hole().terrain[5][2], TERRAIN_ROUGH) << "nor is the tee dragged";
    EXPECT_EQ(hole().terrain[6][2], TERRAIN_ROUGH);
    EXPECT_EQ(hole().terrain[7][2], TERRAIN_GREEN_RING);
    EXPECT_EQ(hole().terrain[10][2], TERRAIN_ROUGH) << "the ring is not dragged";
    EXPECT_EQ(hole().terrain[11][2], TERRAIN_ROUGH);
    EXPECT_EQ(hole().terrain[12][2], TERRAIN_ROUGH);
    EXPECT_EQ(hole().terrain[8][3], TERRAIN_GREEN);
    EXPECT_EQ(hole().terrain[7][3], TERRAIN_GREEN_RING);
    EXPECT_EQ(hole().terrain[6][3], TERRAIN_ROUGH) << "nor is the ring, coming off the green";
    EXPECT_EQ(edited().has_tee, 1);
    // The flag would still be 1 with a second tee on the grid, so the cells themselves are
    // counted.
    int tees = 0;
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 10; ++y)
            tees += hole().terrain[x][y] == TERRAIN_TEE;
    EXPECT_EQ(tees, 1);
}

// Down is carried from 0 to 1 and 2 and may not replace the cup at 3. The cup is not carried to 4,
// so from there on level is copied over level.
TEST_F(Painting, ShiftDragInTheSlopeViewLeavesTheCupAlone)
{
    HoleMap start = plain_hole();
    start.slope[0][0] = SLOPE_DOWN;
    start.slope[3][0] = SLOPE_CUP;
    session.type(" ");
    session.move(6, 0, HELD_SHIFT);
    run_on(start);
    EXPECT_EQ(hole().slope[1][0], SLOPE_DOWN);
    EXPECT_EQ(hole().slope[2][0], SLOPE_DOWN);
    EXPECT_EQ(hole().slope[3][0], SLOPE_CUP);
    EXPECT_EQ(hole().slope[4][0], SLOPE_LEVEL) << "the cup is not dragged";
    EXPECT_EQ(hole().slope[5][0], SLOPE_LEVEL);
    EXPECT_EQ(edited().has_cup, 1);
}

// There is no cell to the right of column 29, so the copy has no target; neither the cursor nor
// the code may change.
TEST_F(Painting, ShiftAtTheEdgeKeepsTheCell)
{
    HoleMap start = plain_hole();
    start.terrain[29][0] = TERRAIN_JUMP;
    session.move(29, 0);
    session.move(1, 0, HELD_SHIFT);
    run_on(start);
    EXPECT_EQ(session.state.cursor_x, 29);
    EXPECT_EQ(hole().terrain[29][0], TERRAIN_JUMP);
}

// With Caps Lock on, Shift and a letter key give the small letter: the
// key paints, and then the Shift copy puts the cell's former code back,
// unless the cell or its former code is protected.
struct CapsLockCase {
    const char* what;
    bool slope_view;
    std::int16_t start_code; // of the cursor cell (5, 5)
    char key;
    std::int16_t end_code;
    // The expected has_tee and has_cup. They are stored apart from the cells, so putting a cell
    // back without regard to them would leave the two in disagreement.
    std::int16_t tee_flag, cup_flag;
};

void PrintTo(const CapsLockCase& c, std::ostream* out)
{
    *out << c.what;
}

class CapsLockWithShift : public ::testing::TestWithParam<CapsLockCase> {};

// One key acts twice: "b" on rough paints fairway, then the copy writes the former rough back. On
// a tee "b" also clears has_tee, and since a tee is not copied, the cell stays fairway and the
// flag stays 0.
TEST_P(CapsLockWithShift, LeavesCellsAndFlagsInAgreement)
{
    const CapsLockCase& c = GetParam();
    EditorSession session;
    HoleMap start = plain_hole();
    if (c.slope_view)
        start.slope[5][5] = c.start_code;
    else
        start.terrain[5][5] = c.start_code;
    ScratchDirectory::write_file("hole.dat", course_bytes({start}));
    if (c.slope_view)
        session.type(" ");
    session.move(5, 5);
    session.type(std::string(1, c.key), SHIFT_LEFT | SHIFT_CAPS_LOCK | SHIFT_NUM_LOCK);
    session.run({"hole.dat"});
    const HoleMap& hole = session.state.edited.hole;
    EXPECT_EQ(c.slope_view ? hole.slope[5][5] : hole.terrain[5][5], c.end_code);
    EXPECT_EQ(session.state.edited.has_tee, c.tee_flag);
    EXPECT_EQ(session.state.edited.has_cup, c.cup_flag);
}

// "green laid stays" looks at the centre cell, which is protected once it is laid, so the former
// rough is not copied over it. The tee and the cup just placed are kept by the same rule.
INSTANTIATE_TEST_SUITE_P(
    Keys, CapsLockWithShift,
    ::testing::Values(CapsLockCase{"paint undone", false, TERRAIN_ROUGH, 'b', TERRAIN_ROUGH, 0, 0},
                      CapsLockCase{"tee painted over stays gone", false, TERRAIN_TEE, 'b', TERRAIN_FAIRWAY, 0, 0},
                      CapsLockCase{"tee placed stays", false, TERRAIN_ROUGH, 'a', TERRAIN_TEE, 1, 0},
                      CapsLockCase{"green laid stays", false, TERRAIN_ROUGH, 'g', TERRAIN_GREEN, 0, 0},
                      CapsLockCase{"slope paint undone", true, SLOPE_LEVEL, 'a', SLOPE_LEVEL, 0, 0},
                      CapsLockCase{"cup painted over stays gone", true, SLOPE_CUP, 'a', SLOPE_RIGHT, 0, 0},
                      CapsLockCase{"cup placed stays", true, SLOPE_LEVEL, 'e', SLOPE_CUP, 0, 1}),
    [](const auto& test) {
        // GoogleTest takes letters, digits and underscores in the name of a case, so "paint
        // undone" becomes "paint_undone".
        std::string name;
        for (const char* p = test.param.what; *p != '\0'; ++p)
            name += *p == ' ' ? '_' : *p;
        return name;
    });

// --- moving ---

struct MoveCase {
    const char* what;
    // The high byte is the scan code and the low byte the character: 0x48E0 is scan code 48h with
    // character E0h.
    KeyCode key;
    int x, y; // where the cursor ends, from (5, 5)
};

void PrintTo(const MoveCase& c, std::ostream* out)
{
    *out << c.what;
}

class CursorKeys : public ::testing::TestWithParam<MoveCase> {};

// Besides the position, the terrain and the view are checked, because keypad keys also carry
// characters, such as "8", and these must not act as paint or command keys.
TEST_P(CursorKeys, MoveByScanCodeWhateverTheCharacter)
{
    EditorSession session;
    session.move(5, 5);
    session.press(GetParam().key);
    session.run();
    EXPECT_EQ(session.state.cursor_x, GetParam().x);
    EXPECT_EQ(session.state.cursor_y, GetParam().y);
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 10; ++y)
            ASSERT_EQ(session.state.edited.hole.terrain[x][y], TERRAIN_ROUGH);
    EXPECT_EQ(session.state.view, View::TERRAIN);
}

// The last five keys leave the cursor at (5, 5), where it began. KP8 and 0x48E0 go up like the Up
// key, although they carry different characters.
INSTANTIATE_TEST_SUITE_P(
    Keys, CursorKeys,
    ::testing::Values(MoveCase{"Up", named(NamedKey::UP), 5, 4}, MoveCase{"Down", named(NamedKey::DOWN), 5, 6},
                      MoveCase{"Left", named(NamedKey::LEFT), 4, 5}, MoveCase{"Right", named(NamedKey::RIGHT), 6, 5},
                      MoveCase{"KP8", named(NamedKey::KP8), 5, 4}, MoveCase{"KP4", named(NamedKey::KP4), 4, 5},
                      MoveCase{"KP6", named(NamedKey::KP6), 6, 5}, MoveCase{"KP2", named(NamedKey::KP2), 5, 6},
                      MoveCase{"ExtendedUp", 0x48E0, 5, 4}, MoveCase{"KP5", named(NamedKey::KP5), 5, 5},
                      MoveCase{"KP9", named(NamedKey::KP9), 5, 5}, MoveCase{"KPMinus", named(NamedKey::KP_MINUS), 5, 5},
                      MoveCase{"KPPlus", named(NamedKey::KP_PLUS), 5, 5},
                      MoveCase{"CtrlBreak", named(NamedKey::CTRL_BREAK), 5, 5}),
    [](const auto& test) { return std::string(test.param.what); });

TEST(CursorMoves, KeypadDigitsWithNumLockAreDigits)
{
    ASSERT_EQ(key_character(named(NamedKey::KP8)), '8') << "the case the editor must handle";
}

// The first keys push against the left and top edges at (0, 0). After that 40 steps right end at
// column 29 and 15 steps down at row 9, the last cell of the grid.
TEST(CursorMoves, StopAtEveryEdge)
{
    EditorSession session;
    session.move(-1, -1);
    session.move(40, 15);
    session.run();
    EXPECT_EQ(session.state.cursor_x, 29);
    EXPECT_EQ(session.state.cursor_y, 9);
}

// The paint landing on (0, 0) shows that Ctrl+Break, with or without Shift, did not move the
// cursor, and no keys left shows that all three were read.
TEST(CursorMoves, KeyOfCodeZeroEndsTheWaitAndDoesNothing)
{
    EditorSession session;
    session.press(named(NamedKey::CTRL_BREAK));
    session.press(named(NamedKey::CTRL_BREAK), HELD_SHIFT);
    session.type("b");
    session.run();
    EXPECT_EQ(session.host.keys_left(), 0u);
    EXPECT_EQ(session.state.edited.hole.terrain[0][0], TERRAIN_FAIRWAY) << "the key after it is read";
    EXPECT_EQ(session.state.edited.hole.terrain[1][0], TERRAIN_ROUGH);
}

} // namespace
} // namespace tarvell::editor_testing

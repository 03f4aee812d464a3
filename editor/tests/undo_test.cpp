// Undo and redo of the shown hole, and the unsaved mark the host is told.

#include "editor/edit_history.hpp"
#include "editor/tests/editor_session.hpp"
#include "platform/pc_keyboard.hpp"
#include "platform/testing/scratch_directory.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace tarvell::editor_testing {
namespace {

using testing::ScratchDirectory;

constexpr std::uint8_t CTRL = SHIFT_CTRL | SHIFT_NUM_LOCK;
constexpr std::uint8_t CTRL_SHIFT = SHIFT_CTRL | SHIFT_LEFT | SHIFT_NUM_LOCK;
const KeyCode CTRL_Z = pc_character_key_code('z', CTRL);
const KeyCode CTRL_Y = pc_character_key_code('y', CTRL);

TEST(UndoKeys, AreTheBiosCodesOfCtrlZAndCtrlY)
{
    EXPECT_EQ(CTRL_Z, 0x2C1A);
    EXPECT_EQ(CTRL_Y, 0x1519);
    EXPECT_EQ(pc_character_key_code('z', CTRL_SHIFT), 0x2C1A);
}

// The hole as its record's 602 bytes.
HoleRecord record_of(const HoleMap& hole)
{
    HoleRecord record{};
    encode_hole_record(hole, record);
    return record;
}

struct Snapshot {
    HoleRecord record{};
    std::int16_t flags[3] = {};
};

Snapshot snapshot_of(const Editor& state)
{
    Snapshot s;
    s.record = record_of(state.edited.hole);
    s.flags[0] = state.edited.has_tee;
    s.flags[1] = state.edited.has_green;
    s.flags[2] = state.edited.has_cup;
    return s;
}

void expect_same(const Snapshot& a, const Snapshot& b, const char* what)
{
    EXPECT_EQ(a.record.bytes, b.record.bytes) << what;
    EXPECT_EQ(a.flags[0], b.flags[0]) << what << ": tee";
    EXPECT_EQ(a.flags[1], b.flags[1]) << what << ": green";
    EXPECT_EQ(a.flags[2], b.flags[2]) << what << ": cup";
}

// The screen a fresh draw of this state shows while the editor waits: the
// view's cells from a clear screen, the panel, the file name when the
// screen shows it (only a save or a new course draws it again after a
// view change), and the mark.
FrameBuffer fresh_screen(const Editor& state, bool name_shown)
{
    TestHost host;
    HostFileSystem files;
    Machine machine{host, files, ConsoleKind::GRAPHICS};
    auto copy = std::make_unique<Editor>(state);
    copy->view = copy->view == View::TERRAIN ? View::SLOPE : View::TERRAIN;
    toggle_view(machine, *copy);
    draw_panel(machine, *copy);
    if (name_shown)
        show_file_name(machine, *copy);
    toggle_cursor_mark(machine, *copy);
    return machine.video();
}

// Queues the keys of one step of a case.
using Keys = void (*)(EditorSession&);

struct ChangeCase {
    const char* name;
    Keys before; // brings the hole to where the change starts
    Keys change; // one change
    // The hole in the file; a plain one when not given.
    HoleMap (*start)() = nullptr;
};

// A hole whose cell (3, 3) holds a code without a picture, as only a
// loaded file can.
HoleMap hole_with_a_code_without_picture()
{
    HoleMap hole = plain_hole();
    hole.terrain[3][3] = 12;
    return hole;
}

void nothing(EditorSession&) {}

const ChangeCase CHANGES[] = {
    {"paint", nothing, [](EditorSession& s) { s.move(3, 2), s.type("b"); }},
    {"green_laid", [](EditorSession& s) { s.move(5, 5); }, [](EditorSession& s) { s.type("g"); }},
    {"green_over_the_tee", [](EditorSession& s) { s.move(5, 5), s.type("a"), s.move(1, 0); },
     [](EditorSession& s) { s.type("g"); }},
    {"green_removed_by_its_centre", [](EditorSession& s) { s.move(5, 5), s.type("g"); },
     [](EditorSession& s) { s.type("c"); }},
    {"tee_painted_over", [](EditorSession& s) { s.move(2, 2), s.type("a"); }, [](EditorSession& s) { s.type("e"); }},
    {"cup_laid", [](EditorSession& s) { s.type(" "), s.move(4, 4); }, [](EditorSession& s) { s.type("e"); }},
    {"cup_taken_away", [](EditorSession& s) { s.type(" "), s.move(4, 4), s.type("e"); },
     [](EditorSession& s) { s.type("a"); }},
    {"shift_drag_step", [](EditorSession& s) { s.type("f"); },
     [](EditorSession& s) { s.press(NamedKey::RIGHT, HELD_SHIFT); }},
    {"par", nothing, [](EditorSession& s) { s.type("*3\r"); }},
    {"terrain_undone_in_the_slope_view", [](EditorSession& s) { s.move(7, 3), s.type("d"); },
     [](EditorSession& s) { s.type("i "); }},
    {"code_without_picture_painted_over", [](EditorSession& s) { s.move(3, 3); }, [](EditorSession& s) { s.type("f"); },
     hole_with_a_code_without_picture},
};

struct UndoRedo : ::testing::TestWithParam<ChangeCase> {
    // Runs the case's keys and then these, on a one-hole file of a plain
    // hole; returns the state and the screen at the last wait.
    struct Run {
        Snapshot hole;
        FrameBuffer screen{};
        FrameBuffer fresh{};
    };
    Run run(Keys then)
    {
        EditorSession session;
        GetParam().before(session);
        if (then != nullptr) {
            GetParam().change(session);
            then(session);
        }
        ScratchDirectory::write_file("hole.dat", course_bytes({GetParam().start ? GetParam().start() : plain_hole()}));
        session.run({"hole.dat"});
        EXPECT_EQ(session.status, TestHost::KEYS_USED_UP_STATUS);
        const bool name_shown = shows_panel_text(session.machine.video(), "hole.dat", FILE_NAME_X, FILE_NAME_Y);
        return Run{snapshot_of(session.state), session.machine.video(), fresh_screen(session.state, name_shown)};
    }
};

TEST_P(UndoRedo, GivesBackTheHoleAndAFreshScreen)
{
    const Run before = run(nullptr);
    const Run after = run(nothing);
    ASSERT_NE(before.hole.record.bytes, after.hole.record.bytes) << "the change changes nothing";

    const Run undone = run([](EditorSession& s) { s.press(CTRL_Z, CTRL); });
    expect_same(undone.hole, before.hole, "undone");
    EXPECT_TRUE(undone.screen.bytes == undone.fresh.bytes) << "undone: the screen differs from a fresh draw";

    const Run redone = run([](EditorSession& s) { s.press(CTRL_Z, CTRL), s.press(CTRL_Y, CTRL); });
    expect_same(redone.hole, after.hole, "redone with Ctrl+Y");
    EXPECT_TRUE(redone.screen.bytes == redone.fresh.bytes) << "redone: the screen differs from a fresh draw";

    const Run redone_z = run([](EditorSession& s) { s.press(CTRL_Z, CTRL), s.press(CTRL_Z, CTRL_SHIFT); });
    expect_same(redone_z.hole, after.hole, "redone with Ctrl+Shift+Z");

    // Nothing to redo after a redo, nothing to undo before the first
    // change: the keys then do nothing.
    const Run extra =
        run([](EditorSession& s) { s.press(CTRL_Z, CTRL), s.press(CTRL_Y, CTRL), s.press(CTRL_Y, CTRL); });
    expect_same(extra.hole, after.hole, "a redo too many");
}

INSTANTIATE_TEST_SUITE_P(Changes, UndoRedo, ::testing::ValuesIn(CHANGES),
                         [](const ::testing::TestParamInfo<ChangeCase>& test) { return std::string(test.param.name); });

// Changes that lay a green and take it away again, nine cells each, so
// that the cells' ring is as full as the steps'.
void green_changes(EditorSession& session, int count)
{
    session.move(5, 5);
    for (int i = 0; i < count; ++i)
        session.type(i % 2 == 0 ? "g" : "c");
}

TEST(UndoHistory, HoldsAThousandChangesAndDropsTheOldestBeyondItsSize)
{
    struct Case {
        int changes;
        std::int16_t centre_after_all_undone;
    };
    // 1,001 changes are all undone, back to the rough hole; one more than
    // the history holds leaves the first change, the green laid.
    for (const Case& c : {Case{1001, TERRAIN_ROUGH}, Case{HISTORY_STEPS + 1, TERRAIN_GREEN}}) {
        EditorSession session;
        green_changes(session, c.changes);
        for (int i = 0; i < c.changes; ++i)
            session.press(CTRL_Z, CTRL);
        session.run();
        EXPECT_EQ(session.state.edited.hole.terrain[5][5], c.centre_after_all_undone) << c.changes << " changes";
        EXPECT_EQ(session.state.edited.has_green, c.centre_after_all_undone == TERRAIN_GREEN);
    }
}

// A key of an arrow's scan code with the character of Ctrl+Z moves the
// cursor, as it always did.
TEST(UndoKeys, AnArrowsScanCodeStaysAnArrow)
{
    EditorSession session;
    session.type("b");
    session.press(make_key(SCAN_RIGHT, 0x1A));
    session.run();
    EXPECT_EQ(session.state.cursor_x, 1);
    EXPECT_EQ(session.state.edited.hole.terrain[0][0], TERRAIN_FAIRWAY);
}

// A pass that ends as it began (Caps Lock, Shift and "b": the paint is
// copied back over) is no change, and leaves the step before it to undo.
TEST(UndoHistory, APassThatChangesNothingIsNoStep)
{
    EditorSession session;
    session.type("d");
    session.press(pc_character_key_code('b', HELD_SHIFT | SHIFT_CAPS_LOCK), HELD_SHIFT | SHIFT_CAPS_LOCK);
    session.press(CTRL_Z, CTRL);
    session.run();
    EXPECT_EQ(session.state.edited.hole.terrain[0][0], TERRAIN_ROUGH);
}

TEST(UndoHistory, GoesWhenAnotherHoleIsShownOrANewCourseBegins)
{
    struct Case {
        const char* name;
        const char* switch_keys;
    };
    for (const Case& c : {Case{"hole", "/2\r"}, Case{"same hole again", "/1\r"}, Case{"new course", "ny"}}) {
        EditorSession session;
        session.type("b");
        session.type(c.switch_keys);
        session.press(CTRL_Z, CTRL);
        session.press(CTRL_Y, CTRL);
        ScratchDirectory::write_file("three.dat", course_bytes({plain_hole(3), plain_hole(4), plain_hole(5)}));
        session.run({"three.dat"});
        EXPECT_EQ(session.state.edited.hole.terrain[0][0], TERRAIN_ROUGH) << c.name;
        EXPECT_FALSE(session.machine.document_unsaved()) << c.name;
    }
}

// The undo keys answer a question as any other key does: "Par:" takes
// them as nothing typed, the yes/no questions as a no.
TEST(UndoHistory, KeysDuringAQuestionAreThatQuestionsKeys)
{
    EditorSession session;
    session.type("b*");
    session.press(CTRL_Z, CTRL);
    session.type("5\r");
    session.press(named(NamedKey::ESC));
    session.press(CTRL_Z, CTRL);
    session.run();
    EXPECT_EQ(session.state.edited.hole.par, 5);
    EXPECT_EQ(session.state.edited.hole.terrain[0][0], TERRAIN_FAIRWAY);
    EXPECT_EQ(session.status, TestHost::KEYS_USED_UP_STATUS) << "Ctrl+Z at the exit question is a no";
}

// The mark the machine holds at every wait for a key, from the first.
std::vector<bool> marks_of(EditorSession& session)
{
    auto marks = std::make_shared<std::vector<bool>>();
    session.host.on_key_wait = [marks](Machine& machine) { marks->push_back(machine.document_unsaved()); };
    ScratchDirectory::write_file("hole.dat", course_bytes({complete_hole()}));
    session.run({"hole.dat"});
    return *marks;
}

TEST(UnsavedMark, FollowsTheHoleAgainstItsFile)
{
    EditorSession session;
    session.type("b");           // a paint
    session.type("\rx");         // saved, and "Saved." taken away
    session.type("c");           // changed again
    session.press(CTRL_Z, CTRL); // back to what was saved
    session.press(CTRL_Z, CTRL); // back before the save: differs from the file
    session.press(CTRL_Y, CTRL); // saved state again
    session.type("*4\r");        // the same par: no change
    session.type("*5\r");        // another par
    // One wait before each key, the question's own included, and the last.
    const std::vector<bool> marks = marks_of(session);
    const std::vector<bool> expected = {false, true,  true,  false, true,  false, true,
                                        false, false, false, false, false, false, true};
    EXPECT_EQ(marks, expected);
}

// A save that fails (here an empty file name typed for a course without
// one) leaves the file, and so the mark, as it was.
TEST(UnsavedMark, StaysWhenTheSaveFails)
{
    EditorSession session;
    session.type("a");
    session.move(5, 5);
    session.type("g e\r\rx");
    session.run();
    EXPECT_TRUE(session.machine.document_unsaved());
    EXPECT_EQ(session.state.edited.course_file_name[0], '\0');
}

} // namespace
} // namespace tarvell::editor_testing

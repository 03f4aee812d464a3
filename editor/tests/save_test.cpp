// Saving: only with tee, green and cup; into the hole's slot of an
// existing file, or under a name asked for.

#include "editor/tests/editor_session.hpp"

#include <gtest/gtest.h>

#include <ostream>

namespace tarvell::editor_testing {
namespace {

using testing::ScratchDirectory;

// Builds the bytes a save should leave: a copy of the file with the 602-byte record of hole n,
// counted from 1, replaced. Hole 1 starts at byte 0, hole 18 at 17 * 602 = 10234.
std::vector<std::uint8_t> with_hole(std::vector<std::uint8_t> file, int n, const HoleMap& hole)
{
    const std::vector<std::uint8_t> record = course_bytes({hole});
    // A file too short for hole n is first filled up with zero bytes, since std::copy does not
    // grow the vector: hole 2 needs 1204 bytes.
    if (file.size() < static_cast<std::size_t>(n) * 602)
        file.resize(static_cast<std::size_t>(n) * 602, 0);
    std::copy(record.begin(), record.end(), file.begin() + (n - 1) * 602);
    return file;
}

// Lays a tee at (1, 1), a green centred on (5, 5) and, in the slope view,
// the cup at (5, 5); the cursor ends at (5, 5) in the slope view.
void make_complete(EditorSession& session)
{
    session.move(1, 1);
    session.type("a");
    session.move(4, 4);
    // The space must come before the "e": it switches to the slope view, where "e" lays the cup
    // instead of painting terrain.
    session.type("g ");
    session.type("e");
}

struct SaveKeyCase {
    const char* what;
    KeyCode key;
};

void PrintTo(const SaveKeyCase& c, std::ostream* out)
{
    *out << c.what;
}

class SaveKey : public ::testing::TestWithParam<SaveKeyCase> {};

// Hole 2 has a par of 4 and two odd cells away from the tee, green and cup, so the expected record
// comes out only if the editor loaded that hole and edited it. Holes 1 and 3 must come back byte
// for byte.
TEST_P(SaveKey, WritesOnlyTheHolesSlotOfAThreeHoleFile)
{
    EditorSession session;
    std::vector<HoleMap> holes{complete_hole(3), plain_hole(4), complete_hole(5)};
    holes[1].terrain[0][9] = TERRAIN_BHALL;
    holes[1].slope[29][0] = SLOPE_UP;
    std::vector<std::uint8_t> file = course_bytes(holes);
    file[602] = 0x00; // hole 2's marker; the editor writes FFh
    ScratchDirectory::write_file("three.dat", file);
    session.type("/");
    session.type("2");
    session.press(NamedKey::ENTER);
    make_complete(session);
    session.press(GetParam().key);
    std::vector<std::string> prompts;
    // The keys are only queued until run() plays them, so the callback must be set before it. It
    // records the message row at each wait for a key.
    session.host.on_key_wait = [&](Machine& machine) { prompts.push_back(console_text(machine.video(), 23, 0, 28)); };
    session.type("x"); // the key that clears the message
    session.run({"three.dat"});

    HoleMap expected = complete_hole(4);
    expected.terrain[0][9] = TERRAIN_BHALL;
    expected.slope[29][0] = SLOPE_UP;
    EXPECT_EQ(ScratchDirectory::read_file("three.dat"), with_hole(file, 2, expected));
    // The last wait comes after the whole queue is used up; the one before it is the wait for "x".
    // The assertion ends the test on a shorter list, where size() - 2 would wrap around.
    ASSERT_GE(prompts.size(), 2u);
    EXPECT_EQ(prompts[prompts.size() - 2], "Saved.Hit any key           ");
    EXPECT_EQ(prompts.back(), std::string(28, ' '));
    EXPECT_TRUE(shows_panel_text(session.machine.video(), "three.dat   ", 496, 190)) << "the name is shown again";
}

// The high byte is the scan code, the low byte the character: carriage return, 0Dh, in two cases
// and line feed, 0Ah, in the other two.
INSTANTIATE_TEST_SUITE_P(Keys, SaveKey,
                         ::testing::Values(SaveKeyCase{"Enter", 0x1C0D}, SaveKeyCase{"CtrlEnter", 0x1C0A},
                                           SaveKeyCase{"CtrlJ", 0x240A}, SaveKeyCase{"KeypadEnter", 0xE00D}),
                         [](const auto& test) { return std::string(test.param.what); });

struct IncompleteCase {
    const char* what;
    const char* keys;
};

void PrintTo(const IncompleteCase& c, std::ostream* out)
{
    *out << c.what;
}

class SaveIncomplete : public ::testing::TestWithParam<IncompleteCase> {};

// The file name is known from the start, so a save would go straight to one.dat. The unchanged
// bytes show that Enter wrote nothing, although some cases changed the hole in memory.
TEST_P(SaveIncomplete, DoesNothing)
{
    EditorSession session;
    const std::vector<std::uint8_t> file = course_bytes({plain_hole()});
    ScratchDirectory::write_file("one.dat", file);
    session.type(GetParam().keys);
    session.press(NamedKey::ENTER);
    session.type("b"); // read by the command loop: no question came
    session.run({"one.dat"});
    EXPECT_EQ(ScratchDirectory::read_file("one.dat"), file);
    EXPECT_EQ(session.host.keys_left(), 0u);
    EXPECT_EQ(console_text(session.machine.video(), 23, 0, 30), std::string(30, ' '));
}

INSTANTIATE_TEST_SUITE_P(Holes, SaveIncomplete,
                         // From (0, 0): the tee at (1, 1), the green centred on (5, 5), the cup.
                         ::testing::Values(IncompleteCase{"tee_only", "a"}, IncompleteCase{"nothing", ""},
                                           IncompleteCase{"cup_but_no_green", " e "},
                                           IncompleteCase{"tee_and_cup_but_no_green", "a e "}),
                         [](const auto& test) { return std::string(test.param.what); });

TEST(SaveIncomplete, NoCupAfterLayingTeeAndGreen)
{
    EditorSession session;
    session.move(1, 1);
    session.type("a");
    session.move(4, 4);
    session.type("g");
    session.press(NamedKey::ENTER);
    session.type("b");
    session.run();
    EXPECT_EQ(ScratchDirectory::list(), std::vector<std::string>{PICTURE_FILE_NAME});
    EXPECT_EQ(session.host.keys_left(), 0u);
}

TEST(SaveUnderANewName, CreatesAOneRecordFileAndShowsTheName)
{
    EditorSession session;
    make_complete(session);
    session.press(NamedKey::ENTER);
    std::vector<std::string> prompts;
    session.host.on_key_wait = [&](Machine& machine) { prompts.push_back(console_text(machine.video(), 23, 0, 16)); };
    session.type("fresh.dat");
    session.press(NamedKey::ENTER);
    session.type(" ");
    session.run();
    EXPECT_EQ(ScratchDirectory::read_file("fresh.dat"), course_bytes({complete_hole()}));
    EXPECT_STREQ(session.state.edited.course_file_name, "fresh.dat");
    EXPECT_TRUE(shows_panel_text(session.machine.video(), "fresh.dat   ", 496, 190));
    // The question is looked for among all waits, as its place in the list depends on how many
    // keys come before it.
    bool asked = false;
    for (const std::string& row : prompts)
        asked = asked || row == "filename:       ";
    EXPECT_TRUE(asked);
}

// The N drops the typed name along with the save, so the course is nameless again and twelve
// blanks stand where the panel shows the name. The "b" then paints the cell under the cursor, (5,
// 5) in the slope view.
TEST(SaveUnderANewName, RefusedOverwriteLeavesTheFileAndForgetsTheName)
{
    EditorSession session;
    const std::vector<std::uint8_t> other = course_bytes({plain_hole(3), plain_hole(5)});
    ScratchDirectory::write_file("other.dat", other);
    make_complete(session);
    session.press(NamedKey::ENTER);
    session.type("other.dat");
    session.press(NamedKey::ENTER);
    session.type("x"); // not an answer: the question stays
    session.type("N");
    session.type("b"); // back in the command loop
    session.run();
    EXPECT_EQ(ScratchDirectory::read_file("other.dat"), other);
    EXPECT_STREQ(session.state.edited.course_file_name, "");
    EXPECT_TRUE(shows_panel_text(session.machine.video(), "            ", 496, 190));
    EXPECT_EQ(session.state.edited.hole.slope[5][5], SLOPE_DOWN) << "the last key painted";
    EXPECT_EQ(session.host.keys_left(), 0u);
}

// The old file has two records, 1204 bytes, and the new one 602: nothing of the old may remain
// past the first record.
TEST(SaveUnderANewName, AcceptedOverwriteReplacesTheFile)
{
    EditorSession session;
    ScratchDirectory::write_file("other.dat", course_bytes({plain_hole(3), plain_hole(5)}));
    make_complete(session);
    session.press(NamedKey::ENTER);
    session.type("other.dat");
    session.press(NamedKey::ENTER);
    session.type("Y");
    session.type("x");
    session.run();
    EXPECT_EQ(ScratchDirectory::read_file("other.dat"), course_bytes({complete_hole()}));
    EXPECT_STREQ(session.state.edited.course_file_name, "other.dat");
}

// No answer to an overwrite question is queued, since later.dat does not exist yet; the "x" clears
// the message.
TEST(SaveUnderANewName, StartedOnAMissingFileAsksForTheName)
{
    EditorSession session;
    make_complete(session);
    session.press(NamedKey::ENTER);
    session.type("later.dat");
    session.press(NamedKey::ENTER);
    session.type("x");
    session.run({"later.dat"});
    EXPECT_EQ(ScratchDirectory::read_file("later.dat"), course_bytes({complete_hole()}));
    EXPECT_EQ(session.host.keys_left(), 0u);
}

TEST(SaveAfterEdits, SecondHoleOfAnEighteenHoleCourseKeepsTheRest)
{
    EditorSession session;
    std::vector<HoleMap> holes(18, complete_hole(4));
    // Pars run 3, 4, 5 and over again, so neighbouring records differ and a record written one
    // slot off shows. Hole 18 has i = 17 and par 3 + 17 % 3 = 5, which makes the 4 typed below a
    // real change.
    for (int i = 0; i < 18; ++i)
        holes[i].par = static_cast<std::int16_t>(3 + i % 3);
    const std::vector<std::uint8_t> file = course_bytes(holes);
    ScratchDirectory::write_file("long.dat", file);
    session.type("/18");
    session.press(NamedKey::ENTER);
    session.type("*4");
    session.press(NamedKey::ENTER);
    session.move(2, 0);
    session.type("d");
    session.press(NamedKey::ENTER);
    session.type("x");
    session.leave();
    EXPECT_EQ(session.run({"long.dat"}), 0);
    HoleMap expected = holes[17];
    expected.par = 4;
    expected.terrain[2][0] = TERRAIN_BANKER;
    EXPECT_EQ(ScratchDirectory::read_file("long.dat"), with_hole(file, 18, expected));
}

} // namespace
} // namespace tarvell::editor_testing

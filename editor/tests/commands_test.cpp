// The commands: the hole and par questions, a new course, the view change.

#include "editor/tests/editor_session.hpp"
#include "platform/testing/screen_pixels.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <cctype>

namespace tarvell::editor_testing {
namespace {

using testing::lit_count;
using testing::ScratchDirectory;

// Each answer is typed and ended with Enter.
void answer(EditorSession& session, const std::vector<std::string>& lines)
{
    // The keys are only queued here and are read once run() starts, so call this after typing the
    // command that asks. An empty string queues Enter alone.
    for (const std::string& line : lines) {
        session.type(line);
        session.press(NamedKey::ENTER);
    }
}

// One row of the question tests: every answer before the last is expected to be refused, so the
// question has to come up once per entry.
struct AnswersCase {
    const char* what;
    std::vector<std::string> answers; // the last one is the one taken
    std::int16_t taken;
};

// GoogleTest finds this by argument-dependent lookup and prints the description in failures
// instead of the raw bytes of the struct.
void PrintTo(const AnswersCase& c, std::ostream* out)
{
    *out << c.what;
}

// GoogleTest accepts only letters, digits and underscores in parameter names, so "2 then 6 then 3"
// becomes "2_then_6_then_3". Two descriptions that differ only in punctuation would collide, and
// names must be unique within a suite.
std::string case_name(const char* what)
{
    std::string name;
    // The cast matters because std::isalnum is undefined for negative values other than EOF, which
    // a plain char may hold.
    for (const char* p = what; *p != '\0'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

// A wrong answer taken as right would leave the later answers to the
// command loop, and the par or hole would be the wrong one.
class ParQuestion : public ::testing::TestWithParam<AnswersCase> {};

TEST_P(ParQuestion, AsksAgainUntilThreeFourOrFive)
{
    EditorSession session;
    session.type("*");
    answer(session, GetParam().answers);
    session.run();
    EXPECT_EQ(session.host.keys_left(), 0u);
    EXPECT_EQ(session.state.edited.hole.par, GetParam().taken);
    const FrameBuffer screen = session.screen_without_mark();
    // The fixed text is 16 characters, the digit one and the tail three, which makes the 20
    // columns read from the last text row.
    EXPECT_EQ(console_text(screen, 24, 0, 20), "[ Hole 1/ 1 (Par" + std::to_string(GetParam().taken) + ") ]");
    EXPECT_FALSE(session.machine.cursor_visible());
}

// Where a wrong reading would give a valid par, the next answer is a different one, so the final
// par tells the two apart: 65539 - 65536 is 3 and -65532 + 65536 is 4, yet both cases must end
// with 5. The length cases sit on either side of the limit: 79 blanks plus "4" make 80 characters
// and are refused, while 78 blanks plus "4" make 79 and are taken.
INSTANTIATE_TEST_SUITE_P(
    Answers, ParQuestion,
    ::testing::Values(AnswersCase{"2 then 6 then 3", {"2", "6", "3"}, 3}, AnswersCase{"no digits", {"abc", "", "4"}, 4},
                      AnswersCase{"blanks sign and tail", {"  +5 strokes"}, 5}, AnswersCase{"negative", {"-4", "4"}, 4},
                      AnswersCase{"beyond 16 bits wraps to 3", {"65539", "5"}, 5},
                      AnswersCase{"below 16 bits wraps to 4", {"-65532", "5"}, 5},
                      AnswersCase{"many digits", {"444444444444444444444444", "3"}, 3},
                      AnswersCase{"longer than 79", {std::string(79, ' ') + "4", "5"}, 5},
                      AnswersCase{"longer than 79 after a good start", {"4" + std::string(79, ' '), "5"}, 5},
                      AnswersCase{"79 characters fit", {std::string(78, ' ') + "4"}, 4}),
    [](const auto& test) { return case_name(test.param.what); });

class HoleQuestion : public ::testing::TestWithParam<AnswersCase> {};

TEST_P(HoleQuestion, AsksAgainUntilAHoleOfTheCourse)
{
    EditorSession session;
    // Each hole has its own par, and holes 2 and 3 their own code at (9, 9), so the checks below
    // can tell which record was really loaded. Hole numbers count from 1, hence the taken - 1 when
    // indexing.
    std::vector<HoleMap> holes{plain_hole(3), plain_hole(4), plain_hole(5)};
    holes[1].terrain[9][9] = TERRAIN_POND;
    holes[2].terrain[9][9] = TERRAIN_WOODS;
    ScratchDirectory::write_file("three.dat", course_bytes(holes));
    session.type("/");
    answer(session, GetParam().answers);
    session.run({"three.dat"});
    EXPECT_EQ(session.host.keys_left(), 0u);
    EXPECT_EQ(session.state.current_hole, GetParam().taken);
    EXPECT_EQ(session.state.edited.hole.par, holes[GetParam().taken - 1].par);
    EXPECT_EQ(session.state.edited.hole.terrain[9][9], holes[GetParam().taken - 1].terrain[9][9]);
}

// 65538 would wrap to 2, a hole that exists here, so that case goes on to answer 3. The
// 80-character answer likewise starts with a valid 2 but must end on hole 3.
INSTANTIATE_TEST_SUITE_P(Answers, HoleQuestion,
                         ::testing::Values(AnswersCase{"0 and 4 then 3", {"0", "4", "3"}, 3},
                                           AnswersCase{"letters", {"x", "2"}, 2},
                                           AnswersCase{"beyond 16 bits wraps to 2", {"65538", "3"}, 3},
                                           AnswersCase{"many digits", {"99999999999999999999", "1"}, 1},
                                           AnswersCase{"longer than 79", {"2" + std::string(79, 'x'), "3"}, 3}),
                         [](const auto& test) { return case_name(test.param.what); });

TEST(HoleCommand, LoadsTheHoleInTheTerrainViewAndKeepsTheCursor)
{
    EditorSession session;
    std::vector<HoleMap> holes{plain_hole(3), plain_hole(4), complete_hole(5)};
    // The jump lies where the cursor will stand, so one cell shows both that hole 3 was drawn and
    // that the cursor stayed at (7, 2).
    holes[2].terrain[7][2] = TERRAIN_JUMP;
    ScratchDirectory::write_file("three.dat", course_bytes(holes));
    session.move(7, 2);
    session.type(" "); // to the slope view
    session.type("/");
    std::vector<std::string> prompts;
    // The prompt is gone by the time run() returns, so row 23 is recorded at each wait for a key
    // and searched afterwards.
    session.host.on_key_wait = [&](Machine& machine) { prompts.push_back(console_text(machine.video(), 23, 0, 15)); };
    answer(session, {"3"});
    session.run({"three.dat"});
    EXPECT_EQ(session.state.view, View::TERRAIN);
    EXPECT_EQ(session.state.cursor_x, 7);
    EXPECT_EQ(session.state.cursor_y, 2);
    EXPECT_TRUE(session.state.edited.has_tee && session.state.edited.has_green && session.state.edited.has_cup);
    const FrameBuffer screen = session.screen_without_mark();
    EXPECT_EQ(console_text(screen, 24, 0, 20), "[ Hole 3/ 3 (Par5) ]");
    EXPECT_TRUE(cell_shows(screen, 7, 2, file_picture(session, TERRAIN_JUMP).data()));
    EXPECT_TRUE(shows_panel_text(screen, "(i) Jump", 496, 140));
    // Twelve characters of 8 pixels starting at x = 496 end at x = 591, the full width of the file
    // name area.
    EXPECT_EQ(lit_count(screen, 496, 190, 591, 198), 0) << "no name after a hole change";
    ASSERT_FALSE(prompts.empty());
    bool asked = false;
    // rfind with position 0 can match only at the start of the row, so this is a prefix test.
    for (const std::string& row : prompts)
        asked = asked || row.rfind("Hole:", 0) == 0;
    EXPECT_TRUE(asked);
}

TEST(HoleCommand, DoesNothingOnAOneHoleCourse)
{
    EditorSession session;
    ScratchDirectory::write_file("one.dat", course_bytes({plain_hole(3)}));
    // Had a question come up, "b" would have been read as its answer. Instead it reaches the paint
    // rules at (0, 0) and stores 'b' - 'a', the fairway code.
    session.type("/b"); // "b" paints: no question was asked
    session.run({"one.dat"});
    EXPECT_EQ(session.state.edited.hole.terrain[0][0], TERRAIN_FAIRWAY);
    EXPECT_EQ(console_text(session.machine.video(), 23, 0, 10), std::string(10, ' '));
}

TEST(HoleCommand, FlagsComeFromTheLoadedCells)
{
    EditorSession session;
    // Hole 1 sets all three flags and hole 2 has nothing to set them. A has_tee left over from
    // hole 1 would make the "a" below do nothing, and leftover green and cup flags would fail
    // their checks.
    ScratchDirectory::write_file("two.dat", course_bytes({complete_hole(), plain_hole()}));
    session.type("/");
    answer(session, {"2"});
    session.move(3, 3);
    session.type("a"); // a tee is allowed again on hole 2
    session.run({"two.dat"});
    EXPECT_EQ(session.state.edited.has_tee, 1);
    EXPECT_EQ(session.state.edited.has_green, 0);
    EXPECT_EQ(session.state.edited.has_cup, 0);
    EXPECT_EQ(session.state.edited.hole.terrain[3][3], TERRAIN_TEE);
}

TEST(HoleCommand, ShortenedFileShowsWhatTheMapHolds)
{
    EditorSession session;
    ScratchDirectory::write_file("two.dat", course_bytes({complete_hole(), plain_hole(5)}));
    session.type("/");
    // The file loses its second hole while the editor runs.
    session.host.on_key_wait = [&](Machine&) {
        // Of the three queued keys, "2" and Enter remain once the slash has been read. The file
        // therefore shrinks after the course was opened but before hole 2 is loaded.
        if (session.host.keys_left() == 2)
            ScratchDirectory::write_file("two.dat", course_bytes({complete_hole()}));
    };
    answer(session, {"2"});
    session.run({"two.dat"});
    // The hole number moves on to 2 although no second record can be read, while the map keeps the
    // cells of hole 1, whose tee is at (1, 1).
    EXPECT_EQ(session.state.current_hole, 2);
    EXPECT_EQ(session.state.edited.hole.terrain[1][1], TERRAIN_TEE) << "hole 1 still in the map";
}

TEST(NewCourse, YesGivesOneRoughHoleWithoutAName)
{
    EditorSession session;
    const std::vector<std::uint8_t> file = course_bytes({complete_hole(5), plain_hole(3)});
    ScratchDirectory::write_file("two.dat", file);
    // The cursor and the view are moved off their starting values first, so the checks below prove
    // that the command resets them.
    session.move(4, 3);
    session.type(" ");
    session.type("N");
    std::vector<std::string> prompts;
    session.host.on_key_wait = [&](Machine& machine) { prompts.push_back(console_text(machine.video(), 23, 0, 20)); };
    session.type("y");
    session.run({"two.dat"});
    const Editor& state = session.state;
    EXPECT_EQ(state.total_holes, 1);
    EXPECT_EQ(state.current_hole, 1);
    EXPECT_EQ(state.cursor_x, 0);
    EXPECT_EQ(state.cursor_y, 0);
    EXPECT_EQ(state.view, View::TERRAIN);
    EXPECT_EQ(state.edited.hole.par, 4);
    EXPECT_STREQ(state.edited.course_file_name, "");
    EXPECT_FALSE(state.edited.has_tee || state.edited.has_green || state.edited.has_cup);
    for (int x = 0; x < 30; ++x) {
        // ASSERT stops at the first wrong cell, where EXPECT could report all 300 cells twice
        // over.
        for (int y = 0; y < 10; ++y) {
            ASSERT_EQ(state.edited.hole.terrain[x][y], TERRAIN_ROUGH);
            ASSERT_EQ(state.edited.hole.slope[x][y], SLOPE_LEVEL);
        }
    }
    ASSERT_GE(prompts.size(), 2u);
    // The last recorded wait is the one where the keys ran out, after the answer; the one before
    // it was waiting for "y" with the question on screen.
    EXPECT_EQ(prompts[prompts.size() - 2], " New file OK? (Y/N) ");
    EXPECT_EQ(prompts.back(), std::string(20, ' ')) << "erased with 19 blanks";

    // The new course exists in memory only: the file that was open must stay unchanged, byte for
    // byte.
    EXPECT_EQ(ScratchDirectory::read_file("two.dat"), file);

    // The screen is that of a fresh start.
    EditorSession fresh;
    fresh.run();
    // All of video memory is compared, cursor mark included. Both sessions end waiting at (0, 0)
    // in the terrain view, so any leftover of the old course, its name or the prompt would show as
    // a difference.
    EXPECT_EQ(session.machine.video().bytes, fresh.machine.video().bytes);
}

TEST(NewCourse, AnyOtherAnswerKeepsTheCourse)
{
    EditorSession session;
    ScratchDirectory::write_file("two.dat", course_bytes({complete_hole(5), plain_hole(3)}));
    // The lower case letter must open the same question as "N" does, and "q" stands for an answer
    // that is not yes.
    session.type("n");
    session.type("q");
    session.run({"two.dat"});
    EXPECT_EQ(session.state.total_holes, 2);
    EXPECT_STREQ(session.state.edited.course_file_name, "two.dat");
    EXPECT_EQ(session.state.edited.hole.par, 5);
    EXPECT_EQ(console_text(session.machine.video(), 23, 0, 20), std::string(20, ' '));
    // The name is padded to 12 characters, so the check also covers the blank rest of the area.
    EXPECT_TRUE(shows_panel_text(session.machine.video(), "two.dat     ", 496, 190));
}

} // namespace
} // namespace tarvell::editor_testing

// Start-up, the screen layout and the ways out of the editor.

#include "editor/tests/editor_session.hpp"

#include "screenlib/frame_buffer.hpp"
#include "screenlib/panel_font.hpp"
#include "screenlib/picture.hpp"
#include "platform/testing/screen_pixels.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <cctype>

namespace tarvell::editor_testing {
namespace {

using testing::lit_count;
using testing::same_pixels;
using testing::ScratchDirectory;

// One text for each 20-line row of the legend. There is no (h), so from the eighth row on the row
// number and the terrain code differ.
constexpr const char* TERRAIN_LEGEND_TEXTS[] = {"(a) Tee",   "(b) Fairway", "(c) Rough", "(d) Banker", "(e) Pond",
                                                "(f) Woods", "(g) Green",   "(i) Jump",  "(j)B.hall"};
constexpr const char* SLOPE_LEGEND_TEXTS[] = {"(a) Right", "(b) Down", "(c) Left", "(d) Up", "(e) Cup", "(f) Level"};

// The legend column right of the texts (x 584 to 639), as OR-ing these
// pictures at x 600 on a clear screen makes it, one per 20-line row.
FrameBuffer legend_pictures(EditorSession& session, const std::vector<int>& picture_numbers)
{
    // The braces clear the buffer. That matters because OR-ing a picture adds lit pixels but
    // cannot remove any already there.
    FrameBuffer expected{};
    for (std::size_t row = 0; row < picture_numbers.size(); ++row)
        or_picture(expected, file_picture(session, picture_numbers[row]), 600, static_cast<std::int16_t>(20 * row));
    return expected;
}

void expect_terrain_panel(EditorSession& session, const FrameBuffer& screen)
{
    EXPECT_TRUE(shows_panel_text(screen, "[Enter]Save   [N]New [/]Hole", 250, 180));
    EXPECT_TRUE(shows_panel_text(screen, "[Space]Change View   [*]Par", 250, 190));
    for (int row = 0; row < 9; ++row)
        EXPECT_TRUE(shows_panel_text(screen, TERRAIN_LEGEND_TEXTS[row], 496, 20 * row)) << "legend row " << row;
    // Rows 7 and 8 hold codes 8 and 9: the ring's picture 7 is never shown.
    const FrameBuffer pictures = legend_pictures(session, {0, 1, 2, 3, 4, 5, 6, 8, 9});
    EXPECT_TRUE(same_pixels(screen, pictures, 584, 0, 639, 179));
}

void expect_frame(const FrameBuffer& screen)
{
    // The grid is 30 by 10 cells of 16 pixels, 480 by 160, with a border one pixel wide around it.
    // The border therefore has columns 0 and 481 and rows 0 and 161, and a full horizontal side
    // has 482 lit pixels.
    EXPECT_EQ(lit_count(screen, 0, 0, 481, 0), 482);
    EXPECT_EQ(lit_count(screen, 0, 161, 481, 161), 482);
    EXPECT_EQ(lit_count(screen, 0, 1, 0, 160), 160);
    EXPECT_EQ(lit_count(screen, 481, 1, 481, 160), 160);
    EXPECT_EQ(lit_count(screen, 482, 0, 495, 179), 0) << "nothing between the frame and the legend";
}

TEST(EditorStartup, FreshStartShowsANewHoleInTheTerrainView)
{
    EditorSession session;
    // No keys are queued, so the host ends the run when the editor first waits for one, and the
    // screen holds what start-up alone has drawn.
    EXPECT_EQ(session.run(), TestHost::KEYS_USED_UP_STATUS);
    const FrameBuffer screen = session.screen_without_mark();

    const auto rough = file_picture(session, TERRAIN_ROUGH);
    // ASSERT ends the test at the first wrong cell; otherwise a fault in the drawing could report
    // up to 300 failures.
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 10; ++y)
            ASSERT_TRUE(cell_shows(screen, x, y, rough.data())) << "cell " << x << "," << y;
    expect_frame(screen);
    expect_terrain_panel(session, screen);
    EXPECT_TRUE(shows_panel_text(screen, "            ", 496, 190)) << "no file name";
    EXPECT_EQ(console_text(screen, 24, 0, 22), "[ Hole 1/ 1 (Par4) ]  ");
    // The key help reaches into the prompt row from column 31 (x 250) on.
    EXPECT_EQ(console_text(screen, 23, 0, 31), std::string(31, ' ')) << "the prompt row is empty";
    EXPECT_FALSE(session.machine.cursor_visible());
    EXPECT_EQ(session.state.view, View::TERRAIN);
    EXPECT_EQ(session.state.current_hole, 1);
    EXPECT_EQ(session.state.total_holes, 1);
    EXPECT_EQ(session.state.edited.hole.par, 4);
}

TEST(EditorStartup, CursorMarkInvertsTheCellWhileAKeyIsAwaited)
{
    EditorSession session;
    std::vector<FrameBuffer> at_waits;
    // The screen is copied at each wait, because the next key changes the same video memory.
    session.host.on_key_wait = [&](Machine& machine) { at_waits.push_back(machine.video()); };
    session.press(NamedKey::RIGHT);
    session.run();
    ASSERT_GE(at_waits.size(), 2u);
    const auto rough = file_picture(session, TERRAIN_ROUGH);
    // Builds the marked cell by hand: the picture at pixel (1, 1), just inside the frame, with its
    // 16 by 16 box inverted. The first wait must match it exactly; by the second wait the mark has
    // to be gone from (0, 0) and be on (1, 0).
    FrameBuffer marked{};
    put_picture(marked, rough, 1, 1);
    fill_box(marked, 1, 1, 16, 16, PIXEL_TOGGLE);
    EXPECT_TRUE(same_pixels(at_waits[0], marked, 1, 1, 16, 16)) << "cell (0, 0) marked at the first wait";
    EXPECT_TRUE(cell_shows(at_waits[1], 0, 0, rough.data())) << "unmarked after the key";
    EXPECT_FALSE(cell_shows(at_waits[1], 1, 0, rough.data())) << "the mark moved on";
}

// Starting on a missing file must not create it: the name is shown, but the disk stays as it was.
TEST(EditorStartup, MissingCourseFileKeepsItsNameOnANewHole)
{
    EditorSession session;
    session.run({"new.dat"});
    const FrameBuffer screen = session.screen_without_mark();
    EXPECT_TRUE(shows_panel_text(screen, "new.dat     ", 496, 190));
    EXPECT_EQ(console_text(screen, 24, 0, 20), "[ Hole 1/ 1 (Par4) ]");
    EXPECT_FALSE(ScratchDirectory::exists("new.dat"));
}

TEST(EditorStartup, CourseFileShowsHoleOneOfAllItsHoles)
{
    EditorSession session;
    // Hole 1 has par 3 and the other seventeen have par 5, so the status row shows which record
    // was loaded. The three flags must be set by loading alone, since no key is typed.
    std::vector<HoleMap> holes(18, plain_hole(5));
    holes[0] = complete_hole(3);
    holes[0].terrain[20][8] = TERRAIN_POND;
    ScratchDirectory::write_file("c18.dat", course_bytes(holes));
    session.run({"c18.dat", "ignored"});
    const FrameBuffer screen = session.screen_without_mark();
    EXPECT_EQ(console_text(screen, 24, 0, 20), "[ Hole 1/18 (Par3) ]");
    EXPECT_TRUE(cell_shows(screen, 20, 8, file_picture(session, TERRAIN_POND).data()));
    EXPECT_TRUE(cell_shows(screen, 1, 1, file_picture(session, TERRAIN_TEE).data()));
    EXPECT_TRUE(cell_shows(screen, 5, 5, file_picture(session, TERRAIN_GREEN).data()));
    EXPECT_TRUE(cell_shows(screen, 4, 4, file_picture(session, TERRAIN_GREEN_RING).data()));
    EXPECT_TRUE(shows_panel_text(screen, "c18.dat     ", 496, 190));
    EXPECT_TRUE(session.state.edited.has_tee && session.state.edited.has_green && session.state.edited.has_cup);
}

TEST(EditorStartup, FileShorterThanARecordLeavesItsBytesInTheNewHole)
{
    EditorSession session;
    // The four bytes are the marker, the par and the terrain of (0, 0) and (1, 0), so x runs
    // fastest in a record. What the file does not supply keeps the values of a new hole, and a
    // file with no whole record still counts as one hole.
    ScratchDirectory::write_file("short.dat", {0xFF, 0x03, TERRAIN_WOODS, TERRAIN_POND});
    session.run({"short.dat"});
    const HoleMap& hole = session.state.edited.hole;
    EXPECT_EQ(session.state.total_holes, 1);
    EXPECT_EQ(hole.par, 3);
    EXPECT_EQ(hole.terrain[0][0], TERRAIN_WOODS);
    EXPECT_EQ(hole.terrain[1][0], TERRAIN_POND);
    EXPECT_EQ(hole.terrain[2][0], TERRAIN_ROUGH);
    EXPECT_EQ(hole.slope[0][0], SLOPE_LEVEL);
    const FrameBuffer screen = session.screen_without_mark();
    EXPECT_EQ(console_text(screen, 24, 0, 20), "[ Hole 1/ 1 (Par3) ]");
    EXPECT_TRUE(shows_panel_text(screen, "short.dat   ", 496, 190));
    EXPECT_EQ(ScratchDirectory::read_file("short.dat").size(), 4u);
}

// The picture of a slope code is 10 plus the code, both in the cells and in the legend, so the six
// codes use pictures 10 to 15.
TEST(EditorStartup, SlopeViewShowsItsOwnLegendAndHelp)
{
    EditorSession session;
    HoleMap hole = complete_hole();
    hole.slope[3][2] = SLOPE_UP;
    ScratchDirectory::write_file("one.dat", course_bytes({hole}));
    session.type(" ");
    session.run({"one.dat"});
    const FrameBuffer screen = session.screen_without_mark();
    EXPECT_EQ(session.state.view, View::SLOPE);
    EXPECT_TRUE(shows_panel_text(screen, "[*]Par  [Enter]Save  ", 300, 180));
    EXPECT_TRUE(shows_panel_text(screen, "[/]Hole [Space]Change", 300, 190));
    for (int row = 0; row < 6; ++row)
        EXPECT_TRUE(shows_panel_text(screen, SLOPE_LEGEND_TEXTS[row], 496, 20 * row)) << "legend row " << row;
    EXPECT_EQ(lit_count(screen, 496, 120, 583, 179), 0) << "no seventh legend row";
    EXPECT_TRUE(same_pixels(screen, legend_pictures(session, {10, 11, 12, 13, 14, 15}), 584, 0, 639, 179));
    EXPECT_TRUE(cell_shows(screen, 3, 2, file_picture(session, 10 + SLOPE_UP).data()));
    EXPECT_TRUE(cell_shows(screen, 5, 5, file_picture(session, 10 + SLOPE_CUP).data()));
    EXPECT_TRUE(cell_shows(screen, 0, 0, file_picture(session, 10 + SLOPE_LEVEL).data()));
    EXPECT_EQ(lit_count(screen, 496, 190, 591, 198), 0) << "the name is not drawn again after a view change";
    expect_frame(screen);
    EXPECT_EQ(console_text(screen, 24, 0, 20), "[ Hole 1/ 1 (Par4) ]");
}

// "named.dat" does not exist, so both sessions edit the same new hole with the cursor at (0, 0).
// The name is drawn at the start and is gone after the view changes, which is why all of video
// memory can be compared with a start that had no name.
TEST(EditorStartup, TwoViewChangesGiveTheSameScreenButTheName)
{
    EditorSession fresh;
    fresh.run();
    EditorSession toggled;
    toggled.type("  ");
    toggled.run({"named.dat"});
    EXPECT_EQ(toggled.state.view, View::TERRAIN);
    EXPECT_EQ(toggled.machine.video().bytes, fresh.machine.video().bytes);
}

TEST(EditorStartup, SlopeCodesWithoutAPictureDrawNothing)
{
    EditorSession session;
    HoleMap hole = plain_hole();
    // Level is the last slope code and has picture 15, so code 6 would ask for picture 16, which
    // does not exist. Cell (2, 2) starts at pixel 1 + 2 * 16 = 33 and ends at 48.
    hole.slope[2][2] = 6;
    hole.slope[3][3] = 200;
    ScratchDirectory::write_file("odd.dat", course_bytes({hole}));
    session.press(NamedKey::DOWN);
    session.type(" ");
    session.run({"odd.dat"});
    const FrameBuffer screen = session.screen_without_mark();
    EXPECT_EQ(lit_count(screen, 33, 33, 48, 48), 0) << "slope 6";
    EXPECT_EQ(lit_count(screen, 49, 49, 64, 64), 0) << "slope 200";
    EXPECT_TRUE(cell_shows(screen, 4, 4, file_picture(session, 10 + SLOPE_LEVEL).data()));
}

TEST(EditorStartup, TerrainCodesWithoutAPictureDrawNothing)
{
    EditorSession session;
    HoleMap hole = plain_hole();
    hole.terrain[0][0] = 10;
    // The largest value a byte of the file can hold. It must come back as 255, not as -1, and stay
    // in the hole although nothing is drawn for it.
    hole.terrain[7][3] = 255;
    ScratchDirectory::write_file("odd.dat", course_bytes({hole}));
    // Takes the cursor off cell (0, 0), which is one of the two cells measured below.
    session.press(NamedKey::DOWN);
    session.run({"odd.dat"});
    const FrameBuffer screen = session.screen_without_mark();
    EXPECT_EQ(lit_count(screen, 1, 1, 16, 16), 0);
    EXPECT_EQ(lit_count(screen, 113, 49, 128, 64), 0);
    EXPECT_EQ(session.state.edited.hole.terrain[7][3], 255) << "kept as loaded";
}

struct NameCase {
    const char* name;
    const char* shown; // the 12 cells of the name area
};

void PrintTo(const NameCase& c, std::ostream* out)
{
    *out << '"' << c.name << '"';
}

class FileNameArea : public ::testing::TestWithParam<NameCase> {};

// The name area has 12 cells of 8 pixels, x 496 to 591. What is shown there is cut or has
// characters replaced, while course_file_name must keep the name exactly as given, since files are
// opened by it.
TEST_P(FileNameArea, ShowsTwelveCellsTheFontHas)
{
    EditorSession session;
    session.run({GetParam().name});
    const FrameBuffer screen = session.screen_without_mark();
    EXPECT_TRUE(shows_panel_text(screen, GetParam().shown, 496, 190));
    EXPECT_EQ(lit_count(screen, 592, 182, 639, 199), 0) << "nothing right of the area";
    EXPECT_STREQ(session.state.edited.course_file_name, GetParam().name) << "the name itself is kept whole";
}

INSTANTIATE_TEST_SUITE_P(Names, FileNameArea,
                         ::testing::Values(NameCase{"COURSE12.DAT", "COURSE12.DAT"}, NameCase{"a.dat", "a.dat       "},
                                           NameCase{"spring-championship.dat", "spring-cham>"},
                                           NameCase{"c~{x}|.dat", "c??x??.dat  "},
                                           NameCase{"gr\xC3\xBCn.dat", "gr??n.dat   "},
                                           NameCase{"tab\there", "tab?here    "}));

TEST(EditorStartup, NameLongerThanTheBufferIsRefusedNotCut)
{
    EditorSession session;
    // The name has 80 characters, and a file exists under its first 79 with par 5. An editor that
    // cut the name would open that file, so par 4 and an empty name show that it was refused.
    const std::string long_name = std::string(79, 'x') + "y";
    ScratchDirectory::write_file(long_name.substr(0, 79), course_bytes({complete_hole(5)}));
    session.run({long_name});
    EXPECT_STREQ(session.state.edited.course_file_name, "");
    EXPECT_EQ(session.state.edited.hole.par, 4) << "the file of the cut name is not opened";
    EXPECT_TRUE(shows_panel_text(session.screen_without_mark(), "            ", 496, 190));
}

struct PictureFileCase {
    const char* what;
    std::vector<std::uint8_t> bytes; // empty with present false: no file
    bool present;
};

void PrintTo(const PictureFileCase& c, std::ostream* out)
{
    *out << c.what;
}

class BrokenPictureFile : public ::testing::TestWithParam<PictureFileCase> {};

TEST_P(BrokenPictureFile, SaysSoOnTheScreenAndStandardErrorAndEndsWithStatusOne)
{
    // With false the session starts without its usual picture file, so the case alone decides what
    // is found under that name.
    EditorSession session(false);
    if (GetParam().present)
        ScratchDirectory::write_file(PICTURE_FILE_NAME, GetParam().bytes);
    ScratchDirectory::write_file("keep.dat", course_bytes({complete_hole()}));
    session.type("q"); // a key that would be read if the editor went on
    EXPECT_EQ(session.run({"keep.dat"}), 1);
    EXPECT_EQ(session.host.errors, "error: vendrall.cg2\n");
    EXPECT_EQ(session.host.keys_left(), 1u);
    EXPECT_EQ(console_text(session.machine.video(), 0, 0, 19), "error: vendrall.cg2") << "left on the screen";
    // The message has 19 characters of 8 pixels, so it ends at x 151. The rest of the top text row
    // and all lines from 8 down must be dark.
    EXPECT_EQ(lit_count(session.machine.video(), 152, 0, 639, 7) + lit_count(session.machine.video(), 0, 8, 639, 199),
              0)
        << "and nothing else";
    EXPECT_TRUE(session.machine.cursor_visible());
    EXPECT_EQ(ScratchDirectory::read_file("keep.dat"), course_bytes({complete_hole()}));
}

// The bytes are taken by value, so the argument itself is not shortened. Here the size is smaller
// than the file; a larger one would add zeros.
std::vector<std::uint8_t> cut(std::vector<std::uint8_t> bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

// The editor needs pictures 0 to 15, so fifteen are one too few. 16 * 98 - 3 = 1565 bytes is three
// short of sixteen pictures of 98 bytes, which cuts the last one. The 2000 bytes of the final case
// are more than sixteen such pictures need, so there it is not the length that fails.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenPictureFile,
    ::testing::Values(PictureFileCase{"missing", {}, false}, PictureFileCase{"empty", {}, true},
                      PictureFileCase{"fifteen pictures", stand_in_picture_file(15), true},
                      PictureFileCase{"cut inside picture 15", cut(stand_in_picture_file(16), 16 * 98 - 3), true},
                      PictureFileCase{"a picture too big for its array", std::vector<std::uint8_t>(2000, 0x01), true}),
    [](const auto& test) {
        std::string name;
        // isalnum is undefined for negative values other than EOF, and char may be signed, hence
        // the cast. Everything else becomes an underscore, as GoogleTest requires: "cut inside
        // picture 15" gives "cut_inside_picture_15".
        for (const char* p = test.param.what; *p != '\0'; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// The one key left over shows that the editor stopped reading right after "Y". Leaving must also
// clear the whole screen and bring back the text cursor.
TEST(EditorExit, EscAndYesLeavesWithAClearScreen)
{
    EditorSession session;
    session.press(NamedKey::ESC);
    session.type("Y");
    session.type("a"); // never read
    EXPECT_EQ(session.run(), 0);
    EXPECT_EQ(session.host.keys_left(), 1u);
    EXPECT_EQ(lit_count(session.machine.video(), 0, 0, 639, 199), 0);
    EXPECT_TRUE(session.machine.cursor_visible());
    EXPECT_EQ(session.host.errors, "");
}

TEST(EditorExit, EscAndAnyOtherKeyErasesTheQuestionAndGoesOn)
{
    EditorSession session;
    std::vector<std::string> prompt_rows;
    // One entry for each wait: 0 is the first command, 1 the answer to the question and 2 the next
    // command, by which time the question must be erased.
    session.host.on_key_wait = [&](Machine& machine) {
        prompt_rows.push_back(console_text(machine.video(), 23, 0, 16));
    };
    session.press(NamedKey::ESC);
    session.type("n");
    session.type("a"); // paints the tee: editing goes on
    session.run();
    ASSERT_GE(prompt_rows.size(), 3u);
    EXPECT_EQ(prompt_rows[1], " Exit OK? (Y/N) ");
    EXPECT_EQ(prompt_rows[2], std::string(16, ' '));
    EXPECT_EQ(session.state.edited.hole.terrain[0][0], TERRAIN_TEE);
}

TEST(EditorExit, AKeyWithoutACharacterAnswersNo)
{
    // Shift+F6 and Alt+Y have no character; their scan codes (59h, 15h)
    // must not be read as "Y" or anything else.
    for (const KeyCode key : {KeyCode{0x5900}, KeyCode{0x1500}}) {
        // A new session for each key, so the tee painted after the first one cannot make the
        // second pass.
        EditorSession session;
        session.press(NamedKey::ESC);
        session.press(key);
        session.type("a");
        session.run();
        EXPECT_EQ(session.state.edited.hole.terrain[0][0], TERRAIN_TEE) << std::hex << key;
        EXPECT_EQ(console_text(session.machine.video(), 23, 0, 15), std::string(15, ' '));
    }
}

// In the command loop "n" asks whether to start a new course. Taking the scan code for a "Y" would
// replace the hole, so the tee must survive both as a cell and as a flag.
TEST(NewCourse, AKeyWithoutACharacterKeepsTheCourse)
{
    EditorSession session;
    session.type("a");
    session.type("n");
    session.press(KeyCode{0x5900}); // Shift+F6: scan code 59h, "Y"
    session.run();
    EXPECT_EQ(session.state.edited.has_tee, 1);
    EXPECT_EQ(session.state.edited.hole.terrain[0][0], TERRAIN_TEE);
}

} // namespace
} // namespace tarvell::editor_testing

// The built vendrall, run as a user would on the headless host: a key
// script each, the files it leaves and the screenshots it takes.

#include "editor/tests/editor_session.hpp"

#include "platform/testing/screen_png_reader.hpp"
#include "platform/testing/process_runner.hpp"
#include "platform/testing/screen_pixels.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace tarvell::editor_testing {
namespace {

using testing::ProcessRequest;
using testing::ProcessResult;
using testing::lit_count;
using testing::ScratchDirectory;

// Drives the built editor as a child process and judges it by what it leaves behind: exit status,
// standard error, saved courses and PNG screens. A test makes its scratch directory first, because
// the relative names it writes and reads, and the child's working directory, all lie there. It
// then puts the input files in place, passes a key script to run_vendrall and decodes the results.
// Each run also leaves last.png, the screen at the program's end. Expected files are built in
// memory and compared byte for byte.
ProcessResult run_vendrall(const ScratchDirectory& scratch, const std::vector<std::string>& arguments,
                           const std::string& keys, const std::string& program = testing::built_program("bin/vendrall"))
{
    ProcessRequest request;
    request.program = program;
    request.arguments = arguments;
    request.working_directory = scratch.path();
    request.environment = {{"TARVELL_DISPLAY", "headless"},
                           {"TARVELL_KEYS", keys},
                           {"TARVELL_KEYS_FILE", ""},
                           {"TARVELL_SCREENSHOT", "last.png"}};
    return testing::run_process(request);
}

FrameBuffer screenshot(const std::string& file)
{
    // Zeroed first, so a failed read gives the caller a defined screen. The failure is recorded
    // with EXPECT because ASSERT cannot return from a function that has a value to give.
    FrameBuffer screen{};
    std::string error;
    EXPECT_TRUE(read_screen_png(file.c_str(), screen, error)) << file << ": " << error;
    return screen;
}

// Cursor keys from one cell to another.
std::string moves(int from_x, int from_y, int to_x, int to_y)
{
    std::string keys;
    // At most one loop of each pair runs, and equal coordinates add no keys. moves(1, 1, 5, 5)
    // gives four {Right} and then four {Down}.
    for (int x = from_x; x < to_x; ++x)
        keys += "{Right}";
    for (int x = from_x; x > to_x; --x)
        keys += "{Left}";
    for (int y = from_y; y < to_y; ++y)
        keys += "{Down}";
    for (int y = from_y; y > to_y; --y)
        keys += "{Up}";
    return keys;
}

TEST(VendrallProgram, FreshStartLooksLikeTheEditorRunInProcess)
{
    EditorSession in_process;
    in_process.run();
    // The child runs in the session's own scratch directory, so both editors work on the same
    // files there. The shot comes before {Esc}y, which leaves the editor.
    const ProcessResult result = run_vendrall(in_process.scratch, {}, "{shot:fresh.png}{Esc}y");
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    EXPECT_EQ(screenshot("fresh.png").bytes, in_process.machine.video().bytes);
    EXPECT_EQ(lit_count(screenshot("last.png"), 0, 0, 639, 199), 0) << "left with a clear screen";
}

TEST(VendrallProgram, PaintsAndSavesUnderANewNameWithItsScreens)
{
    ScratchDirectory scratch;
    ScratchDirectory::write_file(PICTURE_FILE_NAME, picture_file_bytes());
    // The cursor starts at (0, 0): the tee goes to (1, 1), the green to (5, 5), and {Space}
    // switches to the slope view with the cursor still on (5, 5), where "e" puts the cup. {Enter}
    // asks for a name since none was given; "x" only dismisses the message after saving.
    const std::string keys = "{Right}{Down}a" + moves(1, 1, 5, 5) + "g{Space}{shot:slope.png}e{Enter}" +
                             "{shot:name.png}new.dat{Enter}{shot:saved.png}x{Esc}{shot:exit.png}y";
    const ProcessResult result = run_vendrall(scratch, {}, keys);
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    EXPECT_EQ(ScratchDirectory::read_file("new.dat"), course_bytes({complete_hole()}));

    const FrameBuffer slope = screenshot("slope.png");
    EXPECT_TRUE(shows_panel_text(slope, "(a) Right", 496, 0));
    EXPECT_TRUE(shows_panel_text(slope, "(f) Level", 496, 100));
    EXPECT_TRUE(shows_panel_text(slope, "[/]Hole [Space]Change", 300, 190));
    EXPECT_EQ(console_text(slope, 24, 0, 20), "[ Hole 1/ 1 (Par4) ]");
    EXPECT_EQ(console_text(screenshot("name.png"), 23, 0, 9), "filename:");
    // The text is 17 characters and the other 10 are blanks, so this also checks that nothing of
    // the name prompt is left in those columns.
    EXPECT_EQ(console_text(screenshot("saved.png"), 23, 0, 27), "Saved.Hit any key          ");
    const FrameBuffer exit = screenshot("exit.png");
    EXPECT_EQ(console_text(exit, 23, 0, 15), " Exit OK? (Y/N)");
    EXPECT_TRUE(shows_panel_text(exit, "new.dat     ", 496, 190));
}

TEST(VendrallProgram, ShiftDragAndCapsLockThroughTheKeyScript)
{
    ScratchDirectory scratch;
    ScratchDirectory::write_file(PICTURE_FILE_NAME, picture_file_bytes());
    HoleMap hole = complete_hole(5);
    hole.terrain[0][9] = TERRAIN_WOODS;
    ScratchDirectory::write_file("drag.dat", course_bytes({hole, plain_hole(3)}));
    // Down to (0, 9), drag the woods two cells right; then Caps Lock with
    // Shift and "b" on (3, 9): painted and put back.
    const std::string keys = moves(0, 0, 0, 9) + "{Shift+Right}{Shift+Right}{Right}{CapsLock}{Shift+b}{CapsLock}" +
                             "{KP8}{KP6}d{Enter}x{Esc}y";
    const ProcessResult result = run_vendrall(scratch, {"drag.dat"}, keys);
    EXPECT_EQ(result.exit_status, 0) << result.errors;
    HoleMap expected = hole;
    expected.terrain[1][9] = TERRAIN_WOODS;
    expected.terrain[2][9] = TERRAIN_WOODS;
    // The cursor is on (3, 9) after the drag and one {Right}; the keypad takes it to (3, 8) and
    // then (4, 8), where "d" paints. The file was named on the command line, so {Enter} saves with
    // no name to type.
    expected.terrain[4][8] = TERRAIN_BANKER; // the keypad's 8 and 6 moved the cursor
    EXPECT_EQ(ScratchDirectory::read_file("drag.dat"), course_bytes({expected, plain_hole(3)}));
}

// A picture file that is not there, or cut short: the message is on the
// last screen as well as on standard error, and nothing else is.
struct BadPictureFile {
    const char* name;
    bool present;
    std::size_t size_bytes; // of the stand-in file, when present
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadPictureFile.
void PrintTo(const BadPictureFile& file, std::ostream* out)
{
    *out << file.name;
}

class VendrallBadPictureFile : public ::testing::TestWithParam<BadPictureFile> {};

TEST_P(VendrallBadPictureFile, EndsWithStatusOneAndTheMessageOnTheScreen)
{
    ScratchDirectory scratch;
    if (GetParam().present) {
        std::vector<std::uint8_t> bytes = stand_in_picture_file(16);
        bytes.resize(GetParam().size_bytes);
        ScratchDirectory::write_file(PICTURE_FILE_NAME, bytes);
    }
    // A copy of the program with no share/tarvell/ beside it, which the
    // build tree's own has.
    std::filesystem::create_directory("bin");
    std::filesystem::copy_file(testing::built_program("bin/vendrall"), "bin/vendrall");
    const ProcessResult result = run_vendrall(scratch, {}, "a", scratch.path() + "/bin/vendrall");
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_NE(result.errors.find("error: vendrall.cg2\n"), std::string::npos) << result.errors;
    const FrameBuffer last = screenshot("last.png");
    EXPECT_EQ(console_text(last, 0, 0, 19), "error: vendrall.cg2");
    // 19 characters of 8 pixels end at x = 151, so the two areas are the rest of the text's row
    // and all rows below it.
    EXPECT_EQ(lit_count(last, 152, 0, 639, 7) + lit_count(last, 0, 8, 639, 199), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, VendrallBadPictureFile,
                         ::testing::Values(BadPictureFile{"missing", false, 0}, BadPictureFile{"short", true, 500}),
                         [](const ::testing::TestParamInfo<BadPictureFile>& test) {
                             return std::string(test.param.name);
                         });

// The road of one hole: coursegen makes an 18-hole course; the editor
// opens it, loads hole 7, paints a cell, moves the green, moves the cup in
// the slope view and saves: only hole 7's 602 bytes change.
TEST(VendrallProgram, RoadOfOneHoleFromCoursegenToTheSavedFile)
{
    ScratchDirectory scratch;
    ScratchDirectory::write_file(PICTURE_FILE_NAME, picture_file_bytes());
    ProcessRequest make;
    make.program = testing::built_program("bin/coursegen");
    make.working_directory = scratch.path();
    make.input = "1road.dat\n";
    const ProcessResult made = testing::run_process(make);
    // An ASSERT, as everything after it works on this file; the size check below likewise keeps
    // the copy of hole 7 within the buffer.
    ASSERT_EQ(ScratchDirectory::exists("road.dat"), true) << made.output << made.errors;
    const std::vector<std::uint8_t> before = ScratchDirectory::read_file("road.dat");
    ASSERT_EQ(before.size(), 18u * 602u);

    // Hole 7 has index 6, so its record is bytes 3612 to 4213.
    HoleRecord record{};
    std::copy(before.begin() + 6 * 602, before.begin() + 7 * 602, record.bytes.begin());
    HoleMap hole{};
    decode_hole_record(record, hole);
    // -1 stands for not found, which the ASSERTs below test before the values are used as indexes.
    int green_x = -1, green_y = -1, cup_x = -1, cup_y = -1;
    for (int x = 0; x < 30; ++x) {
        for (int y = 0; y < 10; ++y) {
            if (hole.terrain[x][y] == TERRAIN_GREEN)
                green_x = x, green_y = y;
            if (hole.slope[x][y] == SLOPE_CUP)
                cup_x = x, cup_y = y;
        }
    }
    ASSERT_GE(green_x, 0) << "a generated hole has its green";
    ASSERT_GE(cup_x, 0) << "and its cup";

    // "c" on the old green's centre is expected to turn its whole 3 x 3 block rough, cut off at
    // the map's edge: a centre at x = 0 changes columns 0 and 1 only.
    HoleMap expected = hole;
    for (int x = green_x - 1; x <= green_x + 1; ++x)
        for (int y = green_y - 1; y <= green_y + 1; ++y)
            if (x >= 0 && x < 30 && y >= 0 && y < 10)
                expected.terrain[x][y] = TERRAIN_ROUGH;
    // A new place for the green whose block holds neither the tee nor the
    // old green's cells.
    int new_x = -1, new_y = -1;
    // These limits keep the new block within columns 1 to 28 and rows 1 to 8, so it needs no
    // clipping and cannot cover the cell painted in row 0.
    for (int x = 2; x <= 27 && new_x < 0; ++x) {
        for (int y = 2; y <= 7 && new_x < 0; ++y) {
            // Centres 3 apart on either axis have separate blocks: 10 covers 9 to 11, 13 covers 12
            // to 14.
            bool free = std::abs(x - green_x) > 2 || std::abs(y - green_y) > 2;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    free = free && expected.terrain[x + dx][y + dy] != TERRAIN_TEE &&
                           expected.terrain[x + dx][y + dy] != TERRAIN_GREEN_RING;
            if (free)
                new_x = x, new_y = y;
        }
    }
    ASSERT_GE(new_x, 0);
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            expected.terrain[new_x + dx][new_y + dy] = TERRAIN_GREEN_RING;
    expected.terrain[new_x][new_y] = TERRAIN_GREEN;
    // Level first, then the cup, in the order of the keys "f" and "e": if the new green lies on
    // the old cup's cell, the cup must remain.
    expected.slope[cup_x][cup_y] = SLOPE_LEVEL;
    expected.slope[new_x][new_y] = SLOPE_CUP;
    // One plain cell of row 0 painted jump: the first that is neither the
    // tee nor part of the old green (new greens keep off row 0).
    int paint_x = 0;
    // The old green's block reaches row 0 when its centre is in row 0 or 1. A jump painted there
    // would be lost, since "i" is typed before "c" turns the block rough.
    while (hole.terrain[paint_x][0] == TERRAIN_TEE || hole.terrain[paint_x][0] == TERRAIN_GREEN ||
           hole.terrain[paint_x][0] == TERRAIN_GREEN_RING || (green_y <= 1 && std::abs(paint_x - green_x) <= 1))
        ++paint_x;
    expected.terrain[paint_x][0] = TERRAIN_JUMP;

    // Each moves() starts where the one before ended, so a step added or taken out must keep the
    // chain whole. The switch to the slope view leaves the cursor on the new green.
    const std::string keys = "/7{Enter}" + moves(0, 0, paint_x, 0) + "i" + moves(paint_x, 0, green_x, green_y) + "c" +
                             moves(green_x, green_y, new_x, new_y) + "g{Space}" + moves(new_x, new_y, cup_x, cup_y) +
                             "f" + moves(cup_x, cup_y, new_x, new_y) + "e{shot:road.png}{Enter}x{Esc}y";
    const ProcessResult result = run_vendrall(scratch, {"road.dat"}, keys);
    EXPECT_EQ(result.exit_status, 0) << result.errors;

    std::vector<std::uint8_t> after_expected = before;
    HoleRecord saved{};
    encode_hole_record(expected, saved);
    std::copy(saved.bytes.begin(), saved.bytes.end(), after_expected.begin() + 6 * 602);
    const std::vector<std::uint8_t> after = ScratchDirectory::read_file("road.dat");
    ASSERT_EQ(after.size(), before.size());
    // Stops at the first changed byte outside the record and names it; the comparison of the whole
    // file afterwards covers hole 7 itself.
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (i < 6 * 602 || i >= 7 * 602) {
            ASSERT_EQ(after[i], before[i]) << "byte " << i << " outside hole 7";
        }
    }
    EXPECT_EQ(after, after_expected);
    EXPECT_EQ(console_text(screenshot("road.png"), 24, 0, 8), "[ Hole 7");
}

} // namespace
} // namespace tarvell::editor_testing

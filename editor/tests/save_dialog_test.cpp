/*
 * Runs save_hole on a simulated machine fed with queued keys, then checks what it left behind: the
 * console text, the bytes of the course file and the course name held in edited. Most tests share
 * one fixture, which builds a hole with a tee and a cup; a test then prepares files, a course name
 * and keys, calls save() and compares. Whether the dialog asks for a name depends on that course
 * name and on its file existing. The last test builds its own machine with a graphics console and
 * looks at lit pixels instead of text.
 */
#include "editor/save_dialog.hpp"

#include "course/tests/course_fixture.hpp"
#include "editor/tests/save_dialog_texts.hpp"
#include "platform/testing/faulty_file_system.hpp"
#include "platform/files/host_file_system.hpp"
#include "platform/testing/joined_bytes.hpp"
#include "platform/keys/pc_keyboard.hpp"
#include "platform/testing/scratch_directory.hpp"
#include "platform/testing/test_host.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvell {
namespace {

using testing::Bytes;
using testing::joined;
using testing::record_of;
using testing::ScratchDirectory;

using namespace testing::save_dialog;

// A save dialog on a text console over real files, optionally through a
// file system that fails on purpose.
class SaveHole : public ::testing::Test {
protected:
    // Declaration order matters: files is built from host_files, and machine from host and files,
    // so each has to be constructed after what it uses and destroyed before it.
    ScratchDirectory scratch;
    HostFileSystem host_files;
    FaultyFileSystem files{host_files};
    TestHost host;
    Machine machine{host, files, ConsoleKind::TEXT};
    ConsoleInput console;
    EditedHole edited;

    SaveHole()
    {
        // The blank hole comes first and the cells are set on top of it. The tee and cup placed
        // here are the two that SavedHoleLoadsBackUnchanged finds again through has_tee and
        // has_cup.
        make_new_hole(edited.hole);
        edited.hole.par = 3;
        edited.hole.terrain[1][0] = TERRAIN_TEE;
        edited.hole.slope[29][9] = SLOPE_CUP;
    }

    // Runs the save; the status is 3 when it waited for a key that the test
    // did not give.
    int save(std::int16_t n)
    {
        // The lambda returns 0 even when the save failed, so status 0 means just that the dialog
        // came to its end. Success or failure has to be read from the output and the files.
        return run_program(machine, [&] {
            save_hole(machine, console, edited, n, PROMPT_ROW);
            return 0;
        });
    }

    // Encoded from edited.hole at the moment of the call, so it also follows changes a test makes
    // after the fixture is built.
    Bytes hole_bytes() const { return testing::record_bytes_of(edited.hole); }
};

TEST_F(SaveHole, IntoExistingFileChangesOnlyThatHole)
{
    const Bytes original = joined({record_of(3, 1, 0), record_of(4, 2, 1), record_of(5, 3, 2)});
    ScratchDirectory::write_file("C.DAT", original);
    set_course_file_name(edited, "C.DAT");
    // The course has a name and its file exists, so no name is asked for and this one key answers
    // "Hit any key".
    host.queue_text("q");

    EXPECT_EQ(save(2), 0);
    const Bytes after = ScratchDirectory::read_file("C.DAT");
    ASSERT_EQ(after.size(), original.size());
    // Records are 602 bytes long, so hole 2 starts at (2 - 1) * 602 = 602 and ends before 1204;
    // the bytes on both sides must be the old ones.
    EXPECT_EQ(Bytes(after.begin(), after.begin() + 602), Bytes(original.begin(), original.begin() + 602));
    EXPECT_EQ(Bytes(after.begin() + 602, after.begin() + 1204), hole_bytes());
    EXPECT_EQ(after[602], 0xFF);
    EXPECT_EQ(Bytes(after.begin() + 1204, after.end()), Bytes(original.begin() + 1204, original.end()));
    EXPECT_EQ(host.output, SAVED + BLANKS_27);
    EXPECT_EQ(host.keys_left(), 0u);
    EXPECT_EQ(machine.cursor_row(), PROMPT_ROW);
}

TEST_F(SaveHole, TypedNewNameCreatesFileWithOnlyThisRecordAtItsPlace)
{
    struct Case {
        std::int16_t n;
        std::size_t size;
    };
    // A new file reaches just to the end of the saved hole: hole 3 gives 3 * 602 = 1806 bytes, of
    // which the first 1204 are zero.
    for (const Case c : {Case{1, 602}, Case{3, 1806}}) {
        const std::string name = "NEW" + std::to_string(c.n) + ".DAT";
        // The previous pass stored its typed name here. Left in place, it would name an existing
        // file and the dialog would not ask again.
        edited.course_file_name[0] = '\0';
        host.output.clear();
        host.queue_text(name + "\r" + " ");

        EXPECT_EQ(save(c.n), 0);
        EXPECT_EQ(std::string(edited.course_file_name), name);
        const Bytes after = ScratchDirectory::read_file(name);
        ASSERT_EQ(after.size(), c.size);
        EXPECT_EQ(Bytes(after.begin(), after.end() - 602), Bytes(c.size - 602, 0));
        EXPECT_EQ(Bytes(after.end() - 602, after.end()), hole_bytes());
        EXPECT_EQ(host.output, BLANKS_21 + "filename:" + name + "\r\n" + SAVED + BLANKS_27);
        EXPECT_FALSE(machine.cursor_visible());
    }
}

TEST_F(SaveHole, NameOfMissingFileAsksForANewOne)
{
    set_course_file_name(edited, "GONE.DAT");
    host.queue_text("HERE.DAT\r ");
    EXPECT_EQ(save(1), 0);
    EXPECT_FALSE(ScratchDirectory::exists("GONE.DAT"));
    EXPECT_EQ(ScratchDirectory::read_file("HERE.DAT"), hole_bytes());
}

TEST_F(SaveHole, OverwriteQuestionWaitsForYesOrNo)
{
    const Bytes original = joined({record_of(3, 1, 0), record_of(4, 2, 1)});
    struct Case {
        const char* answers;
        bool written;
    };
    // Both letter cases count, and other keys are passed over: in "xqn" the n decides, in "1 y"
    // the y does.
    for (const Case c : {Case{"xqn", false}, Case{"N", false}, Case{"1 y", true}, Case{"Y", true}}) {
        // Written again on each pass, because a yes in an earlier case replaces the two records
        // with one.
        ScratchDirectory::write_file("OLD.DAT", original);
        edited.course_file_name[0] = '\0';
        host.output.clear();
        // The extra space answers "Hit any key", which comes after a save but not after a no. An
        // unused key would make keys_left() nonzero.
        host.queue_text(std::string("OLD.DAT\r") + c.answers + (c.written ? " " : ""));

        EXPECT_EQ(save(1), 0) << c.answers;
        EXPECT_EQ(host.keys_left(), 0u) << c.answers;
        const std::string asked = BLANKS_21 + "filename:OLD.DAT\r\nOLD.DAT Overwrite OK?(Y/N)";
        if (c.written) {
            // Yes creates the file anew: only this hole is in it.
            EXPECT_EQ(ScratchDirectory::read_file("OLD.DAT"), hole_bytes()) << c.answers;
            EXPECT_EQ(std::string(edited.course_file_name), "OLD.DAT");
            EXPECT_EQ(host.output, asked + SAVED + BLANKS_27) << c.answers;
        } else {
            EXPECT_EQ(ScratchDirectory::read_file("OLD.DAT"), original) << c.answers;
            EXPECT_EQ(edited.course_file_name[0], '\0') << c.answers;
            EXPECT_EQ(host.output, asked + BLANKS_22) << c.answers;
        }
    }
}

TEST_F(SaveHole, KeyWithoutCharacterDoesNotAnswerTheOverwriteQuestion)
{
    const Bytes original = joined({record_of(3, 1, 0), record_of(4, 2, 1)});
    ScratchDirectory::write_file("OLD.DAT", original);
    host.queue_text("OLD.DAT\r");
    // Both keys carry a zero low byte, meaning no character. A dialog that took the high byte for
    // a letter would read this one as yes and overwrite the file.
    host.queue_key(pc_named_key_code(NamedKey::F6, SHIFT_NUM_LOCK | SHIFT_LEFT)); // 5900h, 59h is "Y"
    host.queue_key(pc_named_key_code(NamedKey::F7, SHIFT_NUM_LOCK | SHIFT_ALT));  // 6E00h, 6Eh is "n"
    host.queue_text("n");

    EXPECT_EQ(save(1), 0);
    // Had F7 been taken as a no, the real "n" would still be queued and one key would be left.
    EXPECT_EQ(host.keys_left(), 0u);
    EXPECT_EQ(ScratchDirectory::read_file("OLD.DAT"), original);
    EXPECT_EQ(edited.course_file_name[0], '\0');
    EXPECT_EQ(host.output, BLANKS_21 + "filename:OLD.DAT\r\nOLD.DAT Overwrite OK?(Y/N)" + BLANKS_22);
}

TEST_F(SaveHole, TypedNameTooLongOrEmptyWritesNothingAndSaysSo)
{
    // 80 is the shortest length refused, as the next test shows 79 being accepted. The name is
    // still echoed in full, even at 200 characters.
    for (const std::string& typed : {std::string(80, 'L'), std::string(200, 'M'), std::string()}) {
        set_course_file_name(edited, "");
        host.output.clear();
        host.queue_text(typed + "\r ");
        EXPECT_EQ(save(1), 0) << typed.size();
        EXPECT_EQ(host.keys_left(), 0u);
        EXPECT_EQ(edited.course_file_name[0], '\0') << typed.size();
        EXPECT_TRUE(ScratchDirectory::list().empty()) << typed.size();
        EXPECT_EQ(host.output, BLANKS_21 + "filename:" + typed + "\r\n" + SAVE_FAILED + BLANKS_27) << typed.size();
        EXPECT_FALSE(machine.cursor_visible());
    }
}

TEST_F(SaveHole, TypedNameOfSeventyNineCharactersIsUsedWhole)
{
    // 75 letters and the four characters of ".DAT" make 79.
    const std::string name = std::string(75, 'N') + ".DAT";
    host.queue_text(name + "\r ");
    EXPECT_EQ(save(1), 0);
    EXPECT_EQ(std::string(edited.course_file_name), name);
    EXPECT_EQ(ScratchDirectory::read_file(name), hole_bytes());
}

TEST_F(SaveHole, FileThatCannotBeOpenedOrCreatedIsReportedAndItsNameNotTaken)
{
    // An existing file refused for read/write keeps its name and content.
    ScratchDirectory::write_file("C.DAT", record_of(4, 2, 1));
    set_course_file_name(edited, "C.DAT");
    files.fail_open_name = "C.DAT";
    host.queue_text(" ");
    EXPECT_EQ(save(1), 0);
    EXPECT_EQ(host.output, SAVE_FAILED + BLANKS_27);
    EXPECT_EQ(std::string(edited.course_file_name), "C.DAT");
    EXPECT_EQ(ScratchDirectory::read_file("C.DAT"), record_of(4, 2, 1));

    // A typed name that cannot be created: the course keeps the name it had
    // (here one whose file is gone), and nothing is left on disk.
    files.fail_open_name.clear();
    files.fail_open_for_writing = true;
    host.output.clear();
    // The missing file makes the dialog ask for a name, and the failed creation must then leave
    // this old name standing.
    set_course_file_name(edited, "GONE.DAT");
    host.queue_text("NEW.DAT\r ");
    EXPECT_EQ(save(1), 0);
    EXPECT_EQ(host.output, BLANKS_21 + "filename:NEW.DAT\r\n" + SAVE_FAILED + BLANKS_27);
    EXPECT_EQ(std::string(edited.course_file_name), "GONE.DAT");
    // C.DAT is left from the first half of the test; NEW.DAT must not appear, even empty.
    EXPECT_EQ(ScratchDirectory::list(), (std::vector<std::string>{"C.DAT"}));
}

TEST_F(SaveHole, AHoleBeyondTheEndOfAShrunkCourseIsRefused)
{
    // The course was cut to two holes while the editor held hole 10: hole 3
    // may still be added at the end, hole 10 would leave holes 3 to 9 as
    // zero bytes.
    const Bytes original = joined({record_of(3, 1, 1), record_of(4, 2, 2)});
    ScratchDirectory::write_file("C.DAT", original);
    set_course_file_name(edited, "C.DAT");
    host.queue_text(" ");
    EXPECT_EQ(save(10), 0);
    EXPECT_EQ(host.output, SAVE_FAILED + BLANKS_27);
    EXPECT_EQ(ScratchDirectory::read_file("C.DAT"), original);

    host.queue_text(" ");
    // Hole 3 starts at 2 * 602 = 1204, exactly the end of the file, so it is appended without a
    // gap. Hole 10 would have started at 5418.
    EXPECT_EQ(save(3), 0);
    EXPECT_EQ(ScratchDirectory::read_file("C.DAT"), joined({original, hole_bytes()}));
}

TEST_F(SaveHole, FailedWriteCloseOrSeekIsReportedNotAnnouncedAsSaved)
{
    struct Case {
        const char* what;
        long writes_before_failure;
        bool fail_close;
        bool fail_seek;
    };
    // Writes are counted per byte: with 601 let through, the 602nd and last byte of the record
    // fails. The cases with -1 plan no write failure.
    const Case cases[] = {
        {"first write", 0, false, false},
        {"last write", 601, false, false},
        {"close", -1, true, false},
        {"seek", -1, false, true},
    };
    for (const Case& c : cases) {
        // A failed write may have changed the file, so each case starts from a fresh one.
        ScratchDirectory::write_file("C.DAT", record_of(4, 2, 1));
        set_course_file_name(edited, "C.DAT");
        // All three settings are assigned on every pass, so a failure planned for one case does
        // not carry over into the next.
        files.writes_before_failure = c.writes_before_failure;
        files.fail_close = c.fail_close;
        files.fail_seek = c.fail_seek;
        host.output.clear();
        host.queue_text("k");
        EXPECT_EQ(save(1), 0) << c.what;
        EXPECT_EQ(host.output, SAVE_FAILED + BLANKS_27) << c.what;
        EXPECT_EQ(host.keys_left(), 0u) << c.what;
    }
    // The closing 27 blanks wipe the message, so it must be exactly that long.
    EXPECT_EQ(SAVE_FAILED.size(), 27u);
}

TEST_F(SaveHole, HoleNumberBelowOneTouchesNoFile)
{
    // Holes count from 1; number 0 would place the record at -602, before the start of the file.
    const Bytes original = record_of(4, 2, 1);
    ScratchDirectory::write_file("C.DAT", original);
    set_course_file_name(edited, "C.DAT");
    host.queue_text("k");
    EXPECT_EQ(save(0), 0);
    EXPECT_EQ(host.output, SAVE_FAILED + BLANKS_27);
    EXPECT_EQ(ScratchDirectory::read_file("C.DAT"), original);
}

TEST_F(SaveHole, SavedHoleLoadsBackUnchanged)
{
    edited.hole.par = 0x104; // only the low byte is kept
    // A value above 127 would come back negative if the byte were read as signed.
    edited.hole.terrain[13][7] = 250;
    set_course_file_name(edited, "");
    host.queue_text("R.DAT\r ");
    ASSERT_EQ(save(2), 0);

    EditedHole loaded;
    set_course_file_name(loaded, "R.DAT");
    EXPECT_EQ(load_hole(host_files, loaded, 2), 1);
    EXPECT_EQ(loaded.hole.par, 4);
    EXPECT_EQ(loaded.hole.terrain[13][7], 250);
    EXPECT_EQ(loaded.hole.terrain[1][0], TERRAIN_TEE);
    EXPECT_EQ(loaded.has_tee + loaded.has_cup, 2);
    // Hole 2 went into a new file, so the zero-filled record before it is counted as a hole too.
    EXPECT_EQ(count_holes(host_files, loaded), 2);
}

// Rows of console text that have any pixel lit.
std::vector<int> lit_text_rows(const FrameBuffer& video)
{
    std::vector<int> rows;
    for (int row = 0; row < TEXT_ROWS; ++row) {
        bool lit = false;
        // A text row is 8 pixels high, so row 23 covers y 184 to 191. Both loops stop at the first
        // lit pixel.
        for (int y = 8 * row; y < 8 * row + 8 && !lit; ++y)
            for (int x = 0; x < SCREEN_WIDTH_PX && !lit; ++x)
                lit = video_pixel(video, x, y);
        if (lit)
            rows.push_back(row);
    }
    return rows;
}

TEST(SaveHoleOnGraphicsScreen, DialogDrawsOnlyOnThePromptRowAndClearsIt)
{
    ScratchDirectory scratch;
    HostFileSystem files;
    TestHost host;
    Machine machine(host, files, ConsoleKind::GRAPHICS);
    ConsoleInput console;
    EditedHole edited;
    make_new_hole(edited.hole);
    // An empty file is enough to bring up the overwrite question, so the dialog is seen at that
    // stage as well.
    ScratchDirectory::write_file("OLD.DAT", {});
    host.queue_text("OLD.DAT\ry ");
    std::vector<std::vector<int>> seen;
    // Takes a picture of the lit rows at each wait for a key, while the dialog's text is still on
    // the screen.
    host.on_key_wait = [&](Machine& m) { seen.push_back(lit_text_rows(m.video())); };

    EXPECT_EQ(run_program(machine,
                          [&] {
                              save_hole(machine, console, edited, 1, PROMPT_ROW);
                              return 0;
                          }),
              0);
    // Without a recorded wait the loop below would pass without checking anything.
    ASSERT_FALSE(seen.empty());
    for (const std::vector<int>& rows : seen)
        EXPECT_EQ(rows, std::vector<int>{PROMPT_ROW});
    EXPECT_TRUE(lit_text_rows(machine.video()).empty());
    EXPECT_EQ(ScratchDirectory::read_file("OLD.DAT").size(), 602u);
}

} // namespace
} // namespace tarvell

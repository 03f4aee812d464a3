// The save's checks of the file under the course's name: a file replaced
// or removed under the running editor is said so and never reported as
// saved, a flush that failed after a whole write in place is reported as
// not confirmed, and a refused overwrite leaves the course without a name.

#include "editor/save_dialog.hpp"

#include "course/tests/course_fixture.hpp"
#include "editor/tests/save_dialog_texts.hpp"
#include "editor/tests/editor_session.hpp"
#include "platform/files/file_calls.hpp"
#include "platform/files/host_file_system.hpp"
#include "platform/testing/faulty_file_system.hpp"
#include "platform/testing/joined_bytes.hpp"
#include "platform/testing/scratch_directory.hpp"
#include "platform/testing/scripted_file_calls.hpp"
#include "platform/testing/test_host.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace tarvell {
namespace {

using testing::Bytes;
using testing::joined;
using testing::record_of;
using testing::ScratchDirectory;

using namespace testing::save_dialog;
const std::string BLANKS_29(29, ' ');

const Bytes COURSE = joined({record_of(3, 1, 0), record_of(4, 2, 1), record_of(5, 3, 2)});
const Bytes OTHER = joined({record_of(4, 8, 3), record_of(4, 9, 4)});

TEST(SaveMessages, EndLeftOfThePanelsKeyHelp)
{
    // The prompt row runs through the help's first line: a message or its
    // blanks reaching that far would wipe the help, which is not drawn again.
    for (const char* message : {SAVED_MESSAGE, SAVE_FAILED_MESSAGE, NOT_CONFIRMED_MESSAGE, FILE_REPLACED_MESSAGE,
                                FILE_REMOVED_MESSAGE, PART_HOLE_CUT_MESSAGE}) {
        const auto right_px = static_cast<int>(8 * std::string(message).size());
        EXPECT_LE(right_px, TERRAIN_HELP_X) << message;
        EXPECT_LE(right_px, SLOPE_HELP_X) << message;
        EXPECT_GE(std::string(message).size(), 27u) << message << ": padded as the old ones";
    }
}

// The save dialog on a text console over the real files of a scratch
// folder, with C.DAT loaded as the editor loads its course.
class SaveCheck : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    HostFileSystem host_files;
    FaultyFileSystem files{host_files};
    TestHost host;
    Machine machine{host, files, ConsoleKind::TEXT};
    ConsoleInput console;
    EditedHole edited = testing::marked_hole("C.DAT");

    SaveCheck()
    {
        ScratchDirectory::write_file("C.DAT", COURSE);
        const HoleMap hole = edited.hole;
        EXPECT_EQ(count_holes(files, edited), 3);
        edited.hole = hole;
    }

    int save(std::int16_t n, const std::string& keys)
    {
        host.queue_text(keys);
        return run_program(machine, [&] {
            save_hole(machine, console, edited, n, PROMPT_ROW);
            return 0;
        });
    }

    Bytes hole_bytes() const { return testing::record_bytes_of(edited.hole); }
};

// Another file renamed over the course's name, as Connect writes one.
void replace_course()
{
    ScratchDirectory::write_file("joined.tmp", OTHER);
    ASSERT_EQ(std::rename("C.DAT", "C.BAK"), 0);
    ASSERT_EQ(std::rename("joined.tmp", "C.DAT"), 0);
}

const std::string REPLACED_NOTICE = FILE_REPLACED_MESSAGE + BLANKS_27 + BLANKS_21 + "filename:";

TEST_F(SaveCheck, ReplacedFileIsSaidSoAndOverwrittenOnlyWhenTheUserSays)
{
    replace_course();
    EXPECT_EQ(save(2, " C.DAT\rN"), 0);
    EXPECT_EQ(host.output, REPLACED_NOTICE + "C.DAT\r\nC.DAT Overwrite OK?(Y/N)" + BLANKS_22);
    EXPECT_EQ(ScratchDirectory::read_file("C.DAT"), OTHER);
    EXPECT_EQ(ScratchDirectory::read_file("C.BAK"), COURSE);
    EXPECT_STREQ(edited.course_file_name, "");
    EXPECT_EQ(host.keys_left(), 0u);
}

TEST_F(SaveCheck, ReplacedFileIsSaidSoAndTheHoleGoesUnderTheNameGiven)
{
    replace_course();
    EXPECT_EQ(save(2, " MINE.DAT\r "), 0);
    EXPECT_EQ(host.output, REPLACED_NOTICE + "MINE.DAT\r\n" + SAVED_MESSAGE + BLANKS_27);
    EXPECT_EQ(ScratchDirectory::read_file("MINE.DAT"), joined({Bytes(602, 0), hole_bytes()}));
    EXPECT_EQ(ScratchDirectory::read_file("C.DAT"), OTHER);
    EXPECT_EQ(ScratchDirectory::read_file("C.BAK"), COURSE);
    EXPECT_STREQ(edited.course_file_name, "MINE.DAT");

    // The course is that file now: the next save goes into it in place.
    host.output.clear();
    EXPECT_EQ(save(1, " "), 0);
    EXPECT_EQ(host.output, SAVED_MESSAGE + BLANKS_27);
    EXPECT_EQ(ScratchDirectory::read_file("MINE.DAT"), joined({hole_bytes(), hole_bytes()}));
    EXPECT_EQ(host.keys_left(), 0u);
}

TEST_F(SaveCheck, FileRemovedUnderTheCourseIsSaidSoAndTheNameAskedFor)
{
    ASSERT_EQ(std::rename("C.DAT", "C.BAK"), 0);
    EXPECT_EQ(save(1, " C.DAT\r "), 0);
    EXPECT_EQ(host.output,
              FILE_REMOVED_MESSAGE + BLANKS_27 + BLANKS_21 + "filename:C.DAT\r\n" + SAVED_MESSAGE + BLANKS_27);
    EXPECT_EQ(ScratchDirectory::read_file("C.DAT"), hole_bytes());
    EXPECT_EQ(ScratchDirectory::read_file("C.BAK"), COURSE);
    EXPECT_EQ(host.keys_left(), 0u);
}

// An Add to C.DAT killed after part of a hole reached the file: a child
// that writes 300 bytes of it and ends without closing.
void add_killed_after_300_bytes()
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        HostFileSystem files{host_file_calls(), 100}; // the bytes go out 100 at a time
        const FileHandle file = files.open("C.DAT", OpenMode::APPEND);
        const Bytes part(300, 0x5A);
        ::_exit(file != NO_FILE && files.write_block(file, part.data(), 300) ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(ScratchDirectory::read_file("C.DAT").size(), COURSE.size() + 300);
}

TEST_F(SaveCheck, PartHoleAKilledAddLeftIsCutBeforeTheSaveAndSaidSo)
{
    add_killed_after_300_bytes();
    EXPECT_EQ(save(4, "  "), 0);
    EXPECT_EQ(host.output, PART_HOLE_CUT_MESSAGE + BLANKS_29 + SAVED_MESSAGE + BLANKS_27);
    EXPECT_EQ(ScratchDirectory::read_file("C.DAT"), joined({COURSE, hole_bytes()}));
    EXPECT_EQ(host.keys_left(), 0u);
}

TEST_F(SaveCheck, FileThatCannotBeOpenedIsNoRemovedFile)
{
    files.fail_open_name = "C.DAT";
    EXPECT_EQ(save(1, " "), 0);
    EXPECT_EQ(host.output, SAVE_FAILED_MESSAGE + BLANKS_27);
    EXPECT_EQ(ScratchDirectory::read_file("C.DAT"), COURSE);
}

TEST(SaveFlush, FailedFlushAfterTheWholeHoleIsWrittenInPlaceIsNotConfirmed)
{
    ScratchDirectory scratch;
    ScratchDirectory::write_file("C.DAT", COURSE);
    testing::ScriptedFileCalls calls;
    calls.failing = true;
    calls.fail_call = testing::FileCall::FSYNC;
    calls.fail_errno = EIO;
    HostFileSystem files{calls};
    TestHost host;
    Machine machine{host, files, ConsoleKind::TEXT};
    ConsoleInput console;
    EditedHole edited = testing::marked_hole("C.DAT");
    host.queue_text("k");
    EXPECT_EQ(run_program(machine,
                          [&] {
                              save_hole(machine, console, edited, 2, PROMPT_ROW);
                              return 0;
                          }),
              0);
    EXPECT_EQ(host.output, NOT_CONFIRMED_MESSAGE + BLANKS_29);
    Bytes expected = COURSE;
    const Bytes hole = testing::record_bytes_of(edited.hole);
    std::copy(hole.begin(), hole.end(), expected.begin() + 602);
    EXPECT_EQ(ScratchDirectory::read_file("C.DAT"), expected) << "the hole stays in the file";
    EXPECT_STREQ(edited.course_file_name, "C.DAT");
}

// --- the whole editor, on real files ---

using editor_testing::complete_hole;
using editor_testing::console_text;
using editor_testing::course_bytes;
using editor_testing::EditorSession;
using editor_testing::plain_hole;
using editor_testing::shows_panel_text;

// Lays a tee at (1, 1), a green centred on (5, 5) and the cup there, from
// the cursor's start at (0, 0); ends in the slope view.
void make_complete(EditorSession& session)
{
    session.move(1, 1);
    session.type("a");
    session.move(4, 4);
    session.type("g ");
    session.type("e");
}

TEST(SaveUnderTheRunningEditor, CourseRenamedAwayAndReplacedGoesToTheNameTheUserGives)
{
    // As Connect writes a course: the new file renamed over the name while
    // the editor has the old one loaded.
    EditorSession session;
    const std::vector<std::uint8_t> course = course_bytes({plain_hole(3), plain_hole(5)});
    const std::vector<std::uint8_t> joined_course = course_bytes({plain_hole(4), plain_hole(4), plain_hole(4)});
    ScratchDirectory::write_file("c.dat", course);
    make_complete(session);
    session.press(NamedKey::ENTER);
    const std::size_t keys_from_enter = 1 + 1 + std::string("mine.dat").size() + 1 + 1;
    std::vector<std::string> prompts;
    bool replaced = false;
    FrameBuffer before_save;
    session.host.on_key_wait = [&](Machine& machine) {
        if (session.host.keys_left() == keys_from_enter && !replaced) {
            before_save = machine.video();
            ScratchDirectory::write_file("joined.tmp", joined_course);
            ASSERT_EQ(std::rename("c.dat", "c.bak"), 0);
            ASSERT_EQ(std::rename("joined.tmp", "c.dat"), 0);
            replaced = true;
        }
        prompts.push_back(console_text(machine.video(), PROMPT_ROW, 0, 30));
    };
    session.type(" "); // the notice's key
    session.type("mine.dat");
    session.press(NamedKey::ENTER);
    session.type(" "); // "Saved."'s key
    session.run({"c.dat"});

    ASSERT_TRUE(replaced);
    EXPECT_EQ(ScratchDirectory::read_file("c.dat"), joined_course) << "the replacing file is untouched";
    EXPECT_EQ(ScratchDirectory::read_file("c.bak"), course) << "and so is the course's old file";
    EXPECT_EQ(ScratchDirectory::read_file("mine.dat"), course_bytes({complete_hole(3)}));
    EXPECT_STREQ(session.state.edited.course_file_name, "mine.dat");
    EXPECT_TRUE(shows_panel_text(session.machine.video(), "mine.dat    ", 496, 190));
    EXPECT_EQ(session.host.document_name, "mine.dat");
    // The notice first, then the name asked for, and "Saved." only at the end.
    std::vector<std::string> shown;
    for (const std::string& row : prompts)
        if (shown.empty() || shown.back() != row)
            shown.push_back(row);
    const std::string saved_row = SAVED_MESSAGE + std::string(3, ' ');
    const auto notice = std::find(shown.begin(), shown.end(), FILE_REPLACED_MESSAGE + std::string(3, ' '));
    const auto saved = std::find(shown.begin(), shown.end(), saved_row);
    EXPECT_TRUE(notice < saved && saved == shown.end() - 2) << ::testing::PrintToString(shown);
    // The panel's key help, which the prompt row runs through, is as it was.
    const FrameBuffer after = session.screen_without_mark();
    for (int y = HELP_FIRST_LINE_Y; y < SCREEN_HEIGHT_PX; ++y)
        for (int x = SLOPE_HELP_X; x < FILE_NAME_X; ++x)
            ASSERT_EQ(video_pixel(after, x, y), video_pixel(before_save, x, y)) << x << ", " << y;
    EXPECT_EQ(session.host.keys_left(), 0u);
}

TEST(SaveUnderTheRunningEditor, RefusedOverwriteLeavesNoNameInTheNameAreaNorTheTitle)
{
    // Started on a name not on disk; the save asks for a name, an existing
    // file is typed and the overwrite refused: the course has no name, as
    // after the old editor's refusal, neither the one it had nor the
    // refused one.
    EditorSession session;
    const std::vector<std::uint8_t> other = course_bytes({plain_hole(3), plain_hole(5)});
    ScratchDirectory::write_file("other.dat", other);
    make_complete(session);
    session.press(NamedKey::ENTER);
    session.type("other.dat");
    session.press(NamedKey::ENTER);
    session.type("N");
    session.run({"start.dat"});
    EXPECT_EQ(ScratchDirectory::read_file("other.dat"), other);
    EXPECT_FALSE(ScratchDirectory::exists("start.dat"));
    EXPECT_STREQ(session.state.edited.course_file_name, "");
    EXPECT_TRUE(shows_panel_text(session.machine.video(), "            ", 496, 190));
    EXPECT_EQ(session.host.document_name, "");
}

} // namespace
} // namespace tarvell

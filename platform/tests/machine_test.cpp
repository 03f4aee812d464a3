/*
 * Drives Machine and the console functions over it with a TestHost that supplies queued keys, a
 * clock the tests can move, and captured output and errors. Keys arrive in two ways: queue_key and
 * queue_text leave them with the host, to be handed over when the program waits, while put_key
 * places them in the machine's buffer at once. That difference matters to calls that look without
 * waiting. The tests cover line input, ending the program, single keys, ticks, the cursor and text
 * output.
 */
#include "screenlib/console.hpp"
#include "platform/files/host_file_system.hpp"
#include "platform/machine/machine.hpp"
#include "platform/keys/pc_keyboard.hpp"
#include "platform/testing/test_host.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace tarvell {
namespace {

// The machine is given the host and the file system when it is built, so both must be declared
// before it.
class MachineTest : public ::testing::Test {
protected:
    TestHost host;
    HostFileSystem files;
    Machine machine{host, files, ConsoleKind::TEXT};
    ConsoleInput console;
};

TEST_F(MachineTest, ReadLineEchoesErasesAndEndsAtEnter)
{
    host.queue_text("abx\bc\r");
    char line[80];
    EXPECT_EQ(machine.read_line(line, sizeof line), 1);
    EXPECT_STREQ(line, "abc");
    // Backspace is echoed as back, space, back, which blanks the character on screen. Enter is
    // echoed as CR LF.
    EXPECT_EQ(host.output, "abx\b \bc\r\n");
}

TEST_F(MachineTest, ReadLineReportsALineLongerThanItsBuffer)
{
    host.queue_text("abcdef\r");
    // Four bytes hold three characters and the closing zero, so "abcdef" is cut to "abc" and
    // reported with 0.
    char line[4];
    EXPECT_EQ(machine.read_line(line, sizeof line), 0);
    EXPECT_STREQ(line, "abc");

    // The rest of the long line, "def", was consumed with it and must not turn up here.
    host.queue_text("abc\r");
    EXPECT_EQ(machine.read_line(line, sizeof line), 1);
    EXPECT_STREQ(line, "abc");
}

TEST_F(MachineTest, ReadLineJudgesTheLineAsItStandsAtEnter)
{
    // Typed past the limit, then erased back within it: the line fits, and
    // Backspace took the characters typed last, not the stored ones.
    struct Case {
        const char* typed;
        std::int16_t fits;
        const char* line;
    };
    // In the second row six characters less four leave "ab", and x makes "abx", which fits. In the
    // last, six less three plus g make "abcg", one too many, so 0 is returned with "abc" stored.
    const Case cases[] = {
        {"abcdef\b\b\b\r", 1, "abc"},
        {"abcdef\b\b\b\bx\r", 1, "abx"},
        {"abcdef\b\b\r", 0, "abc"},
        {"abcdef\b\b\bg\r", 0, "abc"},
    };
    // The host's output grows over all cases. The check after the loop takes the first case's 17
    // characters: 6 typed, 3 * 3 for the erasures and 2 for Enter.
    for (const Case& c : cases) {
        host.queue_text(c.typed);
        char line[4];
        EXPECT_EQ(machine.read_line(line, sizeof line), c.fits) << c.typed;
        EXPECT_STREQ(line, c.line) << c.typed;
    }
    // A text console showed every character and erased each one.
    EXPECT_EQ(host.output.substr(0, 17), "abcdef\b \b\b \b\b \b\r\n");
}

TEST(MachineGraphicsConsole, ReadLineEchoNeverWrapsOntoTheNextRow)
{
    TestHost host;
    HostFileSystem files;
    Machine machine{host, files, ConsoleKind::GRAPHICS};
    // Column 74 is near the right end of the row, so an echo of all eight letters would run past
    // it. The line itself still has to collect them.
    set_cursor(machine, 74, 23);
    host.queue_text("abcdefgh\b\bxy\r");
    char line[80];
    EXPECT_EQ(machine.read_line(line, sizeof line), 1);
    EXPECT_STREQ(line, "abcdefxy");
    // Enter's CR LF moved the cursor one row down from the prompt row and
    // nothing scrolled: the answer's first character is still on row 23.
    EXPECT_EQ(machine.cursor_row(), 24);
    // Pixel x = 592, y = 186: the third pixel line of the character cell at column 74, row 23.
    EXPECT_NE(machine.video().bytes[video_offset(8 * 74, 8 * 23 + 2)], 0);
}

TEST_F(MachineTest, ReadLineIgnoresKeysWithoutACharacterAndEndsOnLineFeed)
{
    // Uses its own host, with echo turned off before the machine is built on it.
    TestHost quiet_host;
    quiet_host.settings.echo_line_input = false;
    Machine quiet{quiet_host, files, ConsoleKind::TEXT};
    EXPECT_FALSE(quiet.echo_line_input());
    // Both codes have a zero low byte, so they add nothing to the line and don't end it.
    quiet_host.queue_key(0x4800);
    quiet_host.queue_key(0x0000);
    quiet_host.queue_text("7\n");
    char line[80];
    EXPECT_EQ(quiet.read_line(line, sizeof line), 1);
    EXPECT_STREQ(line, "7");
    EXPECT_EQ(quiet_host.output, "");
}

TEST_F(MachineTest, ProgramEndsWithStatusThreeWhenTheKeysAreUsedUp)
{
    host.queue_text("1");
    // One key is queued and two are waited for. The second wait ends the program, so run_program
    // returns the host's status and not the body's 0.
    const int status = run_program(machine, [&] {
        wait_console_key(machine, console);
        wait_console_key(machine, console);
        return 0;
    });
    EXPECT_EQ(status, TestHost::KEYS_USED_UP_STATUS);
    EXPECT_EQ(host.ended_status, TestHost::KEYS_USED_UP_STATUS);
    EXPECT_NE(host.errors.find("no keys left"), std::string::npos);
}

TEST_F(MachineTest, HaltMessageGoesToStandardError)
{
    // The return type is spelled out because the body has no return statement; without it the
    // lambda would return void, not a status.
    const int status = run_program(machine, [&]() -> int { machine.halt(7, "stopped"); });
    EXPECT_EQ(status, 7);
    EXPECT_EQ(host.errors, "stopped\n");
}

TEST_F(MachineTest, DirectConsoleInputGivesZeroThenTheScanCode)
{
    host.queue_key(0x4D00); // right arrow
    host.queue_key(0x1E61);
    EXPECT_EQ(console_key(machine, console), 0); // nothing typed yet: looking never waits
    // The waiting form passes over the 0 that announces a key without a character and returns the
    // scan code itself.
    EXPECT_EQ(wait_console_key(machine, console), 0x4D);
    EXPECT_EQ(wait_console_key(machine, console), 'a');
}

TEST_F(MachineTest, ConsoleKeySplitsAKeyWithoutACharacter)
{
    machine.put_key({0x4800, 0});
    // This first 0 announces a key without a character, the next call gives its scan code, and the
    // last 0 means no key. The value alone doesn't tell the two zeros apart.
    EXPECT_EQ(console_key(machine, console), 0);
    EXPECT_EQ(console_key(machine, console), 0x48);
    EXPECT_EQ(console_key(machine, console), 0);
}

TEST_F(MachineTest, KeyReadyPeeksAndReadKeyRemoves)
{
    machine.put_key({0x1C0D, 0});
    EXPECT_EQ(key_ready(machine), 0x1C0D);
    EXPECT_EQ(key_ready(machine), 0x1C0D);
    EXPECT_EQ(read_key(machine), 0x1C0D);
    EXPECT_EQ(key_ready(machine), 0);
}

TEST_F(MachineTest, KeyWaitingTellsCtrlBreakFromNoKey)
{
    machine.put_key({0x0000, 0});
    // Here 0 is the code of the waiting key, the same answer as for an empty buffer; key_waiting
    // settles which it is.
    EXPECT_EQ(key_ready(machine), 0);
    EXPECT_EQ(key_waiting(machine), 1);
    EXPECT_EQ(read_key(machine), 0x0000);
}

TEST_F(MachineTest, ReadKeyRecordsTheShiftStateOfItsKey)
{
    host.queue_key(0x4D00, SHIFT_LEFT | SHIFT_NUM_LOCK);
    host.queue_key(0x4D00, SHIFT_NUM_LOCK);
    read_key(machine);
    // The mask keeps the two Shift bits and drops Num Lock. Both keys were queued beforehand, so
    // the state must travel with each key.
    EXPECT_EQ(shift_state(machine) & 3, SHIFT_LEFT);
    read_key(machine);
    EXPECT_EQ(shift_state(machine) & 3, 0);
}

TEST_F(MachineTest, TicksAdvanceAboutEighteenTimesASecond)
{
    const std::uint16_t start = machine.ticks();
    host.clock_us += 10'000'000;
    // The cast back to 16 bits keeps the difference right if the counter wraps between the
    // readings. Ten seconds at about 18.2 ticks make 182.
    const int ticks = static_cast<std::uint16_t>(machine.ticks() - start);
    EXPECT_GE(ticks, 181);
    EXPECT_LE(ticks, 183);
}

TEST_F(MachineTest, WaitTicksCountsChanges)
{
    const std::uint64_t before = host.clock_us;
    wait_ticks(machine, 3);
    const std::uint64_t waited_ms = (host.clock_us - before) / 1000;
    // The first change may come almost at once, so three changes span between two and three ticks
    // of about 55 ms.
    EXPECT_GE(waited_ms, 2 * 54u);
    EXPECT_LE(waited_ms, 3 * 56u);
}

TEST_F(MachineTest, WaitTicksOrKeyDropsOtherKeysAndStopsAtSpaceOrReturn)
{
    machine.put_key({pc_character_key_code('a'), 0});
    // The "a" is taken out and dropped, and the wait runs on to its end.
    const std::uint16_t result = wait_ticks_or_key(machine, console, 5);
    EXPECT_NE(result, 0x20);
    EXPECT_TRUE(machine.keyboard().empty());

    machine.put_key({0x3920, 0});
    EXPECT_EQ(wait_ticks_or_key(machine, console, 5), 0x20);

    // With n = 1 the console is never looked at.
    machine.put_key({0x1C0D, 0});
    // The waiting Return is neither reported nor removed.
    EXPECT_NE(wait_ticks_or_key(machine, console, 1), 0x0D);
    EXPECT_FALSE(machine.keyboard().empty());
}

TEST_F(MachineTest, CursorServices)
{
    // Only the low byte of the column counts: 0x103 becomes 3.
    set_cursor(machine, 0x100 + 3, 24);
    EXPECT_EQ(machine.cursor_column(), 3);
    EXPECT_EQ(machine.cursor_row(), 24);
    cursor_off(machine);
    EXPECT_FALSE(machine.cursor_visible());
    cursor_on(machine);
    EXPECT_TRUE(machine.cursor_visible());
    EXPECT_EQ(last_text_row(machine), 24);
}

TEST_F(MachineTest, TextGoesOutInOrderAndEmptyTextWritesNothing)
{
    write_text(machine, "");
    machine.write_output("");
    // Empty text must not mark the output as unread, since there is nothing for the user to see.
    EXPECT_FALSE(host.text_unread);
    // On a text console the position adds nothing to the output; only the text goes out.
    write_text_at(machine, 0, 23, "filename:");
    machine.print("%d/", 7);
    EXPECT_EQ(host.output, "filename:7/");
    EXPECT_TRUE(host.text_unread);
}

TEST_F(MachineTest, HostHearsWhenTextIsWrittenAndWhenAKeyFollows)
{
    host.queue_text("ab");
    machine.print("one");
    machine.print("two");
    EXPECT_TRUE(host.text_unread);
    read_key(machine);
    EXPECT_FALSE(host.text_unread);
    read_key(machine);
    // The second print and the second read find the state already set and report nothing: one
    // change to unread, one back.
    EXPECT_EQ(host.text_unread_changes, 2) << "told once each way";
}

TEST_F(MachineTest, PrintWidensLineEndsWhenAsked)
{
    machine.print("%s\n", "as written");
    // Each of the three line feeds in the format gains a CR, also where two stand together.
    machine.print(LineEnd::CR_LF, "\n%s\n\nend", "widened");
    EXPECT_EQ(host.output, "as written\n\r\nwidened\r\n\r\nend");
}

} // namespace
} // namespace tarvell

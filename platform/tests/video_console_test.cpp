/*
 * Drives a graphics-console Machine through its character output and checks the pixels, the cursor
 * and the text layer that result. The fixture tests place the cursor, write, and compare whole 8
 * by 8 cells with CONSOLE_FONT. A separate test runs two machines side by side to show that
 * writing a string at once equals writing its characters singly. The last test checks the font
 * table on which the cell comparisons rest.
 */
#include "platform/machine/video_console.hpp"

#include "platform/machine/console_font.hpp"
#include "platform/files/host_file_system.hpp"
#include "platform/machine/machine.hpp"
#include "platform/testing/test_host.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

namespace tarvell {
namespace {

using Cell = std::array<std::uint8_t, 8>;

// A graphics-console machine on the in-memory host.
class VideoConsoleTest : public ::testing::Test {
protected:
    // The eight bytes of console cell (column, row) on the screen.
    Cell cell(int column, int row) const
    {
        // Each of the eight lines is looked up through video_offset, since consecutive pixel lines
        // need not be adjacent in video memory. Cell (3, 2) starts at pixel (24, 16).
        Cell bytes{};
        for (int j = 0; j < 8; ++j)
            bytes[static_cast<std::size_t>(j)] =
                machine.video().bytes[static_cast<std::size_t>(video_offset(8 * column, 8 * row + j))];
        return bytes;
    }

    void place_cursor(int column, int row)
    {
        machine.set_cursor(static_cast<std::int16_t>(column), static_cast<std::int16_t>(row));
    }

    // Machine's constructor takes the host and the files, so both must be declared before it:
    // members are built in this order and destroyed in reverse.
    TestHost host;
    HostFileSystem files;
    Machine machine{host, files, ConsoleKind::GRAPHICS};
};

TEST_F(VideoConsoleTest, ACharacterLandsInItsCellAndMovesTheCursor)
{
    // With every pixel lit beforehand, a write that spills into a neighbouring cell shows up as a
    // byte other than FF.
    machine.video().bytes.fill(0xFF);
    place_cursor(3, 2);
    machine.write_char('A');
    EXPECT_EQ(cell(3, 2), CONSOLE_FONT['A']);
    EXPECT_EQ(cell(2, 2), Cell({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(cell(4, 2), Cell({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(machine.cursor_column(), 4);
    EXPECT_EQ(machine.cursor_row(), 2);
    // The cell is opaque: a blank erases it.
    place_cursor(3, 2);
    machine.write_char(' ');
    EXPECT_EQ(cell(3, 2), Cell{});
    // Characters drawn on the graphics console must not reach the host's text output as well.
    EXPECT_TRUE(host.output.empty());
}

TEST_F(VideoConsoleTest, ALineWrapsAfterTheLastColumn)
{
    place_cursor(79, 5);
    machine.write_output("xy");
    EXPECT_EQ(cell(79, 5), CONSOLE_FONT['x']);
    EXPECT_EQ(cell(0, 6), CONSOLE_FONT['y']);
    EXPECT_EQ(machine.cursor_column(), 1);
    EXPECT_EQ(machine.cursor_row(), 6);
}

TEST_F(VideoConsoleTest, ALineFeedOnTheLastRowScrollsUpOneTextRow)
{
    place_cursor(0, 0);
    machine.write_output("top\r\nsecond");
    // The z lands in column 7 and leaves the cursor at 8. The line feed then has no row below 24
    // to go to, so the screen moves up: z to row 23, and "second" from row 1 to row 0.
    place_cursor(7, 24);
    machine.write_char('z');
    machine.write_char('\n');
    EXPECT_EQ(machine.cursor_row(), 24);
    EXPECT_EQ(machine.cursor_column(), 8); // a line feed alone keeps the column
    EXPECT_EQ(cell(0, 0), CONSOLE_FONT['s']);
    EXPECT_EQ(cell(5, 0), CONSOLE_FONT['d']);
    EXPECT_EQ(cell(7, 23), CONSOLE_FONT['z']);
    for (int column = 0; column < TEXT_COLUMNS; ++column)
        EXPECT_EQ(cell(column, 24), Cell{}) << column;

    // Wrapping past the last cell of the screen scrolls as well.
    place_cursor(79, 24);
    // Filling column 79 of row 24 scrolls at once, without waiting for another character: q is
    // already on row 23, and z has gone from 23 to 22.
    machine.write_char('q');
    EXPECT_EQ(cell(79, 23), CONSOLE_FONT['q']);
    EXPECT_EQ(cell(7, 22), CONSOLE_FONT['z']);
    EXPECT_EQ(machine.cursor_column(), 0);
    EXPECT_EQ(machine.cursor_row(), 24);
}

TEST_F(VideoConsoleTest, CarriageReturnBackspaceAndBellOnlyMoveTheCursor)
{
    struct Case {
        int column;
        std::uint8_t character;
        int column_after;
        int row_after;
    };
    // Backspace in column 0 stays there instead of going back to the row above. Row 10 leaves room
    // below, so the line feed moves to row 11 without scrolling, and the pixels can be expected to
    // stay as they were.
    const Case cases[] = {
        {5, '\b', 4, 10}, {0, '\b', 0, 10}, {42, '\r', 0, 10}, {9, 0x07, 9, 10}, {9, '\n', 9, 11},
    };
    for (const Case& c : cases) {
        machine.video().bytes.fill(0x5A);
        place_cursor(c.column, 10);
        machine.write_char(c.character);
        EXPECT_EQ(machine.cursor_column(), c.column_after) << int(c.character);
        EXPECT_EQ(machine.cursor_row(), c.row_after) << int(c.character);
        for (const std::uint8_t byte : machine.video().bytes)
            ASSERT_EQ(byte, 0x5A) << int(c.character);
    }
    // Backspace does not erase; the next character overwrites.
    place_cursor(0, 3);
    // The backspace returns the cursor from column 2 to column 1, where c replaces b.
    machine.write_output("ab\bc");
    EXPECT_EQ(cell(0, 3), CONSOLE_FONT['a']);
    EXPECT_EQ(cell(1, 3), CONSOLE_FONT['c']);
}

// A text written at once leaves the screen and its words exactly as the
// same characters written one by one: the console draws a row's stretch in
// one go only where that cannot differ.
TEST(VideoConsoleText, WrittenAtOnceIsWrittenOneByOne)
{
    // A negative column means that the cursor stays where the before step left it.
    struct Case {
        const char* name;
        std::function<void(Machine&)> before; // what is on the screen first
        int column;
        int row;
        std::string text;
    };
    const auto print = [](const char* text) { return [text](Machine& machine) { machine.write_output(text); }; };
    // The rows aim at places where drawing a stretch in one go could differ from single writes:
    // older text, neighbouring text, row ends, scrolling and control characters. In "across the
    // row's end", "wrap" fills columns 76 to 79 and "ping text" continues on row 8.
    const Case cases[] = {
        {"a fresh row", [](Machine&) {}, 0, 4, "COURSE1.DAT is created."},
        {"blanks first", [](Machine&) {}, 2, 4, "   a b  "},
        {"only blanks", [](Machine&) {}, 0, 4, "    "},
        {"after text on the row", print("ab"), 2, 0, "cd"},
        {"after text whose pixels changed",
         [](Machine& machine) {
             machine.write_output("ab");
             // Inverting one byte of the first cell means its pixels no longer show the a that was
             // written there, though the console itself wrote nothing new.
             machine.video().bytes[static_cast<std::size_t>(video_offset(0, 3))] ^= 0xFF;
         },
         2, 0, "cd"},
        {"over older text", print("ABCDEFGH"), 2, 0, "xy z"},
        {"over older text, the same characters", print("ABCDEFGH"), 2, 0, "CD"},
        {"under text on the row above and below", print("first\r\n\r\nthird"), 0, 1, "second"},
        {"across the row's end", [](Machine&) {}, 76, 7, "wrapping text"},
        {"lines that scroll",
         [](Machine& machine) {
             // Thirty lines are more than the 25 rows, so the text under test starts on a screen
             // that has already scrolled.
             for (int i = 0; i < 30; ++i)
                 machine.print(LineEnd::CR_LF, "\nline %d is here.", i);
         },
         -1, -1, "\r\nlast one\r\nand the end of the screen......................................................"},
        {"controls among the text", [](Machine&) {}, 0, 24, "a\bb\x07c\r\n\nd\re"},
    };
    for (const Case& c : cases) {
        // Each machine gets its own host and files, so neither run can affect the other.
        TestHost host[2];
        HostFileSystem files[2];
        Machine at_once{host[0], files[0], ConsoleKind::GRAPHICS};
        Machine one_by_one{host[1], files[1], ConsoleKind::GRAPHICS};
        for (Machine* machine : {&at_once, &one_by_one}) {
            c.before(*machine);
            if (c.column >= 0)
                machine->set_cursor(static_cast<std::int16_t>(c.column), static_cast<std::int16_t>(c.row));
        }
        at_once.write_output(c.text.c_str());
        for (const char character : c.text)
            one_by_one.write_char(static_cast<std::uint8_t>(character));

        EXPECT_EQ(at_once.video().bytes, one_by_one.video().bytes) << c.name;
        EXPECT_EQ(at_once.cursor_column(), one_by_one.cursor_column()) << c.name;
        EXPECT_EQ(at_once.cursor_row(), one_by_one.cursor_row()) << c.name;
        const TextLayer& layer = at_once.text_layer();
        const TextLayer& expected = one_by_one.text_layer();
        // This must stop the test on a mismatch, because the loop below uses the same index on
        // both layers.
        ASSERT_EQ(layer.run_count(), expected.run_count()) << c.name;
        for (int i = 0; i < layer.run_count(); ++i) {
            const TextRun& run = layer.run(i);
            const TextRun& other = expected.run(i);
            EXPECT_EQ(run.x_px, other.x_px) << c.name << ", run " << i;
            EXPECT_EQ(run.y_px, other.y_px) << c.name << ", run " << i;
            // Only the first length entries of characters belong to the run, so the comparison
            // stops there.
            EXPECT_EQ(std::string(run.characters.begin(), run.characters.begin() + run.length),
                      std::string(other.characters.begin(), other.characters.begin() + other.length))
                << c.name << ", run " << i;
            EXPECT_EQ(layer.holds(at_once.video(), run), expected.holds(one_by_one.video(), other))
                << c.name << ", run " << i;
        }
    }
}

TEST(ConsoleFont, PrintableCharactersAreDrawnAndDistinct)
{
    EXPECT_EQ(CONSOLE_FONT[' '], Cell{});
    EXPECT_EQ(CONSOLE_FONT[219], Cell({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    // Comparing each code with the later ones covers each pair once. Without distinct glyphs, a
    // cell comparison above could pass with the wrong character on the screen.
    for (int code = 33; code <= 126; ++code) {
        EXPECT_NE(CONSOLE_FONT[static_cast<std::size_t>(code)], Cell{}) << code;
        for (int other = code + 1; other <= 126; ++other)
            EXPECT_NE(CONSOLE_FONT[static_cast<std::size_t>(code)], CONSOLE_FONT[static_cast<std::size_t>(other)])
                << code << " and " << other;
    }
}

} // namespace
} // namespace tarvell

#include "platform/machine/video_console.hpp"

#include "platform/machine/console_font.hpp"
#include "platform/files/host_file_system.hpp"
#include "platform/machine/machine.hpp"
#include "platform/testing/test_host.hpp"

#include <gtest/gtest.h>

#include <array>

namespace tarvell {
namespace {

using Cell = std::array<std::uint8_t, 8>;

// A graphics-console machine on the in-memory host.
class VideoConsoleTest : public ::testing::Test {
protected:
    // The eight bytes of console cell (column, row) on the screen.
    Cell cell(int column, int row) const
    {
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

    TestHost host;
    HostFileSystem files;
    Machine machine{host, files, ConsoleKind::GRAPHICS};
};

TEST_F(VideoConsoleTest, ACharacterLandsInItsCellAndMovesTheCursor)
{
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
    machine.write_output("ab\bc");
    EXPECT_EQ(cell(0, 3), CONSOLE_FONT['a']);
    EXPECT_EQ(cell(1, 3), CONSOLE_FONT['c']);
}

TEST(ConsoleFont, PrintableCharactersAreDrawnAndDistinct)
{
    EXPECT_EQ(CONSOLE_FONT[' '], Cell{});
    EXPECT_EQ(CONSOLE_FONT[219], Cell({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    for (int code = 33; code <= 126; ++code) {
        EXPECT_NE(CONSOLE_FONT[static_cast<std::size_t>(code)], Cell{}) << code;
        for (int other = code + 1; other <= 126; ++other)
            EXPECT_NE(CONSOLE_FONT[static_cast<std::size_t>(code)], CONSOLE_FONT[static_cast<std::size_t>(other)])
                << code << " and " << other;
    }
}

} // namespace
} // namespace tarvell

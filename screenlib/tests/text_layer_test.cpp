// The screen's text layer as the screen library draws into the machine's
// video memory: which words still stand after whatever is drawn next, and
// where the grid of 80 x 25 cells shows them.

#include "platform/host_file_system.hpp"
#include "platform/machine.hpp"
#include "platform/screen_text.hpp"
#include "platform/testing/test_host.hpp"
#include "screenlib/console.hpp"
#include "screenlib/frame_buffer.hpp"
#include "screenlib/panel_font.hpp"
#include "screenlib/picture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace tarvell {
namespace {

// A 16 x 16 picture, every pixel lit.
std::vector<std::uint16_t> solid_picture()
{
    std::vector<std::uint16_t> words;
    for (int row = 0; row < 16; ++row)
        words.insert(words.end(), {16, 0x00FF, 0x00FF});
    words.push_back(0);
    return words;
}

class TextLayerTest : public ::testing::Test {
protected:
    std::string row(int index)
    {
        read_screen_text(machine.video(), machine.text_layer(), text);
        return screen_text_row(text, index);
    }
    int holding_runs() const
    {
        int count = 0;
        for (int i = 0; i < machine.text_layer().run_count(); ++i)
            count += machine.text_layer().holds(machine.video(), machine.text_layer().run(i)) ? 1 : 0;
        return count;
    }

    TestHost host;
    HostFileSystem files;
    Machine machine{host, files, ConsoleKind::GRAPHICS};
    ScreenText text;
};

struct Overdraw {
    const char* name;
    std::function<void(Machine&)> draw; // after "(b) Fairway" at (496, 20), row 3 from column 62
    std::string row_3;                  // what row 3 shows then
};

void PrintTo(const Overdraw& overdraw, std::ostream* out)
{
    *out << overdraw.name;
}

class TextLayerOverdraw : public TextLayerTest, public ::testing::WithParamInterface<Overdraw> {};

// A text holds only while its pixels are the ones it drew, whatever draws
// over it; drawing what it already shows, or blanks where it has none,
// leaves it.
TEST_P(TextLayerOverdraw, TextGoesWhenItsPixelsChange)
{
    draw_text(machine.video(), "(b) Fairway", 496, 20);
    ASSERT_EQ(row(3), std::string(62, ' ') + "(b) Fairway");
    GetParam().draw(machine);
    EXPECT_EQ(row(3), GetParam().row_3);
}

const std::string FAIRWAY_ROW = std::string(62, ' ') + "(b) Fairway";

INSTANTIATE_TEST_SUITE_P(
    Draws, TextLayerOverdraw,
    ::testing::Values(
        Overdraw{"picture_over_part", [](Machine& m) { put_picture(m.video(), solid_picture(), 560, 24); }, ""},
        Overdraw{"picture_beside", [](Machine& m) { put_picture(m.video(), solid_picture(), 600, 20); }, FAIRWAY_ROW},
        Overdraw{"fill_toggled", [](Machine& m) { fill_box(m.video(), 500, 22, 503, 23, PIXEL_TOGGLE); }, ""},
        Overdraw{"fill_toggled_back",
                 [](Machine& m) {
                     fill_box(m.video(), 500, 22, 503, 23, PIXEL_TOGGLE);
                     fill_box(m.video(), 500, 22, 503, 23, PIXEL_TOGGLE);
                 },
                 FAIRWAY_ROW},
        Overdraw{"console_text", [](Machine& m) { write_text_at(m, 66, 3, "x"); }, std::string(66, ' ') + "x"},
        Overdraw{"clear", [](Machine& m) { clear_screen(m.video()); }, ""},
        Overdraw{"same_text_again", [](Machine& m) { draw_text(m.video(), "(b) Fairway", 496, 20); }, FAIRWAY_ROW},
        Overdraw{"other_text", [](Machine& m) { draw_text(m.video(), "(b) Rough", 496, 20); },
                 std::string(62, ' ') + "(b) Rough"},
        Overdraw{"blanks_over_it", [](Machine& m) { draw_text(m.video(), "            ", 496, 20); }, ""},
        // A copy of video memory keeps no words: what is drawn into it and
        // copied back is a picture.
        Overdraw{"copy_drawn_into",
                 [](Machine& m) {
                     FrameBuffer copy = m.video();
                     draw_text(copy, "elsewhere", 0, 20);
                     m.video() = copy;
                 },
                 FAIRWAY_ROW}),
    [](const ::testing::TestParamInfo<Overdraw>& test) { return std::string(test.param.name); });

TEST_F(TextLayerTest, DrawnTwiceIsOneRun)
{
    draw_text(machine.video(), "===>", 308, 100);
    draw_text(machine.video(), "===>", 308, 100);
    EXPECT_EQ(holding_runs(), 1);
    EXPECT_EQ(row(13), std::string(39, ' ') + "===>");
}

// Console text keeps each cell that still shows its character: a shorter
// message over a longer one leaves the longer one's end, as the screen does.
TEST_F(TextLayerTest, ConsoleTextKeepsTheCellsLeft)
{
    write_text_at(machine, 0, 23, "Saved.Hit any key");
    write_text_at(machine, 0, 23, " Exit OK? (Y/N)");
    EXPECT_EQ(row(23), " Exit OK? (Y/N)ey");
    write_text_at(machine, 0, 23, "               ");
    EXPECT_EQ(row(23), "               ey");
}

// A line feed on the last row scrolls the screen up one row, and every
// word on it goes up with its pixels; what leaves the top goes.
TEST_F(TextLayerTest, ConsoleTextThatScrolls)
{
    write_text_at(machine, 0, 0, "top row");
    draw_text(machine.video(), "panel", 100, 100); // row 13
    write_text_at(machine, 0, 24, "last row\r\nnew row");
    EXPECT_EQ(row(0), "");
    EXPECT_EQ(row(12), std::string(13, ' ') + "panel");
    EXPECT_EQ(row(23), "last row");
    EXPECT_EQ(row(24), "new row");
}

struct Placement {
    int x_px;
    int y_px;
    int column; // where the text's first character is shown
    int row;
};

void PrintTo(const Placement& placement, std::ostream* out)
{
    *out << placement.x_px << "," << placement.y_px;
}

class TextLayerPlacement : public TextLayerTest, public ::testing::WithParamInterface<Placement> {};

// A text at any pixel goes to the nearest column and to the row that holds
// most of its 9 lines.
TEST_P(TextLayerPlacement, PanelTextGoesToTheNearestCells)
{
    const Placement& placement = GetParam();
    draw_text(machine.video(), "Ab", static_cast<std::int16_t>(placement.x_px),
              static_cast<std::int16_t>(placement.y_px));
    EXPECT_EQ(row(placement.row), std::string(static_cast<std::size_t>(placement.column), ' ') + "Ab");
}

INSTANTIATE_TEST_SUITE_P(Positions, TextLayerPlacement,
                         ::testing::Values(Placement{0, 0, 0, 0}, Placement{3, 0, 0, 0}, Placement{4, 0, 1, 0},
                                           Placement{150, 0, 19, 0}, Placement{20, 178, 3, 22},
                                           Placement{250, 180, 31, 23}, Placement{496, 190, 62, 24},
                                           Placement{624, 191, 78, 24}));

// Of two texts that would take the same cells (their boxes overlap only
// where both are blank), the left one keeps its place and the other goes
// to the nearest free cells: nothing overlaps.
TEST_F(TextLayerTest, NeighbourTextsDoNotOverlap)
{
    TextLayer layer;
    const FrameBuffer blank;
    const auto note = [&](const char* words, int x, int y) {
        layer.note_drawn(blank, TextFont::PANEL, x, y, reinterpret_cast<const std::uint8_t*>(words),
                         static_cast<int>(std::string(words).size()));
    };
    note("de", 12, 2); // nearest to column 2, as "abc" is to columns 0 to 2
    note("abc", 0, 0);
    note("f", 36, 0); // column 5, free
    read_screen_text(blank, layer, text);
    EXPECT_EQ(screen_text_row(text, 0), "abcdef");
}

TEST_F(TextLayerTest, OddCharactersHaveNoLetter)
{
    draw_text(machine.video(), "a\\b~", 0, 0);
    read_screen_text(machine.video(), machine.text_layer(), text);
    EXPECT_EQ(screen_text_row(text, 0), "a\u00a5b?");
    EXPECT_EQ(screen_text_character(text.at(3, 0)), nullptr);
}

TEST_F(TextLayerTest, TextOffTheScreenIsNotKept)
{
    draw_text(machine.video(), "cut", 630, 0);
    draw_text(machine.video(), "low", 0, 195);
    EXPECT_EQ(machine.text_layer().run_count(), 0);
}

} // namespace
} // namespace tarvell

#include "platform/terminal/text_view_renderer.hpp"

#include "platform/testing/braille_capture.hpp"
#include "platform/machine/video_console.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace tarvell {
namespace {

using testing::ModelTerminal;

// Video memory with its words: a letter on each of the rows given, and
// the rest of the screen blank.
struct Screen {
    TextLayer layer;
    FrameBuffer video{{}, TextLayerHook(&layer)};
    ConsoleCursor cursor;

    explicit Screen(const std::vector<int>& rows_with_words)
    {
        for (const int row : rows_with_words)
            video_console_draw_cell(video, 0, row, static_cast<std::uint8_t>('A' + row));
    }
    ScreenView view() const { return {video, cursor}; }
};

struct Fold {
    const char* name;
    std::vector<int> rows_with_words;
    int terminal_rows;
    int reserved_rows;
    std::vector<int> shown; // the screen rows shown, in order, when not all 25
};

void PrintTo(const Fold& fold, std::ostream* out)
{
    *out << fold.name;
}

class TextViewFold : public ::testing::TestWithParam<Fold> {};

std::vector<int> all_but(std::vector<int> left_out)
{
    std::vector<int> rows;
    for (int row = 0; row < 25; ++row)
        if (std::find(left_out.begin(), left_out.end(), row) == left_out.end())
            rows.push_back(row);
    return rows;
}

// The rows with least on them are folded away, the lowest first of
// equals, never the last one; each row the terminal shows is the screen's.
TEST_P(TextViewFold, RowsWithLeastGo)
{
    const Fold& fold = GetParam();
    const Screen screen(fold.rows_with_words);
    TextViewRenderer renderer;
    ModelTerminal terminal(80, fold.terminal_rows);
    std::string out;
    renderer.render(screen.view(), screen.layer, {80, fold.terminal_rows}, fold.reserved_rows, out);
    terminal.write(out);
    EXPECT_EQ(renderer.shown_rows(), fold.shown);
    for (std::size_t at = 0; at < fold.shown.size() && at < terminal.rows().size(); ++at) {
        const int row = fold.shown[at];
        const bool has_word =
            std::find(fold.rows_with_words.begin(), fold.rows_with_words.end(), row) != fold.rows_with_words.end();
        EXPECT_EQ(terminal.rows()[at][0], has_word ? static_cast<char32_t>('A' + row) : U' ') << "row " << at;
    }
}

std::vector<int> every_row_but(int left_out)
{
    return all_but({left_out});
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, TextViewFold,
    ::testing::Values(Fold{"room_for_all", every_row_but(-1), 25, 0, every_row_but(-1)},
                      Fold{"blank_row_above_the_prompt", every_row_but(22), 24, 0, every_row_but(22)},
                      Fold{"lowest_of_blank_rows", all_but({21, 23}), 24, 0, every_row_but(23)},
                      Fold{"never_the_last_row", all_but({24}), 24, 0, every_row_but(23)},
                      Fold{"a_row_kept_for_the_host", all_but({1, 21, 23}), 24, 1, all_but({21, 23})},
                      Fold{"kept_row_with_room", every_row_but(-1), 26, 1, every_row_but(-1)}),
    [](const ::testing::TestParamInfo<Fold>& test) { return std::string(test.param.name); });

// A mouse report's cell is the centre of the 8 x 8 cell it shows, past
// the folded row too; a cell beyond the view is held at its edge.
TEST(TextView, CellsOfMouseReportsArePixelsOfTheirScreenCells)
{
    const Screen screen(every_row_but(22));
    TextViewRenderer renderer;
    std::string out;
    renderer.render(screen.view(), screen.layer, {100, 24}, 0, out);
    struct Cell {
        int column, row;
        std::int16_t x, y;
        bool inside;
    };
    for (const Cell& cell : {Cell{0, 0, 4, 4, true}, Cell{79, 21, 636, 172, true}, Cell{5, 22, 44, 188, true},
                             Cell{2, 23, 20, 196, true}, Cell{85, 3, 636, 28, false}}) {
        std::int16_t x = -1;
        std::int16_t y = -1;
        EXPECT_EQ(renderer.screen_pixel_of_cell(cell.column, cell.row, x, y), cell.inside) << cell.column;
        EXPECT_EQ(x, cell.x) << cell.column << "," << cell.row;
        EXPECT_EQ(y, cell.y) << cell.column << "," << cell.row;
    }
}

// The cursor's cell in reverse video, whatever it shows; a change sends
// only the cells that changed.
TEST(TextView, CursorCellInReverseVideoAndOnlyChangesSent)
{
    Screen screen({23});
    TextViewRenderer renderer;
    std::string first;
    renderer.render(screen.view(), screen.layer, {100, 40}, 0, first);
    EXPECT_NE(first.find("320 x 50 shows every pixel (this one: 100 x 40)"), std::string::npos);
    screen.cursor = ConsoleCursor{true, 0, 23};
    std::string second;
    renderer.render(screen.view(), screen.layer, {100, 40}, 0, second);
    EXPECT_EQ(second, "\x1b[24;1H\x1b[7mX\x1b[27m");
}

} // namespace
} // namespace tarvell

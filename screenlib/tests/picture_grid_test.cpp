// put_picture_grid against the same cells drawn one by one with
// put_picture, column by column, on a screen of random bytes: every byte of
// video memory must come out the same, whether the grid takes the line-wise
// path (16 x 16 pictures at a step of 16) or falls back to cell by cell.

#include "screenlib/picture_grid.hpp"

#include "screenlib/frame_buffer.hpp"
#include "screenlib/picture.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace tarvell {
namespace {

constexpr int TABLE_PICTURES = 12;

// A table of loaded pictures, as the editor keeps them.
struct PictureTable {
    std::uint16_t words[TABLE_PICTURES][PICTURE_WORDS];
};

FrameBuffer random_screen(std::mt19937& random)
{
    FrameBuffer screen;
    for (std::uint8_t& byte : screen.bytes)
        byte = static_cast<std::uint8_t>(random());
    return screen;
}

// The kinds of picture a picture file may hold: the 16 x 16 cell the fast
// path takes, and shapes it must leave to put_picture.
enum class Shape {
    CELL,       // 16 rows of width 16, then 0
    NARROW_ROW, // one row of width 15
    WIDE_ROW,   // one row of width 17 (a third data word)
    FEWER_ROWS, // 15 rows
    MORE_ROWS,  // 20 rows, reaching into the cell below
    WIDE,       // 10 rows of width 40, reaching into the cells to the right
    NO_END,     // 16 rows and a 17th cut short by the array's end
    BAD_WIDTH,  // a width above the screen's in row 9
    EMPTY,      // a 0 word at once
};

// Fills words with a picture of the shape; data words random (high bytes
// too), and the words after the picture random as well.
void make_picture(std::mt19937& random, Shape shape, std::uint16_t (&words)[PICTURE_WORDS])
{
    for (std::uint16_t& word : words)
        word = static_cast<std::uint16_t>(random());
    int rows = 16;
    int width_px = 16;
    if (shape == Shape::FEWER_ROWS)
        rows = 15;
    if (shape == Shape::MORE_ROWS)
        rows = 20;
    if (shape == Shape::WIDE) {
        rows = 10;
        width_px = 40;
    }
    if (shape == Shape::NO_END)
        rows = 23; // 23 rows of 3 words, then a lone width word at the array's end
    if (shape == Shape::EMPTY)
        rows = 0;
    std::size_t next = 0;
    for (int r = 0; r < rows; ++r) {
        int row_width_px = width_px;
        if (r == 5 && shape == Shape::NARROW_ROW)
            row_width_px = 15;
        if (r == 5 && shape == Shape::WIDE_ROW)
            row_width_px = 17;
        if (r == 9 && shape == Shape::BAD_WIDTH)
            row_width_px = 641;
        words[next] = static_cast<std::uint16_t>(row_width_px);
        if (row_width_px > SCREEN_WIDTH_PX)
            return; // drawing stops here, whatever follows
        next += 1 + static_cast<std::size_t>((row_width_px + 7) / 8);
    }
    if (shape == Shape::NO_END)
        words[next] = 16;
    else
        words[next] = 0;
}

// Every way the grid may be drawn: the form that prepares the table itself,
// and the prepared form made to take each way.
struct Way {
    const char* name;
    bool prepared;
    GridDrawing drawing;
};
constexpr Way WAYS[] = {{"self-prepared", false, GridDrawing::LINES},
                        {"prepared lines", true, GridDrawing::LINES},
                        {"prepared cell by cell", true, GridDrawing::CELL_BY_CELL}};

// Draws the grid each way from start and compares all of video memory with
// the cells drawn one by one.
void expect_grid_as_cells(const FrameBuffer& start, const PictureTable& table, const std::vector<std::int16_t>& codes,
                          int columns, int rows, int x, int y, int step)
{
    const auto c = [](int v) { return static_cast<std::int16_t>(v); };
    FrameBuffer expected = start;
    for (int column = 0; column < columns; ++column) {
        for (int row = 0; row < rows; ++row) {
            const auto cell = static_cast<std::size_t>(column * rows + row);
            if (cell >= codes.size())
                continue;
            const int code = codes[cell];
            if (code >= 0 && code < TABLE_PICTURES)
                put_picture(expected, table.words[code], c(x + step * column), c(y + step * row));
        }
    }
    static GridPictures prepared;
    prepare_grid_pictures(table.words, prepared);
    for (const Way& way : WAYS) {
        FrameBuffer drawn = start;
        if (way.prepared)
            put_picture_grid(drawn, table.words, prepared, codes, c(columns), c(rows), c(x), c(y), c(step),
                             way.drawing);
        else
            put_picture_grid(drawn, table.words, codes, c(columns), c(rows), c(x), c(y), c(step));
        ASSERT_EQ(drawn.bytes, expected.bytes) << way.name << ": " << columns << " x " << rows << " at " << x << ","
                                               << y << " step " << step << ", " << codes.size() << " codes";
    }
}

// A table of cell pictures, with the shape given at index odd_one (if any).
PictureTable cell_table(std::mt19937& random, int odd_one, Shape odd_shape)
{
    PictureTable table{};
    for (int k = 0; k < TABLE_PICTURES; ++k)
        make_picture(random, k == odd_one ? odd_shape : Shape::CELL, table.words[k]);
    return table;
}

// Codes for a grid: mostly pictures of the table, some outside it (cells
// left as they were) when with_gaps.
std::vector<std::int16_t> random_codes(std::mt19937& random, int cells, bool with_gaps)
{
    std::vector<std::int16_t> codes;
    for (int i = 0; i < cells; ++i) {
        int code = static_cast<int>(random() % TABLE_PICTURES);
        if (with_gaps && random() % 5 == 0)
            code = random() % 2 == 0 ? -1 - static_cast<int>(random() % 3)
                                     : TABLE_PICTURES + static_cast<int>(random() % 3);
        codes.push_back(static_cast<std::int16_t>(code));
    }
    return codes;
}

TEST(PictureGrid, CellPicturesAtEveryShiftOnAndOffTheScreen)
{
    std::mt19937 random(20261220);
    const FrameBuffer start = random_screen(random);
    const PictureTable table = cell_table(random, -1, Shape::CELL);
    struct Grid {
        int columns, rows;
    };
    // The editor's grid, one cell, a thin strip, and grids wider and taller
    // than the screen.
    const Grid grids[] = {{30, 10}, {1, 1}, {7, 1}, {8, 3}, {41, 2}, {45, 14}};
    // Byte-aligned starts from wholly off the left to wholly off the right,
    // each tried at all eight shifts.
    const int byte_starts[] = {-800, -480, -24, -16, -8, 0, 8, 120, 616, 624, 632, 640};
    const int line_starts[] = {-300, -17, -16, -9, 0, 1, 100, 185, 199, 200};
    for (const Grid& grid : grids) {
        for (const int byte_x : byte_starts) {
            for (int shift = 0; shift < 8; ++shift) {
                const int y = line_starts[random() % std::size(line_starts)];
                const auto codes = random_codes(random, grid.columns * grid.rows, shift % 2 == 1);
                expect_grid_as_cells(start, table, codes, grid.columns, grid.rows, byte_x + shift, y, 16);
            }
        }
    }
}

TEST(PictureGrid, EveryOtherShapeDrawsAsCellByCell)
{
    std::mt19937 random(5);
    const FrameBuffer start = random_screen(random);
    const Shape shapes[] = {Shape::NARROW_ROW, Shape::WIDE_ROW, Shape::FEWER_ROWS, Shape::MORE_ROWS,
                            Shape::WIDE,       Shape::NO_END,   Shape::BAD_WIDTH,  Shape::EMPTY};
    const int steps[] = {16, 8, 15, 17, 24};
    for (const Shape shape : shapes) {
        const PictureTable table = cell_table(random, 3, shape);
        for (const int step : steps) {
            for (int shift = 0; shift < 8; ++shift) {
                const int x = (static_cast<int>(random() % 90) - 10) * 8 + shift;
                const int y = static_cast<int>(random() % 240) - 30;
                // Every picture of the table in the grid, the odd one
                // included, at a random place.
                auto codes = random_codes(random, 300, true);
                codes[random() % codes.size()] = 3;
                expect_grid_as_cells(start, table, codes, 30, 10, x, y, step);
            }
        }
    }
}

TEST(PictureGrid, OddPicturesNamedByNoCellLeaveTheFastPathAlone)
{
    // Only the cells' pictures count: an odd picture in the table that no
    // drawn cell names must not change what is drawn.
    std::mt19937 random(9);
    const FrameBuffer start = random_screen(random);
    const PictureTable table = cell_table(random, 3, Shape::MORE_ROWS);
    auto codes = random_codes(random, 300, true);
    for (std::int16_t& code : codes)
        if (code == 3)
            code = 4;
    for (int shift = 0; shift < 8; ++shift)
        expect_grid_as_cells(start, table, codes, 30, 10, 16 + shift, 1, 16);
}

TEST(PictureGrid, ShortCodesAndFarCoordinates)
{
    std::mt19937 random(13);
    const FrameBuffer start = random_screen(random);
    const PictureTable table = cell_table(random, -1, Shape::CELL);
    struct Case {
        int codes, columns, rows, x, y, step;
    };
    const Case cases[] = {
        {150, 30, 10, 1, 1, 16},          // codes for half the grid only
        {0, 30, 10, 1, 1, 16},            // no codes at all
        {300, 0, 10, 1, 1, 16},           // no columns
        {300, 30, -1, 1, 1, 16},          // no rows
        {40, 4, 10, 32730, 50, 16},       // columns past 32767 wrap round to the left
        {40, 10, 4, 20, 32720, 16},       // rows past 32767 wrap round to the top
        {300, 30, 10, -32768, -32768, 16} // as far off the screen as coordinates go
    };
    for (const Case& grid : cases) {
        const auto codes = random_codes(random, grid.codes, false);
        expect_grid_as_cells(start, table, codes, grid.columns, grid.rows, grid.x, grid.y, grid.step);
    }
}

TEST(PictureGrid, APreparedFormOfAnotherTableIsNotDrawnFrom)
{
    // A prepared form never filled in (as a fresh editor has it), or one of
    // a table of another size, must leave the grid to the pictures given.
    std::mt19937 random(17);
    const FrameBuffer start = random_screen(random);
    const PictureTable table = cell_table(random, -1, Shape::CELL);
    const auto codes = random_codes(random, 300, false);
    FrameBuffer expected = start;
    put_picture_grid(expected, table.words, codes, 30, 10, 1, 1, 16);
    static GridPictures never_prepared{};
    static GridPictures other_table;
    prepare_grid_pictures(std::span(table.words).first(TABLE_PICTURES - 1), other_table);
    for (const GridPictures* prepared : {&never_prepared, &other_table}) {
        FrameBuffer drawn = start;
        put_picture_grid(drawn, table.words, *prepared, codes, 30, 10, 1, 1, 16);
        EXPECT_EQ(drawn.bytes, expected.bytes);
    }
}

} // namespace
} // namespace tarvell

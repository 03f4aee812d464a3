#include "platform/terminal/braille_renderer.hpp"

#include <algorithm>
#include <cstdio>

namespace tarvell {

namespace {

constexpr TerminalSize FALLBACK_SIZE{80, 24};

// Unchanged cells shorter than this between two changed ones are sent
// again rather than jumped over: three bytes a cell against a cursor move.
constexpr int LONGEST_BRIDGED_GAP = 2;

int divide_up(int value, int divisor)
{
    return (value + divisor - 1) / divisor;
}

void append_number(int value, std::string& out)
{
    char digits[16];
    const int length = std::snprintf(digits, sizeof digits, "%d", value);
    out.append(digits, static_cast<std::size_t>(length));
}

} // namespace

BrailleLayout braille_layout(TerminalSize size)
{
    if (size.columns <= 0 || size.rows <= 0)
        size = FALLBACK_SIZE;
    BrailleLayout layout;
    if (size.columns >= BRAILLE_FULL_COLUMNS && size.rows >= BRAILLE_FULL_ROWS)
        return layout;
    // The reduced view keeps its last row for the hint.
    const int picture_rows = std::max(1, size.rows - 1);
    layout.pixels_per_dot_x = std::max(1, divide_up(SCREEN_WIDTH_PX, BRAILLE_DOTS_WIDE * size.columns));
    layout.pixels_per_dot_y = std::max(1, divide_up(SCREEN_HEIGHT_PX, BRAILLE_DOTS_TALL * picture_rows));
    layout.columns = divide_up(SCREEN_WIDTH_PX, BRAILLE_DOTS_WIDE * layout.pixels_per_dot_x);
    layout.rows = divide_up(SCREEN_HEIGHT_PX, BRAILLE_DOTS_TALL * layout.pixels_per_dot_y);
    return layout;
}

void append_braille_cell(std::uint8_t dots, std::string& out)
{
    if (dots == 0) {
        out.push_back(' ');
        return;
    }
    // U+2800 + dots in UTF-8: E2, A0 + the top two bits, 80 + the rest.
    out.push_back(static_cast<char>(0xE2));
    out.push_back(static_cast<char>(0xA0 | (dots >> 6)));
    out.push_back(static_cast<char>(0x80 | (dots & 0x3F)));
}

std::uint8_t BrailleRenderer::cell_dots(const ScreenView& screen, int column, int row) const
{
    const int block_x = layout_.pixels_per_dot_x;
    const int block_y = layout_.pixels_per_dot_y;
    std::uint8_t dots = 0;
    for (int dot_y = 0; dot_y < BRAILLE_DOTS_TALL; ++dot_y) {
        const int top = (row * BRAILLE_DOTS_TALL + dot_y) * block_y;
        const int bottom = std::min(top + block_y, SCREEN_HEIGHT_PX);
        for (int dot_x = 0; dot_x < BRAILLE_DOTS_WIDE; ++dot_x) {
            const int left = (column * BRAILLE_DOTS_WIDE + dot_x) * block_x;
            const int right = std::min(left + block_x, SCREEN_WIDTH_PX);
            bool lit = false;
            for (int y = top; y < bottom && !lit; ++y) {
                for (int x = left; x < right && !lit; ++x)
                    lit = shown_pixel(screen, x, y);
            }
            if (lit)
                dots |= BRAILLE_DOT_BITS[dot_y][dot_x];
        }
    }
    return dots;
}

void BrailleRenderer::move_to(int column, int row, std::string& out)
{
    if (row == cursor_row_ && column == cursor_column_)
        return;
    if (row == cursor_row_ && cursor_column_ >= 0 && column > cursor_column_) {
        out += "\x1b[";
        append_number(column - cursor_column_, out);
        out += 'C';
    } else {
        out += "\x1b[";
        append_number(row + 1, out);
        out += ';';
        append_number(column + 1, out);
        out += 'H';
    }
    cursor_column_ = column;
    cursor_row_ = row;
}

void BrailleRenderer::draw_hint(TerminalSize size, std::string& out)
{
    if (size.rows <= layout_.rows)
        return;
    char text[200];
    std::snprintf(
        text, sizeof text,
        "Reduced view, one dot for %d x %d pixels: a terminal of %d x %d shows every pixel (this one: %d x %d)",
        layout_.pixels_per_dot_x, layout_.pixels_per_dot_y, BRAILLE_FULL_COLUMNS, BRAILLE_FULL_ROWS, size.columns,
        size.rows);
    std::string line(text);
    // Too long for the terminal: the short form, cut only where even that
    // does not fit.
    if (static_cast<int>(line.size()) > size.columns) {
        std::snprintf(text, sizeof text, "%d x %d shows every pixel", BRAILLE_FULL_COLUMNS, BRAILLE_FULL_ROWS);
        line = text;
    }
    if (static_cast<int>(line.size()) > size.columns)
        line.resize(static_cast<std::size_t>(std::max(0, size.columns)));
    move_to(0, layout_.rows, out);
    out += line;
    cursor_column_ = -1; // it may stand past the last column
    cursor_row_ = -1;
}

void BrailleRenderer::render(const ScreenView& screen, TerminalSize size, std::string& out)
{
    if (size.columns <= 0 || size.rows <= 0)
        size = FALLBACK_SIZE;
    if (!valid_ || size.columns != size_.columns || size.rows != size_.rows) {
        size_ = size;
        layout_ = braille_layout(size);
        shown_.assign(static_cast<std::size_t>(layout_.columns * layout_.rows), 0);
        out += "\x1b[0m\x1b[H\x1b[2J"; // a cleared terminal shows no dots
        cursor_column_ = 0;
        cursor_row_ = 0;
        valid_ = true;
        if (layout_.reduced())
            draw_hint(size, out);
    }
    next_.resize(shown_.size());
    for (int row = 0; row < layout_.rows; ++row) {
        for (int column = 0; column < layout_.columns; ++column)
            next_[static_cast<std::size_t>(row * layout_.columns + column)] = cell_dots(screen, column, row);
    }
    // Only cells on the terminal can be drawn; a reduced view fits, the
    // full one may stand out of a terminal whose size is unknown.
    const int visible_columns = std::min(layout_.columns, size.columns);
    const int visible_rows = std::min(layout_.rows, size.rows);
    for (int row = 0; row < visible_rows; ++row) {
        const std::size_t base = static_cast<std::size_t>(row * layout_.columns);
        int column = 0;
        while (column < visible_columns) {
            if (next_[base + column] == shown_[base + column]) {
                ++column;
                continue;
            }
            // A run from this changed cell to the last changed one that is
            // followed by no more than a short gap.
            int end = column + 1;
            int last_changed = column;
            while (end < visible_columns && end - last_changed <= LONGEST_BRIDGED_GAP + 1) {
                if (next_[base + end] != shown_[base + end])
                    last_changed = end;
                ++end;
            }
            move_to(column, row, out);
            for (int at = column; at <= last_changed; ++at) {
                append_braille_cell(next_[base + at], out);
                shown_[base + at] = next_[base + at];
            }
            cursor_column_ = last_changed + 1;
            if (cursor_column_ >= size.columns)
                cursor_column_ = -1; // stopped at the margin, not past it
            column = last_changed + 1;
        }
    }
}

} // namespace tarvell

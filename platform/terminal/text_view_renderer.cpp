/*
 * Turns a frame of video memory into terminal bytes in four steps: every screen cell becomes a
 * string, the rows to show are picked, the result is laid out by terminal row, and the cells that
 * differ from what the terminal holds are sent. Comparing finished strings means that a moved
 * cursor, new text and changed pixels all count as changes in the same way. What one frame leaves
 * behind, the shown cells and the row mapping, serves the next frame's comparison and the
 * translation of mouse cells to pixels.
 */
#include "platform/terminal/text_view_renderer.hpp"

#include "platform/terminal/braille_renderer.hpp"

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace tarvell {

namespace {

constexpr int CELL_PX = 8;
constexpr int DOT_WIDTH_PX = CELL_PX / BRAILLE_DOTS_WIDE;  // 4
constexpr int DOT_HEIGHT_PX = CELL_PX / BRAILLE_DOTS_TALL; // 2

// Unchanged cells shorter than this between two changed ones are sent
// again rather than jumped over.
constexpr int LONGEST_BRIDGED_GAP = 2;

constexpr const char* REVERSE_ON = "\x1b[7m";
constexpr const char* REVERSE_OFF = "\x1b[27m";

// Takes positions counted from 0 while the terminal counts from 1, row first: column 0, row 23
// gives ESC [ 24 ; 1 H.
void move_to(int column, int row, std::string& out)
{
    char text[32];
    const int length = std::snprintf(text, sizeof text, "\x1b[%d;%dH", row + 1, column + 1);
    out.append(text, static_cast<std::size_t>(length));
}

} // namespace

// Both dimensions must reach the braille size to rule this view out: 400 x 40 still gets it, being
// short of 50 rows.
bool text_view_fits(TerminalSize size)
{
    const bool every_pixel = size.columns >= BRAILLE_FULL_COLUMNS && size.rows >= BRAILLE_FULL_ROWS;
    return !every_pixel && size.columns >= TEXT_VIEW_MIN_COLUMNS && size.rows >= TEXT_VIEW_MIN_ROWS;
}

TextViewRenderer::TextViewRenderer() : text_(std::make_unique<ScreenText>()) {}

// Reads text_, so read_screen_text must have run for this frame. Reverse video is switched on and
// off within the one string, so a cell can be sent alone or in a run without affecting its
// neighbours.
std::string TextViewRenderer::cell_bytes(const ScreenView& screen, int column, int row) const
{
    const ScreenTextCell& cell = text_->at(column, row);
    std::string bytes;
    const bool cursor = screen.cursor.visible && screen.cursor.column == column && screen.cursor.row == row;
    if (cursor)
        bytes += REVERSE_ON;
    if (const char* character = screen_text_character(cell); character != nullptr) {
        bytes += character;
    } else {
        // The cell's pixels that are no word's; a word without a letter of
        // its own (a stand-in box) shows its pixels too.
        std::uint8_t dots = 0;
        // Each dot gathers a block of 4 x 2 pixels: in column 2, row 1, the right dot of the
        // lowest line covers x 20 to 23 and y 14 to 15.
        for (int dot_y = 0; dot_y < BRAILLE_DOTS_TALL; ++dot_y) {
            for (int dot_x = 0; dot_x < BRAILLE_DOTS_WIDE; ++dot_x) {
                bool lit = false;
                for (int y = row * CELL_PX + dot_y * DOT_HEIGHT_PX; y < row * CELL_PX + (dot_y + 1) * DOT_HEIGHT_PX;
                     ++y)
                    for (int x = column * CELL_PX + dot_x * DOT_WIDTH_PX;
                         x < column * CELL_PX + (dot_x + 1) * DOT_WIDTH_PX; ++x)
                        lit = lit || (video_pixel(screen.video, x, y) && (cell.text || !text_->text_pixel(x, y)));
                if (lit)
                    dots |= BRAILLE_DOT_BITS[dot_y][dot_x];
            }
        }
        append_braille_cell(dots, bytes);
    }
    if (cursor)
        bytes += REVERSE_OFF;
    return bytes;
}

// The screen rows to show, in order: all 25 when they fit, else without
// the rows that have least on them (the lowest first of equals), never
// the last. cells holds every cell of the screen, row by row.
std::vector<int> TextViewRenderer::choose_rows(const std::vector<std::string>& cells, int shown_count)
{
    std::vector<int> rows(TEXT_ROWS);
    std::iota(rows.begin(), rows.end(), 0);
    // At most 24 rows go, which keeps the last one even for a shown_count of 0.
    const int folded = std::min(TEXT_ROWS - shown_count, TEXT_ROWS - 1);
    if (folded <= 0)
        return rows;
    std::vector<int> used(TEXT_ROWS, 0);
    // A cell counts as used unless its bytes are exactly one space, so the cursor on a blank cell
    // counts too and helps to keep its row.
    for (int row = 0; row < TEXT_ROWS; ++row)
        for (int column = 0; column < TEXT_COLUMNS; ++column)
            used[static_cast<std::size_t>(row)] += cells[static_cast<std::size_t>(row * TEXT_COLUMNS + column)] != " ";
    std::vector<int> candidates(rows.begin(), rows.end() - 1);
    std::stable_sort(candidates.begin(), candidates.end(), [&](int a, int b) {
        if (used[static_cast<std::size_t>(a)] != used[static_cast<std::size_t>(b)])
            return used[static_cast<std::size_t>(a)] < used[static_cast<std::size_t>(b)];
        return a > b;
    });
    candidates.resize(static_cast<std::size_t>(folded));
    // Erasing from the ascending list, rather than building one from the sorted candidates, keeps
    // the shown rows in screen order.
    std::erase_if(rows,
                  [&](int row) { return std::find(candidates.begin(), candidates.end(), row) != candidates.end(); });
    return rows;
}

// x and y are set even when the result is false. With row 22 folded, terminal cell 5, 22 shows
// screen row 23, so it gives x 44 and y 188. Before the first frame there is no mapping, and row 0
// is used.
bool TextViewRenderer::screen_pixel_of_cell(int column, int row, std::int16_t& x, std::int16_t& y) const
{
    const int shown = static_cast<int>(rows_.size());
    const int view_column = std::clamp(column, 0, TEXT_COLUMNS - 1);
    const int view_row = shown > 0 ? std::clamp(row, 0, shown - 1) : 0;
    const int screen_row = shown > 0 ? rows_[static_cast<std::size_t>(view_row)] : 0;
    x = static_cast<std::int16_t>(view_column * CELL_PX + CELL_PX / 2);
    y = static_cast<std::int16_t>(screen_row * CELL_PX + CELL_PX / 2);
    return shown > 0 && column == view_column && row == view_row;
}

void TextViewRenderer::draw_note(TerminalSize size, int row, std::string& out)
{
    char text[160];
    std::snprintf(text, sizeof text, "Text view: a terminal of %d x %d shows every pixel (this one: %d x %d)",
                  BRAILLE_FULL_COLUMNS, BRAILLE_FULL_ROWS, size.columns, size.rows);
    std::string line(text);
    // A line wider than the terminal would wrap or be cut off at the edge, so the shorter wording
    // takes its place.
    if (static_cast<int>(line.size()) > size.columns) {
        std::snprintf(text, sizeof text, "%d x %d shows every pixel", BRAILLE_FULL_COLUMNS, BRAILLE_FULL_ROWS);
        line = text;
    }
    move_to(0, row, out);
    out += line;
}

void TextViewRenderer::render(const ScreenView& screen, const TextLayer& layer, TerminalSize size, int reserved_rows,
                              std::string& out)
{
    // Must come before the cells are built, since cell_bytes looks up each one's character in
    // text_.
    read_screen_text(screen.video, layer, *text_);
    cells_.resize(static_cast<std::size_t>(TEXT_COLUMNS * TEXT_ROWS));
    for (int row = 0; row < TEXT_ROWS; ++row)
        for (int column = 0; column < TEXT_COLUMNS; ++column)
            cells_[static_cast<std::size_t>(row * TEXT_COLUMNS + column)] = cell_bytes(screen, column, row);
    // A negative reservation counts as none, and one row is always left to draw. A terminal of 24
    // rows with 1 reserved has room for 23, so two rows are folded.
    const int room = std::max(1, size.rows - std::max(0, reserved_rows));
    const std::vector<int> rows = choose_rows(cells_, std::min(room, TEXT_ROWS));
    if (!valid_ || size.columns != size_.columns || size.rows != size_.rows || reserved_rows != reserved_rows_) {
        size_ = size;
        reserved_rows_ = reserved_rows;
        // Attributes are reset before the clear so that none left over colours the blanks. The
        // clear takes the reserved rows as well, so a line the host had there is gone.
        out += "\x1b[0m\x1b[H\x1b[2J";
        // Matches the cleared terminal, so blank cells cost no bytes in the first frame.
        shown_.assign(static_cast<std::size_t>(TEXT_COLUMNS * TEXT_ROWS), " ");
        valid_ = true;
        // The note is not recorded in shown_, so it is drawn only along with a clear. It needs a
        // free row beyond the 25: 26 rows with 1 reserved leave none.
        if (room > TEXT_ROWS)
            draw_note(size, TEXT_ROWS, out);
    }
    rows_ = rows;
    const int count = static_cast<int>(rows.size());
    next_.resize(shown_.size());
    // Laid out by terminal row, so when another row is folded than last time, the rows that move
    // are compared with what stood in their new place.
    for (int at = 0; at < count; ++at)
        for (int column = 0; column < TEXT_COLUMNS; ++column)
            next_[static_cast<std::size_t>(at * TEXT_COLUMNS + column)] =
                cells_[static_cast<std::size_t>(rows[static_cast<std::size_t>(at)] * TEXT_COLUMNS + column)];
    for (int at = 0; at < count; ++at) {
        const std::size_t base = static_cast<std::size_t>(at * TEXT_COLUMNS);
        int column = 0;
        while (column < TEXT_COLUMNS) {
            if (next_[base + column] == shown_[base + column]) {
                ++column;
                continue;
            }
            int last_changed = column;
            // Up to two unchanged cells are bridged: changes in columns 10 and 13 make one run,
            // while 10 and 14 make two, each with its own cursor move.
            for (int end = column + 1; end < TEXT_COLUMNS && end - last_changed <= LONGEST_BRIDGED_GAP + 1; ++end) {
                if (next_[base + end] != shown_[base + end])
                    last_changed = end;
            }
            move_to(column, at, out);
            for (int cell = column; cell <= last_changed; ++cell) {
                out += next_[base + cell];
                // Recorded as soon as the bytes are appended, so a caller that discards out must
                // call invalidate(), or later frames will skip cells the terminal never received.
                shown_[base + cell] = next_[base + cell];
            }
            column = last_changed + 1;
        }
    }
}

} // namespace tarvell

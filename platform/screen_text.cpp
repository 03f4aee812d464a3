/*
 * Lays the text runs that still hold on the video onto a character grid, with a bit mask of the
 * pixels they cover, and turns that grid into strings. read_screen_text clears and refills the
 * ScreenText, so it has to run before the functions that only read it. Console runs go straight to
 * their own cells, and panel runs then look for free ones around them. The row and word functions
 * ask screen_text_character for each cell and put a "?" where a text cell has none.
 */
#include "platform/screen_text.hpp"

#include <algorithm>

namespace tarvell {

namespace {

constexpr int YEN_CODE = 92;

ScreenTextCell& cell_at(ScreenText& text, int column, int row)
{
    return text.cells[static_cast<std::size_t>(row * TEXT_COLUMNS + column)];
}

void mark_box(ScreenText& text, const TextRun& run)
{
    for (int y = run.y_px; y < run.y_px + run.height_px(); ++y) {
        // The top bit of a byte is its leftmost pixel: x = 10 sets 0x80 >> 2 = 0x20 in byte 1 of
        // the line. Bits of boxes marked earlier stay set.
        for (int x = run.x_px; x < run.x_px + run.width_px(); ++x)
            text.text_pixels[static_cast<std::size_t>(y * VIDEO_LINE_BYTES + (x >> 3))] |=
                static_cast<std::uint8_t>(0x80 >> (x & 7));
    }
}

bool cells_free(const ScreenText& text, int row, int first, int length)
{
    // A run must fit whole in its row: 6 characters from column 75 would end at 81 of 80. This
    // also keeps the lookup below from running into the next row.
    if (first < 0 || first + length > TEXT_COLUMNS)
        return false;
    for (int column = first; column < first + length; ++column) {
        if (text.at(column, row).text)
            return false;
    }
    return true;
}

void put_run(ScreenText& text, const TextRun& run, int row, int first)
{
    for (int i = 0; i < run.length; ++i) {
        ScreenTextCell& cell = cell_at(text, first + i, row);
        cell.character = run.characters[static_cast<std::size_t>(i)];
        // Blanks inside a run are taken as well, so a later panel run cannot settle in the gap
        // between two words.
        cell.text = true;
        cell.font = run.font;
    }
}

// The row whose 8 lines hold most of the run's 9, and the column nearest
// to its x; then the nearest start, right first, where its cells are free.
void place_panel_run(ScreenText& text, const TextRun& run)
{
    // With 9 lines from y = 12, (12 + 4) / 8 gives row 2, which holds 5 of them against 4 in row
    // 1.
    const int row = std::clamp((run.y_px + run.height_px() / 2) / CONSOLE_CELL_HEIGHT_PX, 0, TEXT_ROWS - 1);
    const int nearest = (run.x_px + TEXT_CELL_WIDTH_PX / 2) / TEXT_CELL_WIDTH_PX;
    // From column 10 the starts tried are 10, 11, 9, 12, 8 and so on; those off the row are turned
    // down by cells_free.
    for (int distance = 0; distance < TEXT_COLUMNS; ++distance) {
        for (const int first : {nearest + distance, nearest - distance}) {
            if (cells_free(text, row, first, run.length)) {
                put_run(text, run, row, first);
                return;
            }
        }
    }
    // No room on its row: its pixels are shown instead.
}

} // namespace

void read_screen_text(const FrameBuffer& video, const TextLayer& layer, ScreenText& text)
{
    // Both are emptied first because marking only adds bits and placing only looks for cells not
    // yet taken.
    text.cells.fill(ScreenTextCell{});
    text.text_pixels.fill(0);
    // The runs that hold, console text first: it stands on the grid itself.
    std::array<const TextRun*, TEXT_LAYER_MAX_RUNS> panel{};
    int panel_count = 0;
    for (int i = 0; i < layer.run_count(); ++i) {
        const TextRun& run = layer.run(i);
        if (!layer.holds(video, run))
            continue;
        if (run.font == TextFont::CONSOLE) {
            mark_box(text, run);
            // Written without a search for free cells: where two console runs meet, the later one
            // replaces the earlier.
            put_run(text, run, run.y_px / CONSOLE_CELL_HEIGHT_PX, run.x_px / TEXT_CELL_WIDTH_PX);
        } else {
            panel[static_cast<std::size_t>(panel_count++)] = &run;
        }
    }
    // Then the panel font's texts from the left, so that of two that would
    // take the same cells the left one keeps its place.
    std::stable_sort(panel.begin(), panel.begin() + panel_count,
                     [](const TextRun* a, const TextRun* b) { return a->x_px < b->x_px; });
    for (int i = 0; i < panel_count; ++i) {
        const TextRun& run = *panel[static_cast<std::size_t>(i)];
        mark_box(text, run);
        place_panel_run(text, run);
    }
}

const char* screen_text_character(const ScreenTextCell& cell)
{
    // One NUL-ended string for each printable ASCII character.
    static constexpr auto ASCII = [] {
        // The table has static storage, so a pointer into it stays valid after the call.
        std::array<std::array<char, 2>, 128> table{};
        for (int c = 0; c < 128; ++c)
            table[static_cast<std::size_t>(c)] = {static_cast<char>(c), '\0'};
        return table;
    }();
    if (!cell.text)
        return nullptr;
    const int c = cell.character;
    if (cell.font == TextFont::PANEL) {
        // Tested before the range below, which 92 would pass and come out as a backslash.
        if (c == YEN_CODE)
            return "\u00a5";
        if (c < 32 || c > 122)
            return nullptr; // drawn as a stand-in box
    }
    if (c < 32 || c > 126)
        return nullptr;
    return ASCII[static_cast<std::size_t>(c)].data();
}

std::string screen_text_row(const ScreenText& text, int row)
{
    std::string line;
    std::size_t used = 0;
    for (int column = 0; column < TEXT_COLUMNS; ++column) {
        const ScreenTextCell& cell = text.at(column, row);
        const char* character = screen_text_character(cell);
        line += character != nullptr ? character : cell.text ? "?" : " ";
        // Counted in bytes rather than columns, since the yen sign takes two bytes in UTF-8.
        if (cell.text && cell.character != ' ')
            used = line.size();
    }
    line.resize(used);
    return line;
}

std::string screen_text_lines(const ScreenText& text)
{
    std::string lines;
    for (int row = 0; row < TEXT_ROWS; ++row)
        lines += screen_text_row(text, row) + "\n";
    return lines;
}

std::string screen_text_words(const ScreenText& text, bool console_only)
{
    std::string words;
    for (int row = 0; row < TEXT_ROWS; ++row) {
        std::string line;
        for (int column = 0; column < TEXT_COLUMNS; ++column) {
            const ScreenTextCell& cell = text.at(column, row);
            const char* character = screen_text_character(cell);
            // Cells left out become blanks instead of vanishing, so the words around them stay
            // apart.
            const bool taken = cell.text && (!console_only || cell.font == TextFont::CONSOLE);
            line += !taken ? " " : character != nullptr ? character : "?";
        }
        const std::size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos)
            continue;
        if (!words.empty())
            words += '\n';
        // For "  ab c " the first character is at 2 and the last at 5, so 5 + 1 - 2 = 4 bytes are
        // kept.
        words += line.substr(first, line.find_last_not_of(' ') + 1 - first);
    }
    return words;
}

} // namespace tarvell

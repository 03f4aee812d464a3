#include "courseutil/list_screen.hpp"

#include "screenlib/frame_buffer.hpp"
#include "course/hole_record.hpp"
#include "screenlib/panel_font.hpp"

#include <cstdio>

namespace tarvell {

namespace {

constexpr const char* TITLE = "=== TARVELL   COURSE FILE utility ===";
// The legend names what each key does: E divides the file under the
// cursor and D drops the last chosen entry. (The old screen said "[E]
// Exclude" and "[D] Divide", the other way round, so a user who pressed E
// to leave a file out had it cut into pieces.) Each line keeps the old
// width, so nothing else on the screen moves.
constexpr const char* LEGEND_FIRST = "[A] Add      [E] Divide ";
constexpr const char* LEGEND_SECOND = "[D] Drop     [C] Connect";
constexpr const char* LEGEND_RIGHT = "SPACE     Change view";
constexpr const char* BLANK_LINE = "                            "; // 28 blanks
constexpr int TEXT_BYTES = 80;

} // namespace

void draw_screen_texts(FrameBuffer& screen, const CourseCatalogue& catalogue)
{
    clear_screen(screen);
    draw_text(screen, TITLE, 150, 0);
    draw_text(screen, LEGEND_FIRST, 20, 178);
    draw_text(screen, LEGEND_SECOND, 20, 190);
    draw_text(screen, LEGEND_RIGHT, 350, 190);
    if (catalogue.files_left_out > 0) {
        char note[TEXT_BYTES];
        std::snprintf(note, sizeof note, "%d more files not listed", catalogue.files_left_out);
        draw_text(screen, note, LEFT_OUT_NOTE_X, LEFT_OUT_NOTE_Y);
    }
}

void draw_list_screen(FrameBuffer& screen, const CourseCatalogue& catalogue, Pane pane, std::int16_t page,
                      std::int16_t count, const std::int16_t* chosen)
{
    draw_box(screen, FILE_PANE_LEFT_X, FRAME_TOP_Y, FILE_PANE_RIGHT_X, FRAME_BOTTOM_Y, PIXEL_SET);
    draw_box(screen, CHOSEN_PANE_LEFT_X, FRAME_TOP_Y, CHOSEN_PANE_RIGHT_X, FRAME_BOTTOM_Y, PIXEL_SET);
    draw_text(screen, "===>", ARROW_X, ARROW_Y);

    char text[TEXT_BYTES];
    const int pages = page_count(count);
    const std::int16_t text_x = pane == Pane::FILES ? FILE_TEXT_X : CHOSEN_TEXT_X;
    if (pane == Pane::FILES)
        std::snprintf(text, sizeof text, "File list (page:%2d/%2d)", page + 1, pages);
    else
        std::snprintf(text, sizeof text, "%2d Files (page:%2d/%2d)", count, page + 1, pages);
    draw_text(screen, text, text_x, PANE_TITLE_Y);

    for (std::int16_t line = 0; line < LINES_PER_PAGE; ++line) {
        const int entry = page * LINES_PER_PAGE + line;
        const char* shown = BLANK_LINE;
        if (entry <= count - 1) {
            // A name shows in a column of 12 characters; longer host names
            // are cut there, the catalogue keeps them whole.
            if (pane == Pane::FILES) {
                const auto index = static_cast<std::int16_t>(entry);
                std::snprintf(text, sizeof text, "%-12.12s(%2dHoles)", catalogue_name(catalogue, index),
                              static_cast<int>(catalogue_holes(catalogue, index)));
            } else {
                std::snprintf(text, sizeof text, "%2d:%-12.12s", entry + 1, catalogue_name(catalogue, chosen[entry]));
            }
            shown = text;
        }
        draw_text(screen, shown, text_x, pane_line_y(line));
    }
}

void draw_cursor_marker(FrameBuffer& screen, std::int16_t row)
{
    draw_text(screen, ">", MARKER_X, pane_line_y(row));
}

void erase_cursor_marker(FrameBuffer& screen, std::int16_t row)
{
    draw_text(screen, " ", MARKER_X, pane_line_y(row));
}

} // namespace tarvell

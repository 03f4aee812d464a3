#include "editor/editor_screen.hpp"

#include "screenlib/console.hpp"
#include "screenlib/frame_buffer.hpp"
#include "screenlib/panel_font.hpp"
#include "screenlib/picture.hpp"
#include "screenlib/picture_grid.hpp"

#include <cstddef>
#include <cstring>
#include <span>

namespace tarvell {

namespace {

constexpr const char* TERRAIN_HELP_FIRST = "[Enter]Save   [N]New [/]Hole";
constexpr const char* TERRAIN_HELP_SECOND = "[Space]Change View   [*]Par";
constexpr const char* SLOPE_HELP_FIRST = "[*]Par  [Enter]Save  ";
constexpr const char* SLOPE_HELP_SECOND = "[/]Hole [Space]Change";

// Stands in for a character of the name that the panel font has no glyph
// for; marks the last cell of a name cut to the area.
constexpr char MISSING_GLYPH_STAND_IN = '?';
constexpr char CUT_NAME_MARK = '>';

std::int16_t legend_row_y(int row)
{
    return static_cast<std::int16_t>(LEGEND_ROW_SPACING_PX * row);
}

void draw_terrain_panel(Machine& machine, const Editor& state)
{
    FrameBuffer& screen = machine.video();
    draw_text(screen, TERRAIN_HELP_FIRST, TERRAIN_HELP_X, HELP_FIRST_LINE_Y);
    draw_text(screen, TERRAIN_HELP_SECOND, TERRAIN_HELP_X, HELP_SECOND_LINE_Y);
    for (int row = 0; row < TERRAIN_LEGEND_ROWS; ++row)
        draw_text(screen, TERRAIN_LEGEND[row], LEGEND_TEXT_X, legend_row_y(row));
    // The ring (code 7) has no legend row: codes 8 and 9 take rows 7 and 8.
    for (int code = 0; code < TERRAIN_CODES; ++code) {
        if (code == TERRAIN_GREEN_RING)
            continue;
        const int row = code < TERRAIN_GREEN_RING ? code : code - 1;
        or_picture(screen, state.terrain_pictures[code], LEGEND_PICTURE_X, legend_row_y(row));
    }
}

void draw_slope_panel(Machine& machine, const Editor& state)
{
    FrameBuffer& screen = machine.video();
    draw_text(screen, SLOPE_HELP_FIRST, SLOPE_HELP_X, HELP_FIRST_LINE_Y);
    draw_text(screen, SLOPE_HELP_SECOND, SLOPE_HELP_X, HELP_SECOND_LINE_Y);
    for (int row = 0; row < SLOPE_LEGEND_ROWS; ++row)
        draw_text(screen, SLOPE_LEGEND[row], LEGEND_TEXT_X, legend_row_y(row));
    for (int code = 0; code < SLOPE_CODES; ++code)
        or_picture(screen, state.slope_pictures[code], LEGEND_PICTURE_X, legend_row_y(code));
}

// What the file name area shows for a name: 12 cells, each a character
// the font has. text must hold 13 bytes.
void file_name_area_text(const char* name, char* text)
{
    const std::size_t length = std::strlen(name);
    const bool cut = length > static_cast<std::size_t>(FILE_NAME_AREA_CHARS);
    // Always the whole area, so that a shorter name erases a longer one.
    for (int i = 0; i < FILE_NAME_AREA_CHARS; ++i) {
        const auto c = static_cast<unsigned char>(static_cast<std::size_t>(i) < length ? name[i] : ' ');
        text[i] = (c >= PANEL_FONT_FIRST && c <= PANEL_FONT_LAST) ? static_cast<char>(c) : MISSING_GLYPH_STAND_IN;
    }
    if (cut)
        text[FILE_NAME_AREA_CHARS - 1] = CUT_NAME_MARK;
    text[FILE_NAME_AREA_CHARS] = '\0';
}

} // namespace

void draw_cell(Machine& machine, const Editor& state, std::int16_t x, std::int16_t y, std::int16_t code)
{
    if (x < 0 || x >= GRID_COLUMNS || y < 0 || y >= GRID_ROWS)
        return;
    // Codes outside the tables come only from a damaged or foreign file;
    // their cell keeps what it showed.
    if (state.view == View::TERRAIN) {
        if (terrain_in_table(code))
            put_picture(machine.video(), state.terrain_pictures[code], cell_left_px(x), cell_top_px(y));
    } else {
        if (slope_in_table(code))
            put_picture(machine.video(), state.slope_pictures[code], cell_left_px(x), cell_top_px(y));
    }
}

void draw_panel(Machine& machine, const Editor& state)
{
    set_cursor(machine, 0, state.bottom_row);
    machine.print("[ Hole%2d/%2d (Par%d) ]", state.current_hole, state.total_holes, state.edited.hole.par);
    draw_box(machine.video(), 0, 0, GRID_FRAME_RIGHT_PX, GRID_FRAME_BOTTOM_PX, PIXEL_SET);
    if (state.view == View::TERRAIN)
        draw_terrain_panel(machine, state);
    else
        draw_slope_panel(machine, state);
}

void show_file_name(Machine& machine, const Editor& state)
{
    char text[FILE_NAME_AREA_CHARS + 1];
    file_name_area_text(state.edited.course_file_name, text);
    draw_text(machine.video(), text, FILE_NAME_X, FILE_NAME_Y);
}

void tell_document(Machine& machine, const Editor& state)
{
    machine.set_document(state.edited.course_file_name, state.current_hole, state.total_holes);
}

void toggle_view(Machine& machine, Editor& state)
{
    state.view = state.view == View::TERRAIN ? View::SLOPE : View::TERRAIN;
    clear_screen(machine.video());
    // The whole grid in one call, from the tables prepared at loading: the
    // same pixels as draw_cell on every cell, column by column.
    const HoleMap& hole = state.edited.hole;
    constexpr std::size_t CELLS = std::size_t{PLANE_CELLS};
    if (state.view == View::TERRAIN)
        put_picture_grid(machine.video(), state.terrain_pictures, state.terrain_grid_pictures,
                         std::span(&hole.terrain[0][0], CELLS), GRID_COLUMNS, GRID_ROWS, cell_left_px(0),
                         cell_top_px(0), CELL_SIZE_PX);
    else
        put_picture_grid(machine.video(), state.slope_pictures, state.slope_grid_pictures,
                         std::span(&hole.slope[0][0], CELLS), GRID_COLUMNS, GRID_ROWS, cell_left_px(0), cell_top_px(0),
                         CELL_SIZE_PX);
}

void toggle_cursor_mark(Machine& machine, const Editor& state)
{
    fill_box(machine.video(), cell_left_px(state.cursor_x), cell_top_px(state.cursor_y),
             static_cast<std::int16_t>(cell_left_px(state.cursor_x) + CELL_SIZE_PX - 1),
             static_cast<std::int16_t>(cell_top_px(state.cursor_y) + CELL_SIZE_PX - 1), PIXEL_TOGGLE);
}

} // namespace tarvell

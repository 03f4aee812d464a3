/*
 * Turns mouse events into cursor moves and paint_by_key calls, so the painting rules hold for the
 * mouse as for the keyboard. take_mouse compares the left button with its state after the last
 * event and passes the event to press or drag. What must last between events, the button, the
 * drag's cell and one letter per view, is kept in state.mouse.
 */
#include "editor/mouse_editing.hpp"

#include "editor/editor.hpp"
#include "editor/editor_screen.hpp"
#include "editor/painting_rules.hpp"

#include <cstdlib>
#include <cstring>

namespace tarvell {

namespace {

// The legend's letters, row by row, in each view.
constexpr const char* TERRAIN_LETTERS = "abcdefgij";
constexpr const char* SLOPE_LETTERS = "abcdef";
// A legend entry reaches from its text to the right edge of its picture,
// and down the picture's height.
constexpr std::int16_t LEGEND_RIGHT_PX = LEGEND_PICTURE_X + CELL_SIZE_PX - 1;
constexpr std::int16_t LEGEND_ENTRY_HEIGHT_PX = CELL_SIZE_PX;

const char* view_letters(const Editor& state)
{
    return state.view == View::TERRAIN ? TERRAIN_LETTERS : SLOPE_LETTERS;
}

std::uint8_t& view_letter(Editor& state)
{
    return state.view == View::TERRAIN ? state.mouse.terrain_letter : state.mouse.slope_letter;
}

// Paints the view's letter at cell (x, y) as if it were typed there.
void paint_at(Machine& machine, Editor& state, std::int16_t x, std::int16_t y)
{
    state.cursor_x = x;
    state.cursor_y = y;
    const std::uint8_t letter = view_letter(state);
    // Without a letter yet, the cursor still follows the pointer.
    if (letter != 0)
        paint_by_key(machine, state, letter);
}

// Every cell from the drag's cell to (x, y) in turn, the first left out,
// on the straight line between them.
void paint_along(Machine& machine, Editor& state, std::int16_t x, std::int16_t y)
{
    // Integer line stepping: error decides whether the next step goes along x, y or both. From
    // (2,3) to (5,4), dx is 3, dy is -1 and error starts at 2; the cells painted are (3,3), (4,4)
    // and (5,4).
    int cx = state.mouse.drag_x;
    int cy = state.mouse.drag_y;
    const int dx = std::abs(x - cx);
    const int dy = -std::abs(y - cy);
    const int step_x = cx < x ? 1 : -1;
    const int step_y = cy < y ? 1 : -1;
    int error = dx + dy;
    while (cx != x || cy != y) {
        // Taken once for both tests, because the first one changes error.
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            cx += step_x;
        }
        if (twice <= dx) {
            error += dx;
            cy += step_y;
        }
        paint_at(machine, state, static_cast<std::int16_t>(cx), static_cast<std::int16_t>(cy));
    }
}

void press(Machine& machine, Editor& state, const MouseEvent& event)
{
    std::int16_t x = 0;
    std::int16_t y = 0;
    if (cell_under_pixel(event.x, event.y, x, y)) {
        state.cursor_x = x;
        state.cursor_y = y;
        state.mouse.dragging = true;
        state.mouse.drag_x = x;
        state.mouse.drag_y = y;
        return;
    }
    const std::uint8_t letter = legend_letter_under_pixel(state, event.x, event.y);
    if (letter != 0) {
        // Noted before painting, so a later drag uses this letter even if the rules refuse it
        // here.
        note_typed_letter(state, letter);
        paint_by_key(machine, state, letter);
    }
}

void drag(Machine& machine, Editor& state, const MouseEvent& event)
{
    std::int16_t x = 0;
    std::int16_t y = 0;
    if (!cell_under_pixel(event.x, event.y, x, y)) {
        // The drag stays open, but its cell is forgotten, so coming back elsewhere draws no line
        // across the gap.
        state.mouse.drag_x = -1;
        state.mouse.drag_y = -1;
        return;
    }
    if (x == state.mouse.drag_x && y == state.mouse.drag_y)
        return;
    // Back on the grid after leaving it: the cell it comes in by.
    if (state.mouse.drag_x < 0)
        paint_at(machine, state, x, y);
    else
        paint_along(machine, state, x, y);
    // Set only after painting, as paint_along starts from the old cell.
    state.mouse.drag_x = x;
    state.mouse.drag_y = y;
}

} // namespace

std::int16_t cell_under_pixel(std::int16_t px, std::int16_t py, std::int16_t& x, std::int16_t& y)
{
    // Pixels left of or above the grid must go here: the division below rounds toward zero and
    // would put them in column or row 0.
    if (px < cell_left_px(0) || px >= cell_left_px(GRID_COLUMNS) || py < cell_top_px(0) || py >= cell_top_px(GRID_ROWS))
        return 0;
    x = static_cast<std::int16_t>((px - cell_left_px(0)) / CELL_SIZE_PX);
    y = static_cast<std::int16_t>((py - cell_top_px(0)) / CELL_SIZE_PX);
    return 1;
}

std::uint8_t legend_letter_under_pixel(const Editor& state, std::int16_t px, std::int16_t py)
{
    if (px < LEGEND_TEXT_X || px > LEGEND_RIGHT_PX || py < 0)
        return 0;
    // With rows 20 pixels apart and entries 16 high, y 45 gives row 2, offset 5, the letter "c"; y
    // 37 gives offset 17, in the gap between entries.
    const int row = py / LEGEND_ROW_SPACING_PX;
    const char* letters = view_letters(state);
    if (row >= static_cast<int>(std::strlen(letters)) || py % LEGEND_ROW_SPACING_PX >= LEGEND_ENTRY_HEIGHT_PX)
        return 0;
    return static_cast<std::uint8_t>(letters[row]);
}

void note_typed_letter(Editor& state, std::uint8_t character)
{
    // strchr also finds the terminating zero, so character 0 has to be ruled out first.
    if (character != 0 && std::strchr(view_letters(state), character) != nullptr)
        view_letter(state) = character;
}

void take_mouse(Machine& machine, Editor& state, const MouseEvent& event)
{
    // Read before the new buttons overwrite it; only a change from up to down counts as a press.
    const bool was_down = (state.mouse.buttons & MOUSE_LEFT) != 0;
    const bool down = (event.buttons & MOUSE_LEFT) != 0;
    state.mouse.buttons = event.buttons;
    if (down && !was_down)
        press(machine, state, event);
    else if (down && state.mouse.dragging)
        drag(machine, state, event);
    else if (!down)
        state.mouse.dragging = false;
}

} // namespace tarvell

#include "editor/painting_rules.hpp"

#include "editor/editor_screen.hpp"

namespace tarvell {

namespace {

// Writes code into the 3 x 3 block around the cursor (column by column),
// skipping cells beyond the grid's edge: a centre on the edge can only come
// from a loaded file. Returns whether the block covered the tee.
bool fill_block_around_cursor(Machine& machine, Editor& state, std::int16_t code)
{
    bool covered_tee = false;
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            const auto x = static_cast<std::int16_t>(state.cursor_x + dx);
            const auto y = static_cast<std::int16_t>(state.cursor_y + dy);
            if (!inside_grid(x, y))
                continue;
            covered_tee = covered_tee || state.edited.hole.terrain[x][y] == TERRAIN_TEE;
            state.edited.hole.terrain[x][y] = code;
            draw_cell(machine, state, x, y, code);
        }
    }
    return covered_tee;
}

bool green_centre_allowed(const Editor& state)
{
    return state.cursor_x >= GREEN_CENTRE_MIN_X && state.cursor_x <= GREEN_CENTRE_MAX_X &&
           state.cursor_y >= GREEN_CENTRE_MIN_Y && state.cursor_y <= GREEN_CENTRE_MAX_Y;
}

void lay_green(Machine& machine, Editor& state)
{
    // A tee under the new green is gone, so its flag must go too, or the
    // hole could be saved without a tee and no new tee could be placed.
    if (fill_block_around_cursor(machine, state, TERRAIN_GREEN_RING))
        state.edited.has_tee = 0;
    state.edited.has_green = 1;
    paint_cell(machine, state, TERRAIN_GREEN);
}

void paint_terrain(Machine& machine, Editor& state, std::uint8_t character)
{
    EditedHole& edited = state.edited;
    const std::int16_t cell = cursor_cell(state);
    switch (character) {
    case 'a':
        if (!edited.has_tee && cell != TERRAIN_GREEN && cell != TERRAIN_GREEN_RING) {
            edited.has_tee = 1;
            paint_cell(machine, state, TERRAIN_TEE);
        }
        return;
    case 'g':
        if (cell != TERRAIN_GREEN_RING && green_centre_allowed(state) && !edited.has_green)
            lay_green(machine, state);
        return;
    case 'b':
    case 'c':
    case 'd':
    case 'e':
    case 'f':
    case 'i':
    case 'j': {
        const auto code = static_cast<std::int16_t>(character - 'a');
        if (cell == TERRAIN_GREEN) {
            // The green goes as a whole, its ring with it.
            if (fill_block_around_cursor(machine, state, code))
                edited.has_tee = 0;
            edited.has_green = 0;
            return;
        }
        if (cell == TERRAIN_TEE)
            edited.has_tee = 0;
        paint_cell(machine, state, code);
        return;
    }
    default: return;
    }
}

void paint_slope(Machine& machine, Editor& state, std::uint8_t character)
{
    EditedHole& edited = state.edited;
    switch (character) {
    case 'e':
        if (!edited.has_cup) {
            edited.has_cup = 1;
            paint_cell(machine, state, SLOPE_CUP);
        }
        return;
    case 'a':
    case 'b':
    case 'c':
    case 'd':
    case 'f':
        if (cursor_cell(state) == SLOPE_CUP)
            edited.has_cup = 0;
        paint_cell(machine, state, static_cast<std::int16_t>(character - 'a'));
        return;
    default: return;
    }
}

} // namespace

void paint_cell(Machine& machine, Editor& state, std::int16_t code)
{
    cursor_cell(state) = code;
    draw_cell(machine, state, state.cursor_x, state.cursor_y, code);
}

void paint_by_key(Machine& machine, Editor& state, std::uint8_t character)
{
    if (state.view == View::TERRAIN)
        paint_terrain(machine, state, character);
    else
        paint_slope(machine, state, character);
}

void shift_copy(Machine& machine, Editor& state, std::int16_t previous_code)
{
    const std::int16_t cell = cursor_cell(state);
    bool copies = false;
    if (state.view == View::TERRAIN) {
        // The tee is never copied either: a copied tee would be a second
        // tee, or a tee behind a cleared flag.
        copies = cell != TERRAIN_GREEN_RING && cell != TERRAIN_GREEN && cell != TERRAIN_TEE &&
                 previous_code != TERRAIN_GREEN_RING && previous_code != TERRAIN_GREEN && previous_code != TERRAIN_TEE;
    } else {
        copies = cell != SLOPE_CUP && previous_code != SLOPE_CUP;
    }
    if (copies)
        paint_cell(machine, state, previous_code);
}

} // namespace tarvell

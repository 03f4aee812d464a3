#include "editor/command_loop.hpp"

#include "screenlib/console.hpp"
#include "editor/editor_commands.hpp"
#include "editor/editor_screen.hpp"
#include "editor/painting_rules.hpp"

namespace tarvell {

namespace {

// Moves the cursor for an arrow key; false for any other key.
bool move_cursor(Editor& state, std::uint8_t scan_code)
{
    switch (scan_code) {
    case SCAN_UP:
        if (state.cursor_y > 0)
            --state.cursor_y;
        return true;
    case SCAN_LEFT:
        if (state.cursor_x > 0)
            --state.cursor_x;
        return true;
    case SCAN_RIGHT:
        if (state.cursor_x < GRID_COLUMNS - 1)
            ++state.cursor_x;
        return true;
    case SCAN_DOWN:
        if (state.cursor_y < GRID_ROWS - 1)
            ++state.cursor_y;
        return true;
    default: return false;
    }
}

} // namespace

std::int16_t shift_held(Machine& machine)
{
    return static_cast<std::int16_t>(shift_state(machine) & (SHIFT_RIGHT | SHIFT_LEFT));
}

void run_command_loop(Machine& machine, Editor& state)
{
    for (;;) {
        toggle_cursor_mark(machine, state);
        const std::int16_t previous_code = cursor_cell(state);
        // read_key waits for the key itself, and a key of code 0000h
        // (Ctrl+Break) ends the wait like any other.
        const std::uint16_t key = read_key(machine);
        toggle_cursor_mark(machine, state);
        if (!move_cursor(state, key_scan_code(key)))
            paint_by_key(machine, state, key_character(key));
        if (shift_held(machine))
            shift_copy(machine, state, previous_code);
        if (run_command(machine, state, key_character(key)) == CommandResult::LEAVE)
            return;
    }
}

} // namespace tarvell

#include "editor/command_loop.hpp"

#include "screenlib/console.hpp"
#include "editor/editor_commands.hpp"
#include "editor/editor_screen.hpp"
#include "editor/edit_history.hpp"
#include "editor/mouse_editing.hpp"
#include "editor/painting_rules.hpp"

namespace tarvell {

namespace {

constexpr std::uint8_t CTRL_Y = 0x19;
constexpr std::uint8_t CTRL_Z = 0x1A;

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

// What a pass changed is one change, except while a drag goes on; the
// host hears whether the hole now differs from its file.
void end_pass(Machine& machine, Editor& state)
{
    if (!drag_open(state.mouse))
        note_change(state);
    tell_unsaved(machine, state);
}

// Ctrl+Z takes back the last change, Ctrl+Y and Ctrl+Shift+Z do it again;
// true for those keys, which do nothing else. The old editor did nothing
// with either character; a key with an arrow's scan code stays an arrow,
// whatever its character.
bool undo_or_redo(Machine& machine, Editor& state, KeyCode key)
{
    const std::uint8_t scan_code = key_scan_code(key);
    if (scan_code == SCAN_UP || scan_code == SCAN_LEFT || scan_code == SCAN_RIGHT || scan_code == SCAN_DOWN)
        return false;
    const std::uint8_t character = key_character(key);
    if (character == CTRL_Z && !shift_held(machine)) {
        undo_change(machine, state);
        return true;
    }
    if (character == CTRL_Z || character == CTRL_Y) {
        redo_change(machine, state);
        return true;
    }
    return false;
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
        // The wait is for the key itself, and a key of code 0000h
        // (Ctrl+Break) ends it like any other; a mouse event ends it too.
        const InputEvent input = machine.take_input();
        toggle_cursor_mark(machine, state);
        if (input.is_mouse) {
            take_mouse(machine, state, input.mouse);
            end_pass(machine, state);
            continue;
        }
        const std::uint16_t key = input.key.code;
        // A key ends a drag and its change, so that the key's own is a
        // change of its own.
        end_drag(state.mouse);
        note_change(state);
        if (undo_or_redo(machine, state, key)) {
            tell_unsaved(machine, state);
            continue;
        }
        if (!move_cursor(state, key_scan_code(key))) {
            note_typed_letter(state, key_character(key));
            paint_by_key(machine, state, key_character(key));
        }
        if (shift_held(machine))
            shift_copy(machine, state, previous_code);
        if (run_command(machine, state, key_character(key)) == CommandResult::LEAVE)
            return;
        end_pass(machine, state);
    }
}

} // namespace tarvell

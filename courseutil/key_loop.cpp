#include "courseutil/key_loop.hpp"

#include "screenlib/console.hpp"
#include "courseutil/list_screen.hpp"

namespace tarvell {

namespace {

void draw_chosen_pane(Machine& machine, const Courseutil& state)
{
    draw_list_screen(machine.video(), state.catalogue, Pane::CHOSEN, state.chosen.view_page, state.chosen.count,
                     state.chosen.entries);
}

void draw_file_pane(Machine& machine, const Courseutil& state)
{
    draw_list_screen(machine.video(), state.catalogue, Pane::FILES, state.cursor.page, state.catalogue.count,
                     state.chosen.entries);
}

} // namespace

int run_key_loop(Machine& machine, Courseutil& state)
{
    for (;;) {
        draw_cursor_marker(machine.video(), state.cursor.row);
        // The wait tells a key of code 0000h from none, so such a key is
        // read (and then does nothing) instead of stalling it; a mouse event
        // ends it too.
        const InputEvent input = machine.take_input();
        erase_cursor_marker(machine.video(), state.cursor.row);
        if (input.is_mouse) {
            // A double click on a file adds it, as A does.
            if (take_file_click(state.clicks, state.cursor, state.catalogue.count, input.mouse, machine.ticks()) ==
                    FileClick::DOUBLE &&
                add_chosen(state.chosen, cursor_entry(state.cursor)) == 1)
                draw_chosen_pane(machine, state);
            continue;
        }
        const KeyCode key = input.key.code;

        switch (key_character(key)) {
        case 27:
        case 'Q':
        case 'q': return 0;
        case ' ':
            if (turn_chosen_page(state.chosen) == 1)
                draw_chosen_pane(machine, state);
            break;
        case 'A':
        case 'a':
            if (add_chosen(state.chosen, cursor_entry(state.cursor)) == 1)
                draw_chosen_pane(machine, state);
            break;
        case 'D':
        case 'd':
            if (drop_chosen(state.chosen) == 1)
                draw_chosen_pane(machine, state);
            break;
        case 'C':
        case 'c':
            connect_courses(machine, state.catalogue, state.connect, state.chosen.count, state.chosen.entries);
            return 1;
        case 'E':
        case 'e': divide_course(machine, state.catalogue, state.divide, cursor_entry(state.cursor)); return 1;
        default: break;
        }

        // Every key that did not end the program moves the cursor by its
        // scan code, whatever its character.
        if (move_file_cursor(state.cursor, key_scan_code(key), state.catalogue.count) == 1)
            draw_file_pane(machine, state);
    }
}

} // namespace tarvell

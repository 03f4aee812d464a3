#include "editor/editor_commands.hpp"

#include "screenlib/console.hpp"
#include "course/course_file.hpp"
#include "editor/save_dialog.hpp"
#include "editor/edit_history.hpp"
#include "editor/editor_screen.hpp"
#include "screenlib/frame_buffer.hpp"
#include "editor/typed_number.hpp"

namespace tarvell {

namespace {

constexpr std::uint8_t ESC = 0x1B;
constexpr std::uint8_t CARRIAGE_RETURN = 0x0D;
constexpr std::uint8_t LINE_FEED = 0x0A;
// An answer line holds at most 79 characters.
constexpr std::int16_t ANSWER_BYTES = 80;

// The erasing texts, each as long as what it erases.
constexpr const char* BLANKS_15 = "               ";
constexpr const char* BLANKS_19 = "                   ";

bool is_yes(std::int16_t c)
{
    return c == 'y' || c == 'Y';
}

// One ask of "Hole:" or "Par:": erase the row, ask, read a line with the
// text cursor shown. 1 with the line's number in value; 0 for a line too
// long or a number beyond 16 bits, which count as wrong answers.
std::int16_t ask_number(Machine& machine, Editor& state, const char* question, std::int16_t& value)
{
    set_cursor(machine, 0, prompt_row(state));
    machine.write_output(BLANKS_15);
    set_cursor(machine, 0, prompt_row(state));
    machine.write_output(question);
    cursor_on(machine);
    char line[ANSWER_BYTES];
    const std::int16_t fit = machine.read_line(line, ANSWER_BYTES);
    cursor_off(machine);
    if (!fit)
        return 0;
    return typed_number(line, value);
}

// The answer to a yes/no question: the character of the next key. A key
// without a character answers no; taking its scan code instead, as a DOS
// console read does, would let Shift+F6 (59h, "Y") leave the editor or
// drop the course with its unsaved changes.
std::uint8_t answer_key(Machine& machine)
{
    return key_character(read_key(machine));
}

} // namespace

CommandResult confirm_exit(Machine& machine, Editor& state)
{
    write_text_at(machine, 0, prompt_row(state), " Exit OK? (Y/N)");
    if (is_yes(answer_key(machine)))
        return CommandResult::LEAVE;
    write_text_at(machine, 0, prompt_row(state), BLANKS_15);
    return CommandResult::GO_ON;
}

void confirm_new_course(Machine& machine, Editor& state)
{
    write_text_at(machine, 0, prompt_row(state), " New file OK? (Y/N)");
    if (is_yes(answer_key(machine))) {
        new_course(machine, state);
        state.edited.course_file_name[0] = '\0';
        show_file_name(machine, state);
        tell_document(machine, state);
    }
    write_text_at(machine, 0, prompt_row(state), BLANKS_19);
}

void new_course(Machine& machine, Editor& state)
{
    state.total_holes = 1;
    state.current_hole = 1;
    state.cursor_x = 0;
    state.cursor_y = 0;
    make_new_hole(state.edited.hole);
    state.view = View::TERRAIN;
    state.edited.has_green = 0;
    state.edited.has_tee = 0;
    state.edited.has_cup = 0;
    clear_screen(machine.video());
    draw_panel(machine, state);
    for (std::int16_t y = 0; y < GRID_ROWS; ++y) {
        for (std::int16_t x = 0; x < GRID_COLUMNS; ++x)
            draw_cell(machine, state, x, y, TERRAIN_ROUGH);
    }
    start_history(state);
}

void choose_hole(Machine& machine, Editor& state)
{
    std::int16_t hole = 0;
    while (!ask_number(machine, state, "Hole:", hole) || hole < 1 || hole > state.total_holes) {
    }
    state.current_hole = hole;
    clear_screen(machine.video());
    load_hole(machine.files(), state.edited, state.current_hole);
    state.view = View::TERRAIN;
    // After a failed load the flags are what all the cells say, the ones
    // the load did not reach included.
    EditedHole& edited = state.edited;
    note_hole_flags(edited);
    for (std::int16_t y = 0; y < GRID_ROWS; ++y)
        for (std::int16_t x = 0; x < GRID_COLUMNS; ++x)
            draw_cell(machine, state, x, y, edited.hole.terrain[x][y]);
    draw_panel(machine, state);
    tell_document(machine, state);
    start_history(state);
}

void ask_par(Machine& machine, Editor& state)
{
    std::int16_t par = 0;
    while (!ask_number(machine, state, "Par:", par) || par < LOWEST_PAR || par > HIGHEST_PAR) {
    }
    state.edited.hole.par = par;
    set_cursor(machine, 0, prompt_row(state));
    machine.write_output(BLANKS_15);
}

void save_when_complete(Machine& machine, Editor& state)
{
    const EditedHole& edited = state.edited;
    if (!edited.has_cup || !edited.has_tee || !edited.has_green)
        return;
    save_hole(machine, state.console_input, state.edited, state.current_hole, prompt_row(state));
    note_file_hole(machine, state);
    show_file_name(machine, state);
    // A save may give the course a name, or leave it without one.
    tell_document(machine, state);
}

CommandResult run_command(Machine& machine, Editor& state, std::uint8_t character)
{
    switch (character) {
    case ESC: return confirm_exit(machine, state);
    case 'n':
    case 'N': confirm_new_course(machine, state); break;
    case '/':
        // choose_hole draws the panel of the hole it shows.
        if (state.total_holes > 1)
            choose_hole(machine, state);
        break;
    case '*':
        ask_par(machine, state);
        draw_panel(machine, state);
        break;
    case ' ':
        toggle_view(machine, state);
        draw_panel(machine, state);
        break;
    case CARRIAGE_RETURN:
    case LINE_FEED: save_when_complete(machine, state); break;
    default: break;
    }
    return CommandResult::GO_ON;
}

} // namespace tarvell

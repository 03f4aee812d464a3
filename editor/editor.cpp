// Start-up of the editor, in its fixed order, and its one way out.

#include "editor/editor.hpp"

#include "editor/command_loop.hpp"
#include "editor/edit_history.hpp"
#include "screenlib/console.hpp"
#include "course/course_file.hpp"
#include "editor/editor_screen.hpp"
#include "platform/installed_data.hpp"
#include "screenlib/frame_buffer.hpp"
#include "screenlib/picture.hpp"
#include "screenlib/picture_grid.hpp"

namespace tarvell {

namespace {

constexpr const char* PICTURE_FILE_ERROR = "error: vendrall.cg2\n";

// Loads the 16 cell pictures in file order; 0 at the first one missing.
// The picture file is the current folder's, else the installed one.
std::int16_t load_pictures(Machine& machine, Editor& state)
{
    char picture_file[DATA_PATH_BYTES];
    find_data_file(machine.files(), PICTURE_FILE_NAME, picture_file);
    if (load_pictures_in_order(machine.files(), picture_file, 0, state.terrain_pictures) != TERRAIN_CODES ||
        load_pictures_in_order(machine.files(), picture_file, FIRST_SLOPE_PICTURE, state.slope_pictures) != SLOPE_CODES)
        return 0;
    prepare_grid_pictures(state.terrain_pictures, state.terrain_grid_pictures);
    prepare_grid_pictures(state.slope_pictures, state.slope_grid_pictures);
    return 1;
}

// Shows the text cursor again and leaves a clear screen behind.
int leave_editor(Machine& machine, int status)
{
    cursor_on(machine);
    clear_screen(machine.video());
    return status;
}

void start_new_hole(Editor& state)
{
    fill_hole(state.edited.hole, TERRAIN_ROUGH, SLOPE_LEVEL);
}

} // namespace

int run_editor(Machine& machine, Editor& state, int argc, const char* const* argv)
{
    state.bottom_row = last_text_row(machine);
    state.total_holes = 1;
    state.cursor_x = 0;
    state.cursor_y = 0;
    state.edited.hole.par = NEW_HOLE_PAR;

    // A name too long for the 79-character buffer is refused rather than
    // cut, since a cut name may be another file: the editor then starts on
    // a new hole without a name.
    state.edited.course_file_name[0] = '\0';
    if (argc > 1 && argv[1] != nullptr && set_course_file_name(state.edited, argv[1])) {
        const std::int16_t holes = count_holes(machine.files(), state.edited);
        if (holes > 0)
            state.total_holes = holes;
        else
            start_new_hole(state);
    } else {
        start_new_hole(state);
    }

    cursor_off(machine);
    state.current_hole = 1;
    load_hole(machine.files(), state.edited, 1);

    if (!load_pictures(machine, state)) {
        // The message stays on the screen, which the host keeps until a
        // key, and goes to standard error as well, for a run that shows no
        // screen.
        machine.write_output(PICTURE_FILE_ERROR);
        machine.write_error(PICTURE_FILE_ERROR);
        cursor_on(machine);
        return PICTURE_FILE_ERROR_STATUS;
    }

    toggle_view(machine, state);
    draw_panel(machine, state);
    show_file_name(machine, state);
    tell_document(machine, state);
    start_history(state);

    run_command_loop(machine, state);
    return leave_editor(machine, 0);
}

int run_editor(Machine& machine, int argc, const char* const* argv)
{
    Editor state;
    return run_editor(machine, state, argc, argv);
}

} // namespace tarvell

#pragma once
// The course editor vendrall: start-up, the screen and the command loop.
//
// run_editor starts the editor on the course file named by argv[1] (or on
// a new one-hole course without one), then runs the command loop until the
// user confirms Esc, and returns the exit status: 0 after Esc, 1 when the
// picture file is missing or short. A test gives it a fresh Machine; the
// second form lets the test look at the editor's state afterwards, also
// when the host ended the run (keys used up) by a MachineHalt.
//
// Everything the editor keeps for its whole run is one plain structure,
// Editor: the hole with its file name and flags, the cursor, the view, the
// hole numbers, the prompt rows, the 16 cell pictures (also in the form
// the grid is drawn from), the console input, the undo history and the
// mouse's drag. A fresh Editor is an
// editor that has not started yet.

#include "course/course_file.hpp"
#include "course/hole_record.hpp"
#include "holes/cell_tables.hpp"
#include "editor/edit_history.hpp"
#include "editor/mouse_editing.hpp"
#include "platform/machine.hpp"
#include "screenlib/console.hpp"
#include "screenlib/picture.hpp"
#include "screenlib/picture_grid.hpp"

#include <cstdint>

namespace tarvell {

// Which plane of the hole the grid shows.
enum class View : std::int16_t {
    TERRAIN = 0,
    SLOPE = 1,
};

struct Editor {
    EditedHole edited{}; // the HoleMap, course_file_name, has_tee, has_green, has_cup
    std::int16_t cursor_x = 0;
    std::int16_t cursor_y = 0;
    // The start-up's toggle_view turns this into View::TERRAIN.
    View view = View::SLOPE;
    std::int16_t current_hole = 0;
    std::int16_t total_holes = 0;
    std::int16_t bottom_row = 0; // text row of the title; the prompt row is the one above
    std::uint16_t terrain_pictures[TERRAIN_CODES][PICTURE_WORDS] = {};
    std::uint16_t slope_pictures[SLOPE_CODES][PICTURE_WORDS] = {};
    // The two tables as the grid is drawn from them, prepared again each
    // time their pictures are loaded.
    GridPictures terrain_grid_pictures = {};
    GridPictures slope_grid_pictures = {};
    ConsoleInput console_input{}; // direct console input's pending byte
    EditHistory history{};        // undo and redo of the shown hole
    MouseEditing mouse{};         // the mouse's drag and painting letters
};

// The console row of every question and message.
inline std::int16_t prompt_row(const Editor& state)
{
    return static_cast<std::int16_t>(state.bottom_row - 1);
}

// The cursor cell's code in the plane of the current view.
inline std::int16_t& cursor_cell(Editor& state)
{
    HoleMap& hole = state.edited.hole;
    return state.view == View::TERRAIN ? hole.terrain[state.cursor_x][state.cursor_y]
                                       : hole.slope[state.cursor_x][state.cursor_y];
}

int run_editor(Machine& machine, int argc, const char* const* argv);
int run_editor(Machine& machine, Editor& state, int argc, const char* const* argv);

// Exit status when the pictures cannot be loaded.
inline constexpr int PICTURE_FILE_ERROR_STATUS = 1;

} // namespace tarvell

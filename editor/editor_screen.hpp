#pragma once
// The editor's screen: grid cells of 16 x 16 pixels at (16x + 1, 16y + 1)
// inside a one-pixel frame, the legend and key help of the current view
// to the right of and below the grid, the file name area, and the title
// line on the last text row.

#include "editor/editor.hpp"
#include "holes/cell_layout.hpp"
#include "platform/machine.hpp"

#include <cstdint>

namespace tarvell {

// Pixel layout, around the grid's (holes/cell_layout.hpp).
inline constexpr std::int16_t LEGEND_TEXT_X = 496;
inline constexpr std::int16_t LEGEND_PICTURE_X = 600;
inline constexpr std::int16_t LEGEND_ROW_SPACING_PX = 20;
inline constexpr std::int16_t TERRAIN_HELP_X = 250;
inline constexpr std::int16_t SLOPE_HELP_X = 300;
inline constexpr std::int16_t HELP_FIRST_LINE_Y = 180;
inline constexpr std::int16_t HELP_SECOND_LINE_Y = 190;
inline constexpr std::int16_t FILE_NAME_X = 496;
inline constexpr std::int16_t FILE_NAME_Y = 190;
inline constexpr int FILE_NAME_AREA_CHARS = 12;

// Draws the current view's picture of code at cell (x, y), opaque. A code
// without a picture draws nothing, and so does a cell outside the grid.
void draw_cell(Machine& machine, const Editor& state, std::int16_t x, std::int16_t y, std::int16_t code);

// The title line, the frame, the key help and the legend of the current
// view; clears nothing, so drawn over itself it changes nothing.
void draw_panel(Machine& machine, const Editor& state);

// The course file name in its 12-character area, or 12 blanks without one.
void show_file_name(Machine& machine, const Editor& state);

// Tells the host the course file and the hole shown, for a window's title;
// called wherever either changes.
void tell_document(Machine& machine, const Editor& state);

// Switches the view, clears the screen and draws every cell of the new
// view's plane; the panel is its caller's.
void toggle_view(Machine& machine, Editor& state);

// Inverts the cursor cell; done again it restores the cell.
void toggle_cursor_mark(Machine& machine, const Editor& state);

} // namespace tarvell

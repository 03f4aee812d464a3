#pragma once
// Console text on the graphics screen: each character an opaque 8 x 8 cell
// at pixel column 8 x column, line 8 x row, with the console font. Carriage
// return, line feed, backspace and bell act as on a PC console; a line wraps
// after column 79 and a line feed on the last row scrolls the screen up.

#include <cstdint>

namespace tarvell {

class Machine;

void video_console_write(Machine& machine, std::uint8_t character);

// Draws one console cell at (column, row) without moving the cursor.
void video_console_draw_cell(Machine& machine, int column, int row, std::uint8_t character);

} // namespace tarvell

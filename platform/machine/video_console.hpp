#pragma once
// Console text on the graphics screen: each character an opaque 8 x 8 cell
// at pixel column 8 x column, line 8 x row, with the console font. Carriage
// return, line feed, backspace and bell act as on a PC console; a line wraps
// after column 79 and a line feed on the last row scrolls the screen up.

#include "platform/machine/video_memory.hpp"

#include <cstddef>
#include <cstdint>

namespace tarvell {

inline constexpr int TEXT_COLUMNS = 80;
inline constexpr int TEXT_ROWS = 25;

// Where the next character goes; a caller may have put it off the screen.
struct VideoConsoleCursor {
    std::int16_t column = 0; // 0..79 on the screen
    std::int16_t row = 0;    // 0..24
};

// Writes one character at the cursor and moves the cursor on.
void video_console_write(FrameBuffer& video, VideoConsoleCursor& cursor, std::uint8_t character);

// Writes count characters as video_console_write writes them one by one,
// with the characters along a row drawn as one stretch.
void video_console_write_text(FrameBuffer& video, VideoConsoleCursor& cursor, const std::uint8_t* characters,
                              std::size_t count);

// Draws one console cell at (column, row) without moving the cursor.
void video_console_draw_cell(FrameBuffer& video, int column, int row, std::uint8_t character);

} // namespace tarvell

#pragma once
// The mouse over the file pane: a press of the left button on a file's
// line moves the cursor there, and a second press on the same file soon
// after (a double click) adds it to the chosen list, as A does. Presses
// elsewhere, and moves, do nothing.

#include "courseutil/file_cursor.hpp"
#include "platform/mouse_queue.hpp"

#include <cstdint>

namespace tarvell {

// Two presses on one file at most this many ticks apart (about half a
// second) are a double click.
inline constexpr std::uint16_t DOUBLE_CLICK_TICKS = 9;

struct FileClicks {
    std::uint8_t buttons = 0;     // as the last event left them
    std::int16_t last_entry = -1; // the file of the last press, -1: none
    std::uint16_t last_tick = 0;  // and its tick
};

enum class FileClick : std::int16_t { NOTHING, MOVED, DOUBLE };

// The line of the file pane under pixel (x, y), 0 to 9, or -1.
std::int16_t file_line_under_pixel(std::int16_t x, std::int16_t y);

// Takes one mouse event at tick now over a catalogue of count entries:
// MOVED when the cursor went to the file pressed on (only the marker
// moves, the page stays), DOUBLE for the second press of a double click.
FileClick take_file_click(FileClicks& clicks, FileCursor& cursor, std::int16_t count, const MouseEvent& event,
                          std::uint16_t now);

} // namespace tarvell

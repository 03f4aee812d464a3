/*
 * Turns mouse events into clicks on catalogue entries: a pixel gives a line, the cursor's page
 * makes it an entry, and FileClicks carries the last press over to the next call.
 */
#include "courseutil/file_clicks.hpp"

#include "courseutil/list_screen.hpp"

namespace tarvell {

std::int16_t file_line_under_pixel(std::int16_t x, std::int16_t y)
{
    if (x <= FILE_PANE_LEFT_X || x >= FILE_PANE_RIGHT_X || y < FIRST_LINE_Y)
        return -1;
    const int line = (y - FIRST_LINE_Y) / LINE_SPACING_PX;
    return line < LINES_PER_PAGE ? static_cast<std::int16_t>(line) : static_cast<std::int16_t>(-1);
}

FileClick take_file_click(FileClicks& clicks, FileCursor& cursor, std::int16_t count, const MouseEvent& event,
                          std::uint16_t now)
{
    const bool pressed = (event.buttons & MOUSE_LEFT) != 0 && (clicks.buttons & MOUSE_LEFT) == 0;
    clicks.buttons = event.buttons;
    if (!pressed)
        return FileClick::NOTHING;
    const std::int16_t line = file_line_under_pixel(event.x, event.y);
    const auto entry = static_cast<std::int16_t>(cursor.page * LINES_PER_PAGE + line);
    // On page 1 a line of -1 gives entry 9, so the line is tested too.
    if (line < 0 || entry >= count) {
        clicks.last_entry = -1;
        return FileClick::NOTHING;
    }
    // The cast keeps the difference right when the tick count wraps: from 65533 to 4 is 7 ticks.
    const bool twice =
        entry == clicks.last_entry && static_cast<std::uint16_t>(now - clicks.last_tick) <= DOUBLE_CLICK_TICKS;
    cursor.row = line;
    // A third press starts a new double click.
    clicks.last_entry = twice ? static_cast<std::int16_t>(-1) : entry;
    clicks.last_tick = now;
    return twice ? FileClick::DOUBLE : FileClick::MOVED;
}

} // namespace tarvell

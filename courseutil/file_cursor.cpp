/*
 * Turns arrow keys into moves of a page-and-row cursor, checking the end of the list through the
 * combined entry number so that a short last page is respected, and tells the caller whether the
 * pane must be drawn again.
 */
#include "courseutil/file_cursor.hpp"

#include "courseutil/list_screen.hpp"

namespace tarvell {

std::int16_t cursor_entry(const FileCursor& cursor)
{
    return static_cast<std::int16_t>(cursor.page * LINES_PER_PAGE + cursor.row);
}

std::int16_t move_file_cursor(FileCursor& cursor, std::uint8_t scan_code, std::int16_t count)
{
    constexpr std::int16_t LAST_ROW = LINES_PER_PAGE - 1;
    switch (scan_code) {
    case SCAN_UP:
        if (cursor.row > 0) {
            --cursor.row;
            return 0;
        }
        if (cursor.page > 0) {
            --cursor.page;
            cursor.row = LAST_ROW;
            return 1;
        }
        return 0;
    case SCAN_DOWN:
        // With count 0 the limit is -1, so even entry 0 stops here.
        if (cursor_entry(cursor) >= count - 1)
            return 0;
        if (cursor.row < LAST_ROW) {
            ++cursor.row;
            return 0;
        }
        cursor.row = 0;
        ++cursor.page;
        return 1;
    case SCAN_LEFT:
        if (cursor.page > 0)
            --cursor.page;
        else
            cursor.row = 0;
        return 1;
    case SCAN_RIGHT:
        // With count 23, entry 15 (page 1, row 5) becomes 25, past 22, and lands on page 2, row 2.
        ++cursor.page;
        if (cursor_entry(cursor) > count - 1) {
            // Onto the last entry; an empty catalogue has none, and the
            // cursor stays on its first line.
            const std::int16_t last = count > 0 ? static_cast<std::int16_t>(count - 1) : 0;
            cursor.page = static_cast<std::int16_t>(last / LINES_PER_PAGE);
            cursor.row = static_cast<std::int16_t>(last % LINES_PER_PAGE);
        }
        return 1;
    default: return 0;
    }
}

} // namespace tarvell

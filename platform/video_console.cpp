#include "platform/video_console.hpp"

#include "platform/console_font.hpp"
#include "platform/machine.hpp"

#include <cstring>

namespace tarvell {

namespace {

constexpr int CELL_LINES = 8;

// Moves every text row up by one and blanks the last one.
void scroll_up(FrameBuffer& video)
{
    for (int y = 0; y < SCREEN_HEIGHT_PX; ++y) {
        std::uint8_t* line = &video.bytes[video_offset(0, y)];
        if (y + CELL_LINES < SCREEN_HEIGHT_PX)
            std::memcpy(line, &video.bytes[video_offset(0, y + CELL_LINES)], VIDEO_LINE_BYTES);
        else
            std::memset(line, 0, VIDEO_LINE_BYTES);
    }
}

void line_feed(Machine& machine)
{
    if (machine.cursor_row >= TEXT_ROWS - 1) {
        machine.cursor_row = TEXT_ROWS - 1;
        scroll_up(machine.video);
    } else {
        ++machine.cursor_row;
    }
}

} // namespace

void video_console_draw_cell(Machine& machine, int column, int row, std::uint8_t character)
{
    if (column < 0 || column >= TEXT_COLUMNS || row < 0 || row >= TEXT_ROWS)
        return;
    const auto& glyph = CONSOLE_FONT[character];
    for (int j = 0; j < CELL_LINES; ++j)
        machine.video.bytes[video_offset(8 * column, 8 * row + j)] = glyph[j];
}

void video_console_write(Machine& machine, std::uint8_t character)
{
    // Keep a cursor placed out of range by a caller on the screen.
    if (machine.cursor_column < 0 || machine.cursor_column >= TEXT_COLUMNS)
        machine.cursor_column = 0;
    if (machine.cursor_row < 0 || machine.cursor_row >= TEXT_ROWS)
        machine.cursor_row = TEXT_ROWS - 1;

    switch (character) {
    case '\r':
        machine.cursor_column = 0;
        return;
    case '\n':
        line_feed(machine);
        return;
    case '\b':
        if (machine.cursor_column > 0)
            --machine.cursor_column;
        return;
    case 0x07: // bell: no sound here, and nothing is drawn
        return;
    default:
        break;
    }
    video_console_draw_cell(machine, machine.cursor_column, machine.cursor_row, character);
    if (++machine.cursor_column >= TEXT_COLUMNS) {
        machine.cursor_column = 0;
        line_feed(machine);
    }
}

} // namespace tarvell

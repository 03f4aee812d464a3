/*
 * Writes console characters straight into video memory, one byte for each glyph line, and reports
 * every cell drawn and every scroll to the text layer, so that its record keeps pace with the
 * pixels. A write first brings the caller's cursor into range, then obeys a control code or draws
 * a cell and advances. Wraps and line feeds share one row step, which scrolls on the last row.
 */
#include "platform/video_console.hpp"

#include "platform/console_font.hpp"
#include "platform/text_layer.hpp"

#include <cstring>

namespace tarvell {

namespace {

constexpr int CELL_LINES = 8;

// Moves every text row up by one and blanks the last one.
void scroll_up(FrameBuffer& video)
{
    // Goes from the top down, so each line is read from 8 lines below before that line is itself
    // overwritten.
    for (int y = 0; y < SCREEN_HEIGHT_PX; ++y) {
        std::uint8_t* line = &video.bytes[video_offset(0, y)];
        if (y + CELL_LINES < SCREEN_HEIGHT_PX)
            std::memcpy(line, &video.bytes[video_offset(0, y + CELL_LINES)], VIDEO_LINE_BYTES);
        else
            std::memset(line, 0, VIDEO_LINE_BYTES);
    }
    note_text_scrolled(video, CELL_LINES);
}

void line_feed(FrameBuffer& video, VideoConsoleCursor& cursor)
{
    if (cursor.row >= TEXT_ROWS - 1) {
        cursor.row = TEXT_ROWS - 1;
        scroll_up(video);
    } else {
        ++cursor.row;
    }
}

} // namespace

void video_console_draw_cell(FrameBuffer& video, int column, int row, std::uint8_t character)
{
    if (column < 0 || column >= TEXT_COLUMNS || row < 0 || row >= TEXT_ROWS)
        return;
    const auto& glyph = CONSOLE_FONT[character];
    for (int j = 0; j < CELL_LINES; ++j)
        video.bytes[video_offset(8 * column, 8 * row + j)] = glyph[j];
    note_text_drawn(video, TextFont::CONSOLE, 8 * column, 8 * row, &character, 1);
}

void video_console_write(FrameBuffer& video, VideoConsoleCursor& cursor, std::uint8_t character)
{
    // Keep a cursor placed out of range by a caller on the screen.
    if (cursor.column < 0 || cursor.column >= TEXT_COLUMNS)
        cursor.column = 0;
    if (cursor.row < 0 || cursor.row >= TEXT_ROWS)
        cursor.row = TEXT_ROWS - 1;

    switch (character) {
    case '\r': cursor.column = 0; return;
    case '\n': line_feed(video, cursor); return;
    case '\b':
        if (cursor.column > 0)
            --cursor.column;
        return;
    case 0x07: // bell: no sound here, and nothing is drawn
        return;
    default: break;
    }
    video_console_draw_cell(video, cursor.column, cursor.row, character);
    // The wrap comes at once, so filling the bottom right cell already scrolls the screen.
    if (++cursor.column >= TEXT_COLUMNS) {
        cursor.column = 0;
        line_feed(video, cursor);
    }
}

} // namespace tarvell

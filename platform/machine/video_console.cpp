#include "platform/machine/video_console.hpp"

#include "platform/machine/console_font.hpp"
#include "platform/machine/text_layer.hpp"

#include <cstring>

namespace tarvell {

namespace {

constexpr int CELL_LINES = 8;

// Moves every text row up by one and blanks the last one. Each bank holds
// every other line one after the other, so in each the shown lines move up
// by half a row's lines in one move.
void scroll_up(FrameBuffer& video)
{
    constexpr int BANK_SHOWN_BYTES = VIDEO_LINE_BYTES * SCREEN_HEIGHT_PX / 2;
    constexpr int MOVED_BYTES = VIDEO_LINE_BYTES * CELL_LINES / 2;
    for (const int bank : {0, VIDEO_BANK_OFFSET}) {
        std::uint8_t* start = &video.bytes[static_cast<std::size_t>(bank)];
        std::memmove(start, start + MOVED_BYTES, BANK_SHOWN_BYTES - MOVED_BYTES);
        std::memset(start + BANK_SHOWN_BYTES - MOVED_BYTES, 0, MOVED_BYTES);
    }
    note_text_scrolled(video, CELL_LINES);
}

bool is_control(std::uint8_t character)
{
    return character == '\r' || character == '\n' || character == '\b' || character == 0x07;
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

void video_console_write_text(FrameBuffer& video, VideoConsoleCursor& cursor, const std::uint8_t* characters,
                              std::size_t count)
{
    TextLayer* layer = video.text_layer.layer();
    std::size_t i = 0;
    while (i < count) {
        if (is_control(characters[i]) || layer == nullptr || cursor.column < 0 || cursor.column >= TEXT_COLUMNS ||
            cursor.row < 0 || cursor.row >= TEXT_ROWS) {
            video_console_write(video, cursor, characters[i++]);
            continue;
        }
        // The characters up to the next control or the row's end: where no
        // words of the layer lie under them, drawn and told of at once.
        std::size_t length = 0;
        const std::size_t room = static_cast<std::size_t>(TEXT_COLUMNS - cursor.column);
        while (length < room && i + length < count && !is_control(characters[i + length]))
            ++length;
        const int x_px = 8 * cursor.column;
        const int y_px = 8 * cursor.row;
        if (!layer->console_cells_free(x_px, y_px, static_cast<int>(length))) {
            for (std::size_t k = 0; k < length; ++k)
                video_console_write(video, cursor, characters[i + k]);
            i += length;
            continue;
        }
        // A cell is one byte of each of its 8 lines, and the next cell's
        // bytes follow them. A row starts on an even line: its even lines
        // lie one after the other in the first bank, its odd ones in the
        // second.
        std::uint8_t* even = &video.bytes[static_cast<std::size_t>(video_offset(x_px, y_px))];
        std::uint8_t* odd = &video.bytes[static_cast<std::size_t>(video_offset(x_px, y_px + 1))];
        for (std::size_t k = 0; k < length; ++k) {
            const auto& glyph = CONSOLE_FONT[characters[i + k]];
            even[k] = glyph[0];
            odd[k] = glyph[1];
            even[k + VIDEO_LINE_BYTES] = glyph[2];
            odd[k + VIDEO_LINE_BYTES] = glyph[3];
            even[k + 2 * VIDEO_LINE_BYTES] = glyph[4];
            odd[k + 2 * VIDEO_LINE_BYTES] = glyph[5];
            even[k + 3 * VIDEO_LINE_BYTES] = glyph[6];
            odd[k + 3 * VIDEO_LINE_BYTES] = glyph[7];
        }
        layer->note_console_drawn(video, x_px, y_px, characters + i, static_cast<int>(length));
        i += length;
        cursor.column = static_cast<std::int16_t>(cursor.column + static_cast<int>(length));
        if (cursor.column >= TEXT_COLUMNS) {
            cursor.column = 0;
            line_feed(video, cursor);
        }
    }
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
    if (++cursor.column >= TEXT_COLUMNS) {
        cursor.column = 0;
        line_feed(video, cursor);
    }
}

} // namespace tarvell

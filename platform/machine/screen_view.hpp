#pragma once
// The screen as a host shows it: video memory with the console cursor over
// it, the cursor's 8 x 8 cell inverted while the cursor is on. Video memory
// itself is never changed for the cursor. Every host that draws the screen
// (the window, the terminal's braille and images) takes its pixels from
// shown_pixel, and remembers what it last drew in a ShownScreenMemory.

#include "platform/machine/video_memory.hpp"

namespace tarvell {

// The cursor block covers a whole console cell.
inline constexpr int CURSOR_CELL_PX = 8;

struct ConsoleCursor {
    bool visible = false;
    int column = 0; // 0..79 on the screen; other values show no block
    int row = 0;    // 0..24
};

// Two cursors look the same when both are off, or both on the same cell.
inline bool operator==(const ConsoleCursor& a, const ConsoleCursor& b)
{
    return a.visible == b.visible && (!a.visible || (a.column == b.column && a.row == b.row));
}

// Video memory and the cursor at one moment; the video reference is valid
// as long as the machine it came from.
struct ScreenView {
    const FrameBuffer& video;
    ConsoleCursor cursor;
};

// Whether pixel (x, y), x 0..639 and y 0..199, lies in the cursor's block.
inline bool in_cursor_cell(const ConsoleCursor& cursor, int x, int y)
{
    return cursor.visible && x / CURSOR_CELL_PX == cursor.column && y / CURSOR_CELL_PX == cursor.row;
}

// Whether pixel (x, y), x 0..639 and y 0..199, is shown lit.
inline bool shown_pixel(const ScreenView& screen, int x, int y)
{
    return video_pixel(screen.video, x, y) != in_cursor_cell(screen.cursor, x, y);
}

// What a host last put on its display, so that it draws again only when
// video memory or the cursor has changed since. It compares what is shown
// rather than counting changes: the programs draw through a reference to
// video memory, which they may keep across a wait where no counter would
// see it, and comparing 16 KB at a wait costs next to nothing.
class ShownScreenMemory {
public:
    // Whether screen differs from what was recorded last; true before the
    // first record and after forget().
    bool differs(const ScreenView& screen) const
    {
        return !valid_ || !(screen.cursor == cursor_) || screen.video.bytes != video_.bytes;
    }
    void record(const ScreenView& screen)
    {
        video_ = screen.video;
        cursor_ = screen.cursor;
        valid_ = true;
    }
    // The display lost what it showed (a window exposed, a terminal
    // cleared): the next screen is drawn whatever it holds.
    void forget() { valid_ = false; }

    // Whether line y (0..199) shows otherwise on screen than it did when
    // recorded: its bytes of video memory changed, or the cursor's cell
    // came to it or left it; every line does before the first record and
    // after forget(). For a host that redraws only the lines that changed.
    bool line_differs(const ScreenView& screen, int y) const
    {
        if (!valid_)
            return true;
        const auto cursor_on_line = [y](const ConsoleCursor& cursor) {
            return cursor.visible && y / CURSOR_CELL_PX == cursor.row;
        };
        if (!(screen.cursor == cursor_) && (cursor_on_line(screen.cursor) || cursor_on_line(cursor_)))
            return true;
        const int first = video_offset(0, y);
        for (int i = first; i < first + VIDEO_LINE_BYTES; ++i) {
            if (screen.video.bytes[static_cast<std::size_t>(i)] != video_.bytes[static_cast<std::size_t>(i)])
                return true;
        }
        return false;
    }

private:
    FrameBuffer video_{};
    ConsoleCursor cursor_{};
    bool valid_ = false;
};

} // namespace tarvell

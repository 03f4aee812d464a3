#pragma once
// Draws the 640 x 200 screen in a text terminal with the braille
// characters U+2800..U+28FF, one cell showing 2 x 4 pixels: the whole
// screen takes 320 columns by 50 rows. A smaller terminal gets a reduced
// view in which every dot stands for a block of pixels and is lit when any
// of them is, so that strokes one pixel wide stay visible, and below it a
// line that says what size shows every pixel.
//
// The renderer remembers what the terminal shows and sends only the cells
// that changed since the last frame, as runs placed with cursor moves.

#include "platform/machine/screen_view.hpp"
#include "platform/terminal/terminal_size.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace tarvell {

inline constexpr int BRAILLE_DOTS_WIDE = 2;
inline constexpr int BRAILLE_DOTS_TALL = 4;
inline constexpr int BRAILLE_FULL_COLUMNS = SCREEN_WIDTH_PX / BRAILLE_DOTS_WIDE; // 320
inline constexpr int BRAILLE_FULL_ROWS = SCREEN_HEIGHT_PX / BRAILLE_DOTS_TALL;   // 50

// How the screen is laid onto the terminal's cells.
struct BrailleLayout {
    int pixels_per_dot_x = 1;
    int pixels_per_dot_y = 1;
    int columns = BRAILLE_FULL_COLUMNS; // cells used
    int rows = BRAILLE_FULL_ROWS;
    bool reduced() const { return pixels_per_dot_x > 1 || pixels_per_dot_y > 1; }
};

// The layout for a terminal of this size (one of 0 or less counts as 80 x 24).
BrailleLayout braille_layout(TerminalSize size);

// The dot bits of U+2800 + bits for a cell, by dot column and row.
inline constexpr std::uint8_t BRAILLE_DOT_BITS[BRAILLE_DOTS_TALL][BRAILLE_DOTS_WIDE] = {
    {0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

// Appends the UTF-8 form of a cell: a space when no dot is lit.
void append_braille_cell(std::uint8_t dots, std::string& out);

class BrailleRenderer {
public:
    // Forgets what the terminal shows: the next frame clears it and is
    // drawn whole.
    void invalidate() { valid_ = false; }

    // Appends to out the bytes that turn the last frame into this one on a
    // terminal of this size (a new size draws the frame whole). Rows and
    // columns start at the terminal's top left corner.
    void render(const ScreenView& screen, TerminalSize size, std::string& out);

    const BrailleLayout& layout() const { return layout_; }

private:
    std::uint8_t cell_dots(const ScreenView& screen, int column, int row) const;
    void move_to(int column, int row, std::string& out);
    void draw_hint(TerminalSize size, std::string& out);

    bool valid_ = false;
    TerminalSize size_{};
    BrailleLayout layout_{};
    std::vector<std::uint8_t> shown_;
    std::vector<std::uint8_t> next_;
    int cursor_column_ = -1; // where the terminal's cursor is, -1 unknown
    int cursor_row_ = -1;
};

} // namespace tarvell

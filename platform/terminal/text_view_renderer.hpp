#pragma once
// The text view: the screen in a terminal of 80 x 24 cells or more that is
// too small for every pixel (320 x 50). One terminal cell stands for one
// 8 x 8 cell of the console's grid, 80 x 25 of them: the screen's words
// (the text layer, laid on the grid by screen_text.hpp) as the characters
// they are, everything else as braille of the cell's pixels (one dot for
// 4 x 2 pixels, lit when any of them is), the console cursor's cell in
// reverse video. Where the terminal has fewer rows than 25, the rows with
// least on them, the blank row the programs leave above their prompt row
// first, are folded away, never the last row (the editor's title). Below
// the view, where a row is free, a line says what size shows every pixel.
//
// Like the braille renderer it remembers what the terminal shows and sends
// only the cells that changed, in runs placed with cursor moves.

#include "platform/machine/screen_text.hpp"
#include "platform/machine/screen_view.hpp"
#include "platform/terminal/terminal_size.hpp"
#include "platform/machine/text_layer.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvell {

inline constexpr int TEXT_VIEW_MIN_COLUMNS = TEXT_COLUMNS; // 80
inline constexpr int TEXT_VIEW_MIN_ROWS = TEXT_ROWS - 1;   // 24, one row folded

// Whether a terminal of this size gets the text view: 80 x 24 or more, and
// too small to show every pixel in braille.
bool text_view_fits(TerminalSize size);

class TextViewRenderer {
public:
    TextViewRenderer();

    // Forgets what the terminal shows: the next frame clears it and is
    // drawn whole.
    void invalidate() { valid_ = false; }

    // Appends to out the bytes that turn the last frame into this one on a
    // terminal of this size, keeping its last reserved_rows rows free (for
    // a line of the host's own).
    void render(const ScreenView& screen, const TextLayer& layer, TerminalSize size, int reserved_rows,
                std::string& out);

    // The screen row each terminal row shows, from the last frame.
    const std::vector<int>& shown_rows() const { return rows_; }

    // The screen pixel (640 x 200) that a terminal cell of the last frame
    // shows, the centre of its 8 x 8 cell, for the terminal's mouse
    // reports; false for a cell beyond the view, the pixel then the
    // nearest one of the view's edge.
    bool screen_pixel_of_cell(int column, int row, std::int16_t& x, std::int16_t& y) const;

private:
    // The bytes of one cell: its character or braille, in reverse video
    // for the cursor's cell.
    std::string cell_bytes(const ScreenView& screen, int column, int row) const;
    static std::vector<int> choose_rows(const std::vector<std::string>& cells, int shown_count);
    void draw_note(TerminalSize size, int row, std::string& out);

    std::unique_ptr<ScreenText> text_;
    bool valid_ = false;
    TerminalSize size_{};
    int reserved_rows_ = 0;
    std::vector<int> rows_;          // screen row of each terminal row
    std::vector<std::string> cells_; // each cell of the screen, this frame
    std::vector<std::string> shown_; // what each cell of the view shows
    std::vector<std::string> next_;
};

} // namespace tarvell

#pragma once
// Reading the screen back as text: panel-font text at a pixel position, as
// draw_text draws it, and console text by its 8 x 8 cells.

#include "platform/machine/video_memory.hpp"

#include <string>

namespace tarvell::courseutil_testing {

// The chars characters drawn with draw_text at (x, y): each 8 x 9 cell is
// compared pixel for pixel with every glyph drawn on a scratch screen at the
// same position; a cell that matches none reads as '?'.
std::string panel_text_at(const FrameBuffer& screen, int x, int y, int chars);

// Console text row (0..24), trailing blanks dropped; '?' for a cell that
// matches no printable console glyph.
std::string console_row(const FrameBuffer& screen, int row);

// Every console row joined by "\n", trailing empty rows dropped.
std::string console_text(const FrameBuffer& screen);

// The list screen read back. The file pane's title (22 cells) and the first
// chars cells of its line i (0..9); the chosen pane's title (23 cells) and
// the first chars cells of its line i, by default the 15 of an entry below
// 100 ("%2d:" and a 12-character name).
std::string file_title(const FrameBuffer& screen);
std::string file_line(const FrameBuffer& screen, int i, int chars = 28);
std::string chosen_title(const FrameBuffer& screen);
std::string chosen_line(const FrameBuffer& screen, int i, int chars = 15);
// The row (0..9) the cursor marker stands on, -1 when there is none, -2
// when there are more.
int marker_row(const FrameBuffer& screen);

// Whether no pixel is lit in the box (inclusive corners).
bool box_is_blank(const FrameBuffer& screen, int x1, int y1, int x2, int y2);

} // namespace tarvell::courseutil_testing

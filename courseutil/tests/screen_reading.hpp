#pragma once
// Reading the screen back as text: panel-font text at a pixel position, as
// draw_text draws it, and console text by its 8 x 8 cells.

#include "video_memory.hpp"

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

// Whether no pixel is lit in the box (inclusive corners).
bool box_is_blank(const FrameBuffer& screen, int x1, int y1, int x2, int y2);

} // namespace tarvell::courseutil_testing

#pragma once
// The built-in 8 x 9 font for text at any pixel position, and draw_text.

#include "platform/machine/video_memory.hpp"

#include <array>
#include <cstdint>

namespace tarvell {

inline constexpr int PANEL_FONT_FIRST = 32; // space
inline constexpr int PANEL_FONT_LAST = 122; // "z"
inline constexpr int PANEL_GLYPH_ROWS = 9;

// 91 glyphs of 9 bytes, codes 32 to 122; byte j is row j, bit 7 leftmost.
inline constexpr int PANEL_FONT_BYTES = PANEL_GLYPH_ROWS * (PANEL_FONT_LAST - PANEL_FONT_FIRST + 1); // 819
extern const std::array<std::uint8_t, PANEL_FONT_BYTES> PANEL_FONT;

// Draws text with its first cell's top left pixel at (x, y), each cell
// opaque (8 x 9 pixels written, nothing else). A character without a glyph
// draws a stand-in cell; cells that would leave the screen are not drawn.
void draw_text(FrameBuffer& screen, const char* text, std::int16_t x, std::int16_t y);

} // namespace tarvell

#pragma once
// The 8 x 8 font of console text on the graphics screen: 8 bytes a glyph,
// row 0 first, bit 7 the leftmost pixel; codes 0 to 255.

#include <array>
#include <cstdint>

namespace tarvell {

extern const std::array<std::array<std::uint8_t, 8>, 256> CONSOLE_FONT;

} // namespace tarvell

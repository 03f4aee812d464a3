#pragma once
// Fonts kept as text art: each glyph row is eight characters, '#' a lit
// pixel and '.' an unlit one. Decoding happens at compile time, so a
// malformed row stops the build (a throw in a constant expression).

#include <cstdint>

namespace tarvell {

// The byte of the eight pixels at art[start] onwards, bit 7 the leftmost.
constexpr std::uint8_t glyph_art_row(const char* art, int start)
{
    int length = 0;
    while (art[length] != '\0')
        ++length;
    if (start < 0 || start + 8 > length)
        throw "glyph row too short";
    std::uint8_t bits = 0;
    for (int column = 0; column < 8; ++column) {
        const char pixel = art[start + column];
        if (pixel != '#' && pixel != '.')
            throw "glyph pixel neither '#' nor '.'";
        if (pixel == '#')
            bits = static_cast<std::uint8_t>(bits | (0x80u >> column));
    }
    return bits;
}

} // namespace tarvell

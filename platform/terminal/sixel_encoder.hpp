#pragma once
// A two-colour picture as a sixel image: black and white, in bands of six
// lines, runs of the same column pattern shortened with "!count".

#include <cstdint>
#include <string>
#include <vector>

namespace tarvell {

// Appends the DCS ... ST string of the image; pixels holds width x height
// bytes, row by row, nonzero for a lit (white) pixel.
void encode_sixel(const std::vector<std::uint8_t>& pixels, int width, int height, std::string& out);

// The same image over one the terminal shows already (before, of the same
// size): only the pixels that differ get a colour, and a sixel without one
// leaves the terminal's pixel as it is.
void encode_sixel_changes(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& pixels, int width,
                          int height, std::string& out);

} // namespace tarvell

#pragma once
// Reads a PNG of any size back into its lit pixels, for tests of pictures
// larger than the screen (courseview's).

#include <cstdint>
#include <string>
#include <vector>

namespace tarvell::testing {

struct PngPixels {
    int width_px = 0;
    int height_px = 0;
    std::vector<std::uint8_t> lit; // one byte a pixel, row by row: 1 bright, 0 dark

    bool at(int x, int y) const
    {
        return lit[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_px) + static_cast<std::size_t>(x)] != 0;
    }
};

// Reads any PNG (any colour type and depth) into out: a pixel is lit when
// its grey level over black is above one half. False, with the reason in
// error, when the file cannot be read or is not a PNG.
bool read_png_pixels(const std::string& path, PngPixels& out, std::string& error);

} // namespace tarvell::testing

#pragma once
// A two-colour picture for the kitty graphics protocol: a PNG, in base64,
// sent in chunks of at most 4096 characters, shown at the cursor without
// moving it and replacing the earlier image of the same id.

#include <cstdint>
#include <string>
#include <vector>

namespace tarvell {

inline constexpr std::size_t KITTY_CHUNK_CHARACTERS = 4096;

// Appends the escape sequences that show the image; pixels holds width x
// height bytes, row by row, nonzero for a lit (white) pixel. False when
// the PNG cannot be made (out then unchanged).
bool encode_kitty_image(const std::vector<std::uint8_t>& pixels, int width, int height, int image_id, std::string& out);
// The same, stacked at z_index: images of a higher one cover those of a
// lower one where they overlap.
bool encode_kitty_image(const std::vector<std::uint8_t>& pixels, int width, int height, int image_id, int z_index,
                        std::string& out);

// The PNG file of such a picture, one bit a pixel, lit pixels white
// (platform/png/one_bit_png.hpp); false when it cannot be made.
bool encode_two_colour_png(const std::vector<std::uint8_t>& pixels, int width, int height,
                           std::vector<std::uint8_t>& png);

// Base64 with padding.
std::string encode_base64(const std::vector<std::uint8_t>& bytes);

} // namespace tarvell

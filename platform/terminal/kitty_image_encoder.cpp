/*
 * Turns a picture of one byte a pixel into kitty escape sequences in three steps: the pixels are
 * packed into bits and made a PNG, the PNG becomes base64 text, and the text is cut into chunks,
 * each in its own sequence. Only the first step can report failure, and it runs before anything is
 * appended to the output.
 */
#include "platform/terminal/kitty_image_encoder.hpp"

#include "platform/png/one_bit_png.hpp"

#include <algorithm>

namespace tarvell {

bool encode_two_colour_png(const std::vector<std::uint8_t>& pixels, int width, int height,
                           std::vector<std::uint8_t>& png)
{
    // Widened before multiplying, so the product cannot overflow int; the check also keeps the
    // loops below within pixels.
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return false;
    // Rounded up to whole bytes: a width of 10 takes 2, the last 6 bits staying 0.
    const std::size_t row_bytes = static_cast<std::size_t>((width + 7) / 8);
    std::vector<std::uint8_t> rows(row_bytes * static_cast<std::size_t>(height));
    OneBitPicture picture;
    picture.width_px = width;
    picture.height_px = height;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = &rows[static_cast<std::size_t>(y) * row_bytes];
        for (int x = 0; x < width; ++x) {
            // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
            if (pixels[static_cast<std::size_t>(y * width + x)] != 0)
                row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
        }
        // These pointers into rows stay valid because rows has its full size from the start and
        // never grows.
        picture.lines.push_back(row);
    }
    std::string error;
    return encode_one_bit_png(picture, png, error);
}

std::string encode_base64(const std::vector<std::uint8_t>& bytes)
{
    static constexpr char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t at = 0;
    for (; at + 3 <= bytes.size(); at += 3) {
        // Three bytes make 24 bits, read as four 6-bit digits: 77, 97, 110 give 19, 22, 5, 46, or
        // "TWFu".
        const unsigned group = (bytes[at] << 16) | (bytes[at + 1] << 8) | bytes[at + 2];
        text += DIGITS[(group >> 18) & 63];
        text += DIGITS[(group >> 12) & 63];
        text += DIGITS[(group >> 6) & 63];
        text += DIGITS[group & 63];
    }
    const std::size_t left = bytes.size() - at;
    if (left > 0) {
        // Missing bytes count as zero and their digits become '=': 77 alone gives "TQ==", 77 and
        // 97 give "TWE=".
        const unsigned group = (bytes[at] << 16) | (left > 1 ? bytes[at + 1] << 8 : 0);
        text += DIGITS[(group >> 18) & 63];
        text += DIGITS[(group >> 12) & 63];
        text += left > 1 ? DIGITS[(group >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

bool encode_kitty_image(const std::vector<std::uint8_t>& pixels, int width, int height, int image_id, std::string& out)
{
    return encode_kitty_image(pixels, width, height, image_id, 0, out);
}

bool encode_kitty_image(const std::vector<std::uint8_t>& pixels, int width, int height, int image_id, int z_index,
                        std::string& out)
{
    std::vector<std::uint8_t> png;
    if (!encode_two_colour_png(pixels, width, height, png))
        return false;
    const std::string data = encode_base64(png);
    // a=T: send and show; f=100: PNG; q=2: no answers; C=1: the cursor stays.
    std::size_t at = 0;
    bool first = true;
    do {
        // 10000 characters go out as 4096, 4096 and 1808. The chunk size is a multiple of 4, so
        // base64 groups are never split.
        const std::size_t count = std::min(KITTY_CHUNK_CHARACTERS, data.size() - at);
        const bool last = at + count >= data.size();
        out += "\x1b_G";
        // Later chunks carry only the m key, which tells whether more follow (1) or this is the
        // last (0).
        if (first) {
            out += "a=T,f=100,q=2,C=1,i=" + std::to_string(image_id) + ',';
            if (z_index != 0)
                out += "z=" + std::to_string(z_index) + ',';
        }
        out += last ? "m=0;" : "m=1;";
        out.append(data, at, count);
        out += "\x1b\\";
        at += count;
        first = false;
    } while (at < data.size());
    return true;
}

} // namespace tarvell

#include "platform/terminal/kitty_image_encoder.hpp"

#include <png.h>

#include <algorithm>
#include <csetjmp>

namespace tarvell {

namespace {

void append_to_vector(png_structp png, png_bytep data, png_size_t length)
{
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}

void flush_nothing(png_structp) {}

} // namespace

bool encode_two_colour_png(const std::vector<std::uint8_t>& pixels, int width, int height, std::vector<std::uint8_t>& png)
{
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return false;
    std::vector<std::uint8_t> rows(static_cast<std::size_t>((width + 7) / 8) * static_cast<std::size_t>(height));
    const std::size_t row_bytes = static_cast<std::size_t>((width + 7) / 8);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (pixels[static_cast<std::size_t>(y * width + x)] != 0)
                rows[static_cast<std::size_t>(y) * row_bytes + static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
        }
    }
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (writer == nullptr)
        return false;
    png_infop info = png_create_info_struct(writer);
    std::vector<std::uint8_t> result;
    if (info == nullptr || setjmp(png_jmpbuf(writer))) {
        png_destroy_write_struct(&writer, info != nullptr ? &info : nullptr);
        return false;
    }
    png_set_write_fn(writer, &result, append_to_vector, flush_nothing);
    png_set_IHDR(writer, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 1, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(writer, info);
    for (int y = 0; y < height; ++y)
        png_write_row(writer, rows.data() + static_cast<std::size_t>(y) * row_bytes);
    png_write_end(writer, nullptr);
    png_destroy_write_struct(&writer, &info);
    png.swap(result);
    return true;
}

std::string encode_base64(const std::vector<std::uint8_t>& bytes)
{
    static constexpr char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t at = 0;
    for (; at + 3 <= bytes.size(); at += 3) {
        const unsigned group = (bytes[at] << 16) | (bytes[at + 1] << 8) | bytes[at + 2];
        text += DIGITS[(group >> 18) & 63];
        text += DIGITS[(group >> 12) & 63];
        text += DIGITS[(group >> 6) & 63];
        text += DIGITS[group & 63];
    }
    const std::size_t left = bytes.size() - at;
    if (left > 0) {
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
    std::vector<std::uint8_t> png;
    if (!encode_two_colour_png(pixels, width, height, png))
        return false;
    const std::string data = encode_base64(png);
    // a=T: send and show; f=100: PNG; q=2: no answers; C=1: the cursor stays.
    std::size_t at = 0;
    bool first = true;
    do {
        const std::size_t count = std::min(KITTY_CHUNK_CHARACTERS, data.size() - at);
        const bool last = at + count >= data.size();
        out += "\x1b_G";
        if (first)
            out += "a=T,f=100,q=2,C=1,i=" + std::to_string(image_id) + ',';
        out += last ? "m=0;" : "m=1;";
        out.append(data, at, count);
        out += "\x1b\\";
        at += count;
        first = false;
    } while (at < data.size());
    return true;
}

} // namespace tarvell

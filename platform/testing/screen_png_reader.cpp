/*
 * Turns a PNG screenshot into the one-bit pixels of a FrameBuffer, refusing pictures of the wrong
 * size. The plain reader loads the file into memory, has libpng decode it to RGBA and thresholds
 * each pixel itself. The monitor-shaped reader gets pixels already thresholded by read_png_pixels
 * and folds the repeated lines back into one screen line each. Both build a local screen and
 * assign it to out as the last step, so a failure leaves the caller's buffer untouched.
 */
#include "platform/testing/screen_png_reader.hpp"

#include "platform/escaped_text.hpp"
#include "platform/monitor_shape.hpp"
#include "platform/testing/png_pixels_reader.hpp"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tarvell {

namespace {

constexpr int RGBA_BYTES = 4;

// Bright: the pixel's luma, weighted by its opacity over black, above half.
bool is_bright(const png_byte* rgba)
{
    // The weights add up to 1000, so luma stays within 0 to 255. Full green gives 255 * 587 / 1000
    // = 149 and is bright, full red gives 76 and is dark.
    const unsigned luma = (rgba[0] * 299u + rgba[1] * 587u + rgba[2] * 114u) / 1000u;
    // White at opacity 128 comes to 128 and is lit; at 127 it is dark.
    return luma * rgba[3] / 255u > 127u;
}

// The whole file in bytes; false, with errno telling why, when it cannot
// be read.
bool read_whole_file(const char* path, std::vector<png_byte>& bytes)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    png_byte chunk[4096];
    // fread returns 0 both at the end of the file and on an error; ferror below tells them apart.
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + got);
    const bool read = std::ferror(file) == 0;
    std::fclose(file);
    return read;
}

} // namespace

bool read_screen_png(const char* path, FrameBuffer& out, std::string& error)
{
    if (path == nullptr || path[0] == '\0') {
        error = "no screenshot file name given";
        return false;
    }
    std::vector<png_byte> bytes;
    if (!read_whole_file(path, bytes)) {
        error = "cannot open screenshot " + quoted_text(path) + ": " + std::strerror(errno);
        return false;
    }
    // The size is tested first because png_sig_cmp reads eight bytes.
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
        error = quoted_text(path) + " is not a PNG file";
        return false;
    }

    // libpng's simplified reader turns every kind of PNG into 8-bit RGBA.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<png_byte> pixels(static_cast<std::size_t>(SCREEN_WIDTH_PX) * SCREEN_HEIGHT_PX * RGBA_BYTES);
    bool read = png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) != 0;
    // A header that failed to parse counts as the right size, so that libpng's message is reported
    // below instead of a size.
    const bool right_size = !read || (image.width == SCREEN_WIDTH_PX && image.height == SCREEN_HEIGHT_PX);
    if (read && right_size) {
        image.format = PNG_FORMAT_RGBA;
        read = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
    }
    const std::string message = image.message;
    png_image_free(&image);
    if (!right_size) {
        error = "screenshot " + quoted_text(path) + " is " + std::to_string(image.width) + " x " +
                std::to_string(image.height) + " pixels, not 640 x 200";
        return false;
    }
    if (!read) {
        error = "cannot read screenshot " + quoted_text(path) + ": " + (message.empty() ? "out of memory" : message);
        return false;
    }

    FrameBuffer screen;
    for (int y = 0; y < SCREEN_HEIGHT_PX; ++y) {
        const png_byte* row = &pixels[static_cast<std::size_t>(y) * SCREEN_WIDTH_PX * RGBA_BYTES];
        for (int x = 0; x < SCREEN_WIDTH_PX; ++x) {
            // The leftmost pixel of a byte is its top bit: x = 10 gives 0x80 >> 2 = 0x20.
            if (is_bright(row + static_cast<std::size_t>(x) * RGBA_BYTES))
                screen.bytes[static_cast<std::size_t>(video_offset(x, y))] |=
                    static_cast<std::uint8_t>(0x80 >> (x & 7));
        }
    }
    out = screen;
    return true;
}

bool read_monitor_shaped_screen_png(const char* path, FrameBuffer& out, std::string& error)
{
    testing::PngPixels pixels;
    if (!testing::read_png_pixels(path, pixels, error))
        return false;
    const int shown_lines = monitor_shaped_lines(SCREEN_HEIGHT_PX);
    if (pixels.width_px != SCREEN_WIDTH_PX || pixels.height_px != shown_lines) {
        error = "screenshot " + quoted_text(path) + " is " + std::to_string(pixels.width_px) + " x " +
                std::to_string(pixels.height_px) + " pixels, not 640 x 480";
        return false;
    }
    FrameBuffer screen;
    for (int y = 0; y < shown_lines; ++y) {
        const int line = monitor_source_line(y);
        // The first shown line of a run sets the screen line's bits, and the later ones are only
        // compared with them. This needs the repeats of a line to be adjacent. Testing y == 0
        // first avoids asking for the source of line -1.
        const bool first = y == 0 || monitor_source_line(y - 1) != line;
        for (int x = 0; x < SCREEN_WIDTH_PX; ++x) {
            std::uint8_t& byte = screen.bytes[static_cast<std::size_t>(video_offset(x, line))];
            const std::uint8_t bit = static_cast<std::uint8_t>(0x80u >> (x % 8));
            if (first && pixels.at(x, y))
                byte |= bit;
            // A difference either way is refused, lit where the first was dark or dark where it
            // was lit.
            if (!first && pixels.at(x, y) != ((byte & bit) != 0)) {
                error = "screenshot " + quoted_text(path) + ": line " + std::to_string(y) + " is not screen line " +
                        std::to_string(line) + " repeated";
                return false;
            }
        }
    }
    out = screen;
    return true;
}

} // namespace tarvell

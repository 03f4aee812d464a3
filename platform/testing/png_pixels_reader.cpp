/*
 * Reads a PNG with libpng in two stages, the header and then all rows as grey bytes, and turns
 * each byte into one lit or dark pixel.
 */
#include "platform/testing/png_pixels_reader.hpp"

#include <png.h>

namespace tarvell::testing {

bool read_png_pixels(const std::string& path, PngPixels& out, std::string& error)
{
    // libpng's simplified reader turns every kind of PNG into 8-bit grey.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        error = "cannot read " + path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_GRAY;
    // The size depends on the format, so the format must be set first; for grey it is width times
    // height.
    std::vector<png_byte> grey(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr) == 0) {
        error = "cannot read " + path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    // Filled after decoding has succeeded, so a failure leaves out untouched.
    out.width_px = static_cast<int>(image.width);
    out.height_px = static_cast<int>(image.height);
    out.lit.resize(grey.size());
    for (std::size_t i = 0; i < grey.size(); ++i)
        out.lit[i] = grey[i] > 127 ? 1 : 0;
    png_image_free(&image);
    return true;
}

} // namespace tarvell::testing

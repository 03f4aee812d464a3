#include "platform/png/one_bit_png.hpp"

#include "platform/monitor_shape.hpp"

#include <png.h>
#include <zlib.h>

#include <csetjmp>

namespace tarvell {

namespace {

// libpng reports failures through a callback that must not return; it
// jumps back to the setjmp in write_lines, which keeps no objects that need
// destroying: its state lives in structures owned by its caller.
struct PngFailure {
    char message[256] = {};
};

void on_png_error(png_structp png, png_const_charp message)
{
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message != nullptr ? message : "libpng error");
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

void append_to_vector(png_structp png, png_bytep data, png_size_t length)
{
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}

void flush_nothing(png_structp) {}

// Where the PNG goes: an open stream, or else the end of a byte vector.
struct PngOutput {
    std::FILE* file = nullptr;
    std::vector<std::uint8_t>* bytes = nullptr;
};

bool write_lines(png_structp png, png_infop info, const PngOutput& output, const OneBitPicture& picture)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    if (output.file != nullptr)
        png_init_io(png, output.file);
    else
        png_set_write_fn(png, output.bytes, append_to_vector, flush_nothing);
    // libpng refuses by default a picture of more than a million lines or
    // columns (a limit meant for reading untrusted files); a whole course
    // drawn by courseview may be taller, and PNG allows 2^31 - 1.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width_px), static_cast<png_uint_32>(picture.height_px), 1,
                 PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    switch (picture.compression) {
    case PngCompression::STANDARD: break;
    case PngCompression::FAST:
        png_set_compression_level(png, Z_BEST_SPEED);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
        break;
    case PngCompression::SMALLEST:
        png_set_compression_level(png, Z_BEST_COMPRESSION);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        break;
    }
    png_write_info(png, info);
    for (int y = 0; y < picture.height_px; ++y)
        png_write_row(png, picture.lines[static_cast<std::size_t>(y)]);
    png_write_end(png, nullptr);
    return true;
}

bool encode(const OneBitPicture& picture, const PngOutput& output, std::string& error)
{
    if (picture.width_px <= 0 || picture.height_px <= 0 ||
        picture.lines.size() < static_cast<std::size_t>(picture.height_px)) {
        error = "no picture to encode";
        return false;
    }
    PngFailure failure;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    const bool written = info != nullptr && write_lines(png, info, output, picture);
    png_destroy_write_struct(&png, &info);
    if (!written)
        error = failure.message[0] != '\0' ? failure.message : "out of memory";
    return written;
}

} // namespace

bool encode_one_bit_png(const OneBitPicture& picture, std::vector<std::uint8_t>& png, std::string& error)
{
    std::vector<std::uint8_t> bytes;
    PngOutput output;
    output.bytes = &bytes;
    if (!encode(picture, output, error))
        return false;
    png.swap(bytes);
    return true;
}

bool write_one_bit_png(const OneBitPicture& picture, std::FILE* file, std::string& error)
{
    if (file == nullptr) {
        error = "no file to write";
        return false;
    }
    PngOutput output;
    output.file = file;
    return encode(picture, output, error);
}

OneBitPicture screen_picture(const FrameBuffer& screen)
{
    OneBitPicture picture;
    picture.width_px = SCREEN_WIDTH_PX;
    picture.height_px = SCREEN_HEIGHT_PX;
    picture.lines.reserve(SCREEN_HEIGHT_PX);
    for (int y = 0; y < SCREEN_HEIGHT_PX; ++y)
        picture.lines.push_back(&screen.bytes[static_cast<std::size_t>(video_offset(0, y))]);
    return picture;
}

OneBitPicture shaped_screen_picture(const FrameBuffer& screen, PixelAspect aspect)
{
    if (aspect == PixelAspect::SQUARE)
        return screen_picture(screen);
    OneBitPicture picture;
    picture.width_px = SCREEN_WIDTH_PX;
    picture.height_px = monitor_shaped_lines(SCREEN_HEIGHT_PX);
    picture.lines.reserve(static_cast<std::size_t>(picture.height_px));
    for (int y = 0; y < picture.height_px; ++y)
        picture.lines.push_back(&screen.bytes[static_cast<std::size_t>(video_offset(0, monitor_source_line(y)))]);
    return picture;
}

} // namespace tarvell

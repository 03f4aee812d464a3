#include "platform/headless/png_writer.hpp"

#include "platform/escaped_text.hpp"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tarvell {

namespace {

constexpr int RGBA_BYTES = 4;

// libpng reports failures through a callback that must not return; it
// jumps back to the setjmp in the function that drives it. Those functions
// keep no objects of their own that need destroying, and all their state
// lives in structures owned by their callers.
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

// A file name in a message, its control characters escaped.
std::string quoted(const char* path)
{
    return quoted_text(path);
}

bool write_rows(png_structp png, png_infop info, std::FILE* file, const FrameBuffer& screen)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, SCREEN_WIDTH_PX, SCREEN_HEIGHT_PX, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // A one-bit grey row packs pixels as video memory does, leftmost pixel
    // in the top bit and 1 for white, so each line is written as it lies.
    for (int y = 0; y < SCREEN_HEIGHT_PX; ++y)
        png_write_row(png, &screen.bytes[static_cast<std::size_t>(video_offset(0, y))]);
    png_write_end(png, nullptr);
    return true;
}

struct ReadState {
    std::vector<png_bytep> rows;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool wrong_size = false;
};

bool read_rows(png_structp png, png_infop info, std::FILE* file, ReadState& state)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    state.width = png_get_image_width(png, info);
    state.height = png_get_image_height(png, info);
    if (state.width != SCREEN_WIDTH_PX || state.height != SCREEN_HEIGHT_PX) {
        state.wrong_size = true;
        return false;
    }
    // Every kind of PNG is turned into 8-bit RGBA rows.
    const png_byte color_type = png_get_color_type(png, info);
    if (color_type == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if ((color_type & PNG_COLOR_MASK_COLOR) == 0 && png_get_bit_depth(png, info) < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS) != 0)
        png_set_tRNS_to_alpha(png);
    png_set_strip_16(png);
    if ((color_type & PNG_COLOR_MASK_COLOR) == 0)
        png_set_gray_to_rgb(png);
    if ((color_type & PNG_COLOR_MASK_ALPHA) == 0)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(SCREEN_WIDTH_PX * RGBA_BYTES))
        png_error(png, "unexpected row layout");
    png_read_image(png, state.rows.data());
    return true;
}

// Bright: the pixel's luma, weighted by its opacity over black, above half.
bool is_bright(const png_byte* rgba)
{
    const unsigned luma = (rgba[0] * 299u + rgba[1] * 587u + rgba[2] * 114u) / 1000u;
    return luma * rgba[3] / 255u > 127u;
}

} // namespace

bool write_screen_png(const FrameBuffer& screen, const char* path, std::string& error)
{
    if (path == nullptr || path[0] == '\0') {
        error = "no screenshot file name given";
        return false;
    }
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        error = "cannot write screenshot " + quoted(path) + ": " + std::strerror(errno);
        return false;
    }
    // Only a regular file is removed when the write fails, never a device
    // or a pipe that the screenshot was sent to.
    struct stat status{};
    const bool regular_file = ::fstat(::fileno(file), &status) == 0 && S_ISREG(status.st_mode);
    PngFailure failure;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    const bool written = info != nullptr && write_rows(png, info, file, screen);
    png_destroy_write_struct(&png, &info);
    errno = 0;
    const bool closed = std::fclose(file) == 0;
    if (written && closed)
        return true;
    const char* reason = !written ? (failure.message[0] != '\0' ? failure.message : "out of memory")
                                  : (errno != 0 ? std::strerror(errno) : "the file could not be closed");
    error = "cannot write screenshot " + quoted(path) + ": " + reason;
    if (regular_file)
        std::remove(path);
    return false;
}

bool read_screen_png(const char* path, FrameBuffer& out, std::string& error)
{
    if (path == nullptr || path[0] == '\0') {
        error = "no screenshot file name given";
        return false;
    }
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        error = "cannot open screenshot " + quoted(path) + ": " + std::strerror(errno);
        return false;
    }
    png_byte signature[8] = {};
    if (std::fread(signature, 1, sizeof signature, file) != sizeof signature ||
        png_sig_cmp(signature, 0, sizeof signature) != 0) {
        std::fclose(file);
        error = quoted(path) + " is not a PNG file";
        return false;
    }
    std::vector<png_byte> pixels(static_cast<std::size_t>(SCREEN_WIDTH_PX) * SCREEN_HEIGHT_PX * RGBA_BYTES);
    ReadState state;
    state.rows.resize(SCREEN_HEIGHT_PX);
    for (int y = 0; y < SCREEN_HEIGHT_PX; ++y)
        state.rows[static_cast<std::size_t>(y)] = &pixels[static_cast<std::size_t>(y) * SCREEN_WIDTH_PX * RGBA_BYTES];

    PngFailure failure;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    const bool read = info != nullptr && read_rows(png, info, file, state);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    if (!read) {
        if (state.wrong_size)
            error = "screenshot " + quoted(path) + " is " + std::to_string(state.width) + " x " +
                    std::to_string(state.height) + " pixels, not 640 x 200";
        else
            error = "cannot read screenshot " + quoted(path) + ": " +
                    (failure.message[0] != '\0' ? failure.message : "out of memory");
        return false;
    }

    FrameBuffer screen;
    for (int y = 0; y < SCREEN_HEIGHT_PX; ++y) {
        const png_byte* row = state.rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < SCREEN_WIDTH_PX; ++x) {
            if (is_bright(row + static_cast<std::size_t>(x) * RGBA_BYTES))
                screen.bytes[static_cast<std::size_t>(video_offset(x, y))] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
        }
    }
    out = screen;
    return true;
}

} // namespace tarvell

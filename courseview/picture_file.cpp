#include "courseview/picture_file.hpp"

#include "courseview/course_layout.hpp"
#include "platform/escaped_text.hpp"
#include "platform/monitor_shape.hpp"
#include "platform/png/png_file.hpp"

#include <array>
#include <cstring>
#include <new>

namespace tarvell {

namespace {

// Each of the 8 pixels of a byte widened to scale pixels: scale bytes.
using WideByte = std::array<std::uint8_t, MAX_SCALE>;

std::array<WideByte, 256> widening_table(int scale)
{
    std::array<WideByte, 256> table{};
    for (int value = 0; value < 256; ++value) {
        for (int bit = 0; bit < 8; ++bit) {
            if ((value & (0x80 >> bit)) == 0)
                continue;
            for (int k = 0; k < scale; ++k) {
                const int wide_bit = bit * scale + k;
                table[static_cast<std::size_t>(value)][static_cast<std::size_t>(wide_bit / 8)] |=
                    static_cast<std::uint8_t>(0x80 >> (wide_bit % 8));
            }
        }
    }
    return table;
}

// The source lines widened scale times; the source itself at scale 1.
bool widen_lines(const CoursePicture& picture, int scale, std::vector<std::uint8_t>& wide)
{
    if (scale == 1)
        return true;
    const std::size_t wide_line_bytes = static_cast<std::size_t>(picture.line_bytes) * static_cast<std::size_t>(scale);
    try {
        wide.assign(wide_line_bytes * static_cast<std::size_t>(picture.height_px), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const std::array<WideByte, 256> table = widening_table(scale);
    const std::size_t count = picture.bytes.size();
    std::uint8_t* out = wide.data();
    for (std::size_t i = 0; i < count; ++i, out += scale)
        std::memcpy(out, table[picture.bytes[i]].data(), static_cast<std::size_t>(scale));
    return true;
}

} // namespace

std::int16_t write_picture_file(FileCalls& calls, const std::string& name, const CoursePicture& picture,
                                PixelShape shape, int scale, std::string& problem, PngCompression compression)
{
    const std::string cannot = "cannot write " + quoted_text(name) + ": ";
    std::vector<std::uint8_t> wide;
    if (!widen_lines(picture, scale, wide)) {
        problem = cannot + "out of memory";
        return 0;
    }
    const std::uint8_t* source = scale == 1 ? picture.bytes.data() : wide.data();
    const std::size_t source_line_bytes =
        static_cast<std::size_t>(picture.line_bytes) * static_cast<std::size_t>(scale);
    const PictureSize size = shown_size(picture.width_px, picture.height_px, shape, scale);
    OneBitPicture png;
    png.width_px = static_cast<int>(size.width_px);
    png.height_px = static_cast<int>(size.height_px);
    png.compression = compression;
    try {
        png.lines.resize(static_cast<std::size_t>(size.height_px));
    } catch (const std::bad_alloc&) {
        problem = cannot + "out of memory";
        return 0;
    }
    for (int y = 0; y < png.height_px; ++y) {
        const int unscaled = y / scale;
        const int line = shape == PixelShape::CRT ? monitor_source_line(unscaled) : unscaled;
        png.lines[static_cast<std::size_t>(y)] = source + static_cast<std::size_t>(line) * source_line_bytes;
    }

    std::string reason;
    if (write_png_file(calls, name.c_str(), png, PictureName::ANY_FILE, reason) != PictureWrite::WRITTEN) {
        problem = cannot + reason;
        return 0;
    }
    return 1;
}

} // namespace tarvell

#include "courseview/picture_file.hpp"

#include "courseview/course_layout.hpp"
#include "platform/escaped_text.hpp"
#include "platform/monitor_shape.hpp"
#include "platform/output_file.hpp"
#include "platform/png/one_bit_png.hpp"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <sys/stat.h>

namespace tarvell {

namespace {

// The stream the PNG encoder writes to: every block goes to the output's
// descriptor through the file calls, so that a failing write (a full disk)
// fails the stream.
struct OutputStream {
    FileCalls* calls;
    int fd;
    int error; // errno of the first failed write, 0 none
};

ssize_t write_to_output(void* cookie, const char* bytes, std::size_t count)
{
    auto* stream = static_cast<OutputStream*>(cookie);
    errno = 0;
    if (!write_all(*stream->calls, stream->fd, reinterpret_cast<const std::uint8_t*>(bytes), count)) {
        stream->error = errno != 0 ? errno : EIO;
        errno = stream->error;
        return -1;
    }
    return static_cast<ssize_t>(count);
}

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

    OutputFile output;
    errno = 0;
    if (!open_output(calls, name.c_str(), OutputKind::REPLACE, output)) {
        const int reason = errno;
        struct stat status {};
        const bool odd = ::stat(name.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
        problem = cannot + (odd || reason == 0 ? "it is not a regular file" : std::strerror(reason));
        return 0;
    }
    OutputStream stream{&calls, output.fd, 0};
    const cookie_io_functions_t functions{nullptr, write_to_output, nullptr, nullptr};
    std::FILE* file = ::fopencookie(&stream, "w", functions);
    if (file == nullptr) {
        discard_output(calls, output);
        problem = cannot + std::strerror(errno);
        return 0;
    }
    std::string reason;
    const bool written = write_one_bit_png(png, file, reason);
    const bool flushed = std::fclose(file) == 0;
    if (!written || !flushed || stream.error != 0) {
        discard_output(calls, output);
        problem = cannot + (stream.error != 0 ? std::strerror(stream.error) : reason.empty() ? "write failed" : reason);
        return 0;
    }
    errno = 0;
    if (commit_output(calls, output) != 1) {
        problem = cannot + (errno != 0 ? std::strerror(errno) : "the file could not be put in place");
        return 0;
    }
    return 1;
}

} // namespace tarvell

#include "platform/png/one_bit_png.hpp"

#include "platform/monitor_shape.hpp"

#include <png.h>
#include <zlib.h>

#include <array>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>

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

constexpr std::uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Where the PNG goes: an open stream, or else the end of a byte vector.
struct PngOutput {
    std::FILE* file = nullptr;
    std::vector<std::uint8_t>* bytes = nullptr;
};

constexpr const char* NO_LINE = "a line of the picture could not be made";

// Line y, asked for once and in order.
const std::uint8_t* line_of(const OneBitPicture& picture, int y)
{
    return picture.made_lines != nullptr ? picture.made_lines->line(y) : picture.lines[static_cast<std::size_t>(y)];
}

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
    for (int y = 0; y < picture.height_px; ++y) {
        const std::uint8_t* line = line_of(picture, y);
        if (line == nullptr)
            png_error(png, NO_LINE);
        png_write_row(png, line);
    }
    png_write_end(png, nullptr);
    return true;
}

// The fast encoder writes the PNG's chunks itself and gives the filtered
// rows to zlib's raw deflate, which libpng's own row loop cannot do as
// cheaply: on a large picture most of libpng's time at zlib's fastest
// level went to filtering every byte of every row and to deflate's sliding
// of its window (a pass over both hash tables for each 32 KB), which
// libpng gives no way round. Here a line that is the line above again (the
// same line given twice, as the 4:3 shape repeats them) is the ready row
// of Up-filtered zeros, its check sum combined without reading it; and the
// deflate stream starts afresh (byte-aligned, with nothing to look back
// at) every 32 KB of rows, before its window would slide. The output is an
// ordinary PNG: signature, IHDR, IDAT chunks of one zlib stream, IEND.
constexpr std::size_t IDAT_BYTES = std::size_t{16} * 1024;
constexpr std::size_t FRESH_STREAM_BYTES = std::size_t{63} * 1024;
constexpr std::uint8_t FILTER_UP = 2;
// A hash table of 16 K entries, not zlib's usual 32 K: on one-bit rows the
// file is 1% larger, and the table cleared at each fresh start and paged
// in is half the size.
constexpr int DEFLATE_MEMORY_LEVEL = 6;
// A zlib stream with a 32 KB window at the fastest level: 0x7801 is a
// multiple of 31, as the header's check bits require.
constexpr std::uint8_t ZLIB_HEADER[2] = {0x78, 0x01};

void put_u32(std::uint8_t* at, std::uint32_t value)
{
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}

// The Up filter of a line: each byte less the byte above it, sixteen at a
// time where there are sixteen.
void up_filter(const std::uint8_t* line, const std::uint8_t* above, std::size_t count, std::uint8_t* out)
{
    using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
    std::size_t i = 0;
    for (; i + sizeof(Bytes16) <= count; i += sizeof(Bytes16)) {
        Bytes16 a;
        Bytes16 b;
        std::memcpy(&a, line + i, sizeof a);
        std::memcpy(&b, above + i, sizeof b);
        const Bytes16 difference = a - b;
        std::memcpy(out + i, &difference, sizeof difference);
    }
    for (; i < count; ++i)
        out[i] = static_cast<std::uint8_t>(line[i] - above[i]);
}

class ChunkWriter {
public:
    explicit ChunkWriter(const PngOutput& output) : output_(output) {}

    bool put(const std::uint8_t* bytes, std::size_t count)
    {
        if (output_.file != nullptr)
            return std::fwrite(bytes, 1, count, output_.file) == count;
        try {
            output_.bytes->insert(output_.bytes->end(), bytes, bytes + count);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    bool chunk(const char* type, const std::uint8_t* data, std::size_t count)
    {
        std::uint8_t head[8];
        put_u32(head, static_cast<std::uint32_t>(count));
        std::memcpy(head + 4, type, 4);
        uLong crc = crc32(0, head + 4, 4);
        if (count > 0)
            crc = crc32(crc, data, static_cast<uInt>(count));
        std::uint8_t tail[4];
        put_u32(tail, static_cast<std::uint32_t>(crc));
        return put(head, sizeof head) && (count == 0 || put(data, count)) && put(tail, sizeof tail);
    }

private:
    const PngOutput& output_;
};

// The compressed bytes of the picture, written out an IDAT chunk at a time.
struct IdatBuffer {
    std::unique_ptr<std::uint8_t[]> bytes; // IDAT_BYTES, written before it is read
    std::size_t used = 0;
};

// Gives deflate count bytes (none, for a flush alone) and writes every
// full buffer; false when deflate or a write failed.
bool deflate_into(z_stream& stream, const std::uint8_t* data, std::size_t count, int flush, IdatBuffer& idat,
                  ChunkWriter& writer)
{
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(count);
    for (;;) {
        stream.next_out = idat.bytes.get() + idat.used;
        stream.avail_out = static_cast<uInt>(IDAT_BYTES - idat.used);
        const int result = deflate(&stream, flush);
        if (result == Z_STREAM_ERROR)
            return false;
        idat.used = IDAT_BYTES - stream.avail_out;
        // Room left over: deflate has taken all the input and done the flush.
        if (stream.avail_out != 0)
            return true;
        if (!writer.chunk("IDAT", idat.bytes.get(), idat.used))
            return false;
        idat.used = 0;
    }
}

bool encode_fast(const OneBitPicture& picture, const PngOutput& output, std::string& error)
{
    const auto line_bytes = static_cast<std::size_t>((picture.width_px + 7) / 8);
    const std::size_t row_bytes = line_bytes + 1;
    IdatBuffer idat;
    std::vector<std::uint8_t> row;
    std::vector<std::uint8_t> repeated_row; // FILTER_UP and zeros: a line that is the one above again
    std::vector<std::uint8_t> blank_line;   // what the first line is filtered against
    try {
        idat.bytes = std::make_unique_for_overwrite<std::uint8_t[]>(IDAT_BYTES);
        row.resize(row_bytes);
        repeated_row.resize(row_bytes);
        blank_line.resize(line_bytes);
    } catch (const std::bad_alloc&) {
        error = "out of memory";
        return false;
    }
    row[0] = FILTER_UP;
    repeated_row[0] = FILTER_UP;
    const uLong repeated_sum = adler32(adler32(0, nullptr, 0), repeated_row.data(), static_cast<uInt>(row_bytes));

    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -15, DEFLATE_MEMORY_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK) {
        error = "out of memory";
        return false;
    }
    ChunkWriter writer(output);
    std::uint8_t header[13];
    put_u32(header, static_cast<std::uint32_t>(picture.width_px));
    put_u32(header + 4, static_cast<std::uint32_t>(picture.height_px));
    header[8] = 1;  // bits a pixel
    header[9] = 0;  // greyscale
    header[10] = 0; // deflate
    header[11] = 0; // the five filters
    header[12] = 0; // not interlaced
    bool written = writer.put(PNG_SIGNATURE, sizeof PNG_SIGNATURE) && writer.chunk("IHDR", header, sizeof header);
    std::memcpy(idat.bytes.get(), ZLIB_HEADER, sizeof ZLIB_HEADER);
    idat.used = sizeof ZLIB_HEADER;
    uLong sum = adler32(0, nullptr, 0);
    std::size_t since_fresh = 0;
    const std::uint8_t* above = blank_line.data();
    bool no_line = false;
    for (int y = 0; written && y < picture.height_px; ++y) {
        const std::uint8_t* line = line_of(picture, y);
        if (line == nullptr) {
            no_line = true;
            written = false;
            break;
        }
        const std::uint8_t* filtered = repeated_row.data();
        if (line == above && y > 0) {
            sum = adler32_combine(sum, repeated_sum, static_cast<z_off_t>(row_bytes));
        } else {
            up_filter(line, above, line_bytes, row.data() + 1);
            sum = adler32(sum, row.data(), static_cast<uInt>(row_bytes));
            filtered = row.data();
        }
        if (since_fresh > 0 && since_fresh + row_bytes > FRESH_STREAM_BYTES) {
            written = deflate_into(stream, nullptr, 0, Z_SYNC_FLUSH, idat, writer) && deflateReset(&stream) == Z_OK;
            since_fresh = 0;
        }
        written = written && deflate_into(stream, filtered, row_bytes, Z_NO_FLUSH, idat, writer);
        since_fresh += row_bytes;
        above = line;
    }
    written = written && deflate_into(stream, nullptr, 0, Z_FINISH, idat, writer);
    deflateEnd(&stream);
    if (written && IDAT_BYTES - idat.used < 4) {
        written = writer.chunk("IDAT", idat.bytes.get(), idat.used);
        idat.used = 0;
    }
    if (written) {
        put_u32(idat.bytes.get() + idat.used, static_cast<std::uint32_t>(sum));
        idat.used += 4;
        written = writer.chunk("IDAT", idat.bytes.get(), idat.used) && writer.chunk("IEND", nullptr, 0);
    }
    if (!written)
        error = no_line ? NO_LINE : output.file != nullptr ? "write error" : "out of memory";
    return written;
}

bool encode(const OneBitPicture& picture, const PngOutput& output, std::string& error)
{
    if (picture.width_px <= 0 || picture.height_px <= 0 ||
        (picture.made_lines == nullptr && picture.lines.size() < static_cast<std::size_t>(picture.height_px))) {
        error = "no picture to encode";
        return false;
    }
    if (picture.compression == PngCompression::FAST)
        return encode_fast(picture, output, error);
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

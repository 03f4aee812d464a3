#include "platform/png/one_bit_png.hpp"

#include "platform/machine/monitor_shape.hpp"

#include <zlib.h>

#include <cstring>
#include <memory>
#include <new>

namespace tarvell {

namespace {

// The encoder writes the PNG's chunks itself and gives the filtered rows
// to zlib's deflate directly, where libpng was used before, for two reasons
// that both showed on courseview's pictures. libpng's row loop filters
// every byte of every row and cannot keep deflate from sliding its window
// (a pass over both hash tables for each 32 KB), which at zlib's fastest
// level was most of the time on a large picture; and loading libpng alone
// took 0.28 ms, a sixth of a hello world's whole run, from the start of
// every program that writes pictures. Here, for FAST, a line that is the
// line above again (the same pointer, as the 4:3 shape repeats them) is
// the ready row of Up-filtered zeros, its check sum combined without
// reading it, and the raw deflate stream starts afresh (sync-flushed and
// reset, with nothing to look back at) every 63 KB of rows, before its
// window would slide. STANDARD and SMALLEST make what libpng made of these
// pictures: no filter (libpng's choice below 8 bits a pixel), zlib's
// default and best levels. The file is an ordinary PNG: signature, IHDR,
// IDAT chunks of one zlib stream, IEND.

constexpr std::uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t IDAT_BYTES = std::size_t{16} * 1024;
constexpr std::uint8_t FILTER_NONE = 0;
constexpr std::uint8_t FILTER_UP = 2;
constexpr const char* NO_LINE = "a line of the picture could not be made";

struct Method {
    int level;
    // FAST: a hash table of 16 K entries, not zlib's usual 32 K: on one-bit
    // rows the file is 1% larger, and the table cleared at each fresh start
    // and paged in is half the size.
    int memory_level;
    std::uint8_t filter;
    std::size_t fresh_every_bytes; // of rows; 0: one stream throughout
    // The zlib header's second byte: the level's class, and check bits
    // that make the two bytes (0x78, a 32 KB window) a multiple of 31.
    std::uint8_t zlib_flags;
};

Method method_of(PngCompression compression)
{
    switch (compression) {
    case PngCompression::FAST: return {Z_BEST_SPEED, 6, FILTER_UP, std::size_t{63} * 1024, 0x01};
    case PngCompression::SMALLEST: return {Z_BEST_COMPRESSION, 8, FILTER_NONE, 0, 0xDA};
    case PngCompression::STANDARD: break;
    }
    return {6, 8, FILTER_NONE, 0, 0x9C};
}

// Where the PNG goes: an open stream, or else the end of a byte vector.
struct PngOutput {
    std::FILE* file = nullptr;
    std::vector<std::uint8_t>* bytes = nullptr;
};

// Line y, asked for once and in order.
const std::uint8_t* line_of(const OneBitPicture& picture, int y)
{
    return picture.made_lines != nullptr ? picture.made_lines->line(y) : picture.lines[static_cast<std::size_t>(y)];
}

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

bool encode(const OneBitPicture& picture, const PngOutput& output, std::string& error)
{
    if (picture.width_px <= 0 || picture.height_px <= 0 ||
        (picture.made_lines == nullptr && picture.lines.size() < static_cast<std::size_t>(picture.height_px))) {
        error = "no picture to encode";
        return false;
    }
    const Method method = method_of(picture.compression);
    const auto line_bytes = static_cast<std::size_t>((picture.width_px + 7) / 8);
    const std::size_t row_bytes = line_bytes + 1;
    IdatBuffer idat;
    std::vector<std::uint8_t> row;
    std::vector<std::uint8_t> repeated_row; // FILTER_UP and zeros: a line that is the one above again
    std::vector<std::uint8_t> blank_line;   // what the first line is filtered against
    try {
        idat.bytes.reset(new std::uint8_t[IDAT_BYTES]); // uninitialised: every byte is written before it is read
        row.resize(row_bytes);
        repeated_row.resize(row_bytes);
        blank_line.resize(line_bytes);
    } catch (const std::bad_alloc&) {
        error = "out of memory";
        return false;
    }
    row[0] = method.filter;
    repeated_row[0] = FILTER_UP;
    const uLong repeated_sum = adler32(adler32(0, nullptr, 0), repeated_row.data(), static_cast<uInt>(row_bytes));

    z_stream stream{};
    if (deflateInit2(&stream, method.level, Z_DEFLATED, -15, method.memory_level, Z_DEFAULT_STRATEGY) != Z_OK) {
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
    idat.bytes[0] = 0x78;
    idat.bytes[1] = method.zlib_flags;
    idat.used = 2;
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
        const std::uint8_t* filtered = row.data();
        if (method.filter == FILTER_UP && line == above && y > 0) {
            filtered = repeated_row.data();
            sum = adler32_combine(sum, repeated_sum, static_cast<z_off_t>(row_bytes));
        } else {
            if (method.filter == FILTER_UP)
                up_filter(line, above, line_bytes, row.data() + 1);
            else
                std::memcpy(row.data() + 1, line, line_bytes);
            sum = adler32(sum, row.data(), static_cast<uInt>(row_bytes));
        }
        if (method.fresh_every_bytes > 0 && since_fresh > 0 && since_fresh + row_bytes > method.fresh_every_bytes) {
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

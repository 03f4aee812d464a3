// Pictures: loading one from the picture file, and drawing it opaque or
// OR-ed, from memory or straight from the file.
//
// A row's pixels start at column x, which need not fall on a byte: with
// s = x mod 8 every data byte is split over two screen bytes, its first
// 8 - s pixels in one and its last s in the next. Whatever the data says,
// nothing is written outside the frame buffer: lines above or below the
// screen are skipped, and so are the bytes of a row left or right of it.

#include "screenlib/picture.hpp"

#include "screenlib/screen_bits.hpp"

#include <cstddef>
#include <type_traits>

namespace tarvell {

namespace {

constexpr std::uint16_t MAX_ROW_WIDTH_PX = SCREEN_WIDTH_PX;
constexpr int MAX_ROW_DATA_WORDS = (MAX_ROW_WIDTH_PX - 1) / 8 + 1;

constexpr int data_words(std::uint16_t width_px)
{
    return (width_px - 1) / 8 + 1;
}

constexpr std::uint8_t pixels_of(std::uint16_t word)
{
    return static_cast<std::uint8_t>(word & 0xFFu);
}

// Where a row lands: its line and the screen byte that holds pixel x.
struct RowPlace {
    std::uint8_t* line; // null when the line is off the screen
    int first_byte;     // x div 8 rounded down; may lie off either side
    int shift;          // x mod 8
    int width_px;       // the row's width word
};

RowPlace place_row(FrameBuffer& screen, int x, int y, int width_px)
{
    RowPlace place{nullptr, x >> 3, x & 7, width_px};
    if (y >= 0 && y < SCREEN_HEIGHT_PX)
        place.line = &screen.bytes[video_offset(0, y)];
    return place;
}

bool byte_on_line(int index)
{
    return index >= 0 && index < VIDEO_LINE_BYTES;
}

// Writes exactly the place.width_px pixels of a row (data bytes, bit 7
// leftmost): lit where the data has a 1, cleared where it has a 0.
void put_row(const RowPlace& place, const std::uint8_t* data)
{
    if (place.line == nullptr)
        return;
    const int s = place.shift;
    const int data_bytes = data_words(static_cast<std::uint16_t>(place.width_px));
    const int last_position = s + place.width_px - 1; // bit positions s..last of the shifted row
    std::uint8_t carry = 0;
    for (int b = 0; b <= last_position / 8; ++b) {
        const std::uint8_t next = b < data_bytes ? data[b] : 0;
        const auto pattern = static_cast<std::uint8_t>(((carry << 8) | next) >> s);
        carry = next;
        std::uint8_t mask = 0xFF;
        if (b == 0)
            mask &= static_cast<std::uint8_t>(0xFFu >> s);
        if (b == last_position / 8)
            mask &= static_cast<std::uint8_t>(0xFF00u >> (last_position % 8 + 1));
        const int index = place.first_byte + b;
        if (byte_on_line(index))
            place.line[index] = merge_bits(place.line[index], pattern, mask);
    }
}

// The two ways of drawing a row, each handed the row's data bytes one at a
// time by add() and then told by finish() that the row is complete.

// Opaque drawing: the row is written only once it is complete, so a row
// that a file ends inside is not drawn at all.
class PutRow {
public:
    explicit PutRow(const RowPlace& place) : place_(place) {}

    void add(std::uint8_t data) { data_[count_++] = data; }
    void finish() { put_row(place_, data_); }

private:
    RowPlace place_;
    int count_ = 0;
    std::uint8_t data_[MAX_ROW_DATA_WORDS];
};

// OR-ed drawing, a data byte at a time, so that a row read from a file that
// ends early still shows the bytes read before the end.
class OrRow {
public:
    explicit OrRow(const RowPlace& place) : place_(place), next_byte_(place.first_byte) {}

    void add(std::uint8_t data)
    {
        const unsigned shifted = (static_cast<unsigned>(data) << 8) >> place_.shift;
        or_into(static_cast<std::uint8_t>((shifted >> 8) | carry_));
        carry_ = static_cast<std::uint8_t>(shifted & 0xFFu);
    }

    // The pixels the last data byte pushed into the byte after the row.
    void finish() { or_into(carry_); }

private:
    void or_into(std::uint8_t bits)
    {
        if (place_.line != nullptr && byte_on_line(next_byte_))
            place_.line[next_byte_] = static_cast<std::uint8_t>(place_.line[next_byte_] | bits);
        ++next_byte_;
    }

    RowPlace place_;
    int next_byte_;
    std::uint8_t carry_ = 0;
};

// Little-endian words from an open file; a read past the end (or a failed
// read) ends the reading for good.
class WordReader {
public:
    WordReader(FileSystem& files, const char* file_name)
        : files_(files), file_(file_name != nullptr ? files.open(file_name, OpenMode::READ) : NO_FILE)
    {
    }
    ~WordReader()
    {
        if (file_ != NO_FILE)
            files_.close(file_);
    }
    WordReader(const WordReader&) = delete;
    WordReader& operator=(const WordReader&) = delete;

    bool is_open() const { return file_ != NO_FILE; }

    // 1 and the word in word, or 0 when the file holds no whole word more.
    std::int16_t read(std::uint16_t& word)
    {
        if (file_ == NO_FILE)
            return 0;
        const std::int16_t low = files_.read_byte(file_);
        if (low < 0)
            return 0;
        const std::int16_t high = files_.read_byte(file_);
        if (high < 0)
            return 0;
        word = static_cast<std::uint16_t>(low | (high << 8));
        return 1;
    }

private:
    FileSystem& files_;
    FileHandle file_;
};

// Reads a row's width word: 1 with the width (0 for the picture's end), or
// 0 when the file ends or the width is above the screen's.
std::int16_t read_width(WordReader& reader, std::uint16_t& width_px)
{
    return reader.read(width_px) != 0 && width_px <= MAX_ROW_WIDTH_PX ? 1 : 0;
}

// Reads past k whole pictures; 1, or 0 when the file ends first.
std::int16_t skip_pictures(WordReader& reader, std::int16_t k)
{
    for (int skipped = 0; skipped < k;) {
        std::uint16_t width_px = 0;
        if (read_width(reader, width_px) == 0)
            return 0;
        if (width_px == 0) {
            ++skipped;
            continue;
        }
        for (int i = 0; i < data_words(width_px); ++i) {
            std::uint16_t ignored = 0;
            if (reader.read(ignored) == 0)
                return 0;
        }
    }
    return 1;
}

// Opens the file and finds picture k; the reader is left at its first word.
std::int16_t open_picture(WordReader& reader, std::int16_t k)
{
    if (!reader.is_open())
        return 0;
    return skip_pictures(reader, k < 0 ? std::int16_t{0} : k);
}

// Rows of at most this many data bytes are drawn with one read and one
// write of 4 or 8 screen bytes: the row's bits shifted right by x mod 8
// into a number whose top bit is the first screen byte's leftmost pixel.
constexpr int WHOLE_ROW_DATA_BYTES = 7;

// The low bytes of count data words (count <= 7), the first in the top
// byte of the result: the row's pixels from the top bit down.
std::uint64_t row_bits(const std::uint16_t* words, int count)
{
    const auto byte_at = [words](int i) { return static_cast<std::uint64_t>(pixels_of(words[i])) << (56 - 8 * i); };
    // Unrolled for each count: the row's loop would otherwise cost more
    // than the drawing it feeds.
    switch (count) {
    case 1: return byte_at(0);
    case 2: return byte_at(0) | byte_at(1);
    case 3: return byte_at(0) | byte_at(1) | byte_at(2);
    case 4: return byte_at(0) | byte_at(1) | byte_at(2) | byte_at(3);
    case 5: return byte_at(0) | byte_at(1) | byte_at(2) | byte_at(3) | byte_at(4);
    case 6: return byte_at(0) | byte_at(1) | byte_at(2) | byte_at(3) | byte_at(4) | byte_at(5);
    default: return byte_at(0) | byte_at(1) | byte_at(2) | byte_at(3) | byte_at(4) | byte_at(5) | byte_at(6);
    }
}

// Changes the screen bytes from bytes on, read as one Word: the bits of
// mask become those of pattern (OPAQUE), or pattern is OR-ed in. The bytes
// past the row's are written back as they were read.
template <typename Word, bool OPAQUE>
void merge_row(std::uint8_t* bytes, Word pattern, Word mask)
{
    const Word screen = load_pixels<Word>(bytes);
    if constexpr (OPAQUE)
        store_pixels<Word>(bytes, static_cast<Word>((screen & ~mask) | (pattern & mask)));
    else
        store_pixels<Word>(bytes, static_cast<Word>(screen | pattern));
}

// How the rows of one width are drawn at one x: in one piece when they
// have at most WHOLE_ROW_DATA_BYTES data bytes and every byte they change
// lies on the line, else a data byte at a time. An opaque row changes
// exactly its width_px pixels, the bits of mask; an OR-ed one ORs in its
// whole data bytes. A read of 8 bytes from a line's last byte stays within
// the frame buffer: no line starts less than 8 + 80 bytes from its end.
struct RowShape {
    bool whole;         // drawn in one piece
    bool narrow;        // and that piece is 4 screen bytes, not 8
    std::uint64_t mask; // the bits an opaque row changes, top bit first
};

template <bool OPAQUE>
RowShape row_shape(int width_px, int first_byte, int shift)
{
    const int count = data_words(static_cast<std::uint16_t>(width_px));
    const int drawn_px = OPAQUE ? width_px : 8 * count;
    const int touched_bytes = (shift + drawn_px - 1) / 8 + 1;
    RowShape shape{false, false, 0};
    shape.whole = count <= WHOLE_ROW_DATA_BYTES && first_byte >= 0 && first_byte + touched_bytes <= VIDEO_LINE_BYTES;
    if (!shape.whole)
        return shape;
    shape.narrow = touched_bytes <= 4;
    shape.mask = (~std::uint64_t{0} << (64 - drawn_px)) >> shift;
    return shape;
}

// Draws a row of a loaded picture a data byte at a time with Row (PutRow
// or OrRow): rows too wide for draw_whole_row, or reaching off the line.
template <typename Row>
void draw_row_by_bytes(const RowPlace& place, const std::uint16_t* words, int count)
{
    Row drawn(place);
    for (int i = 0; i < count; ++i)
        drawn.add(pixels_of(words[i]));
    drawn.finish();
}

// Draws a loaded picture row by row until its terminating 0 word; a width
// above the screen's or a row cut short by the array's end stops the
// drawing there. OPAQUE picks put_picture's drawing, else or_picture's.
template <bool OPAQUE>
void draw_loaded(FrameBuffer& screen, std::span<const std::uint16_t> picture, int x, int y)
{
    using Row = std::conditional_t<OPAQUE, PutRow, OrRow>;
    const int first_byte = x >> 3;
    const int shift = x & 7;
    // Rows mostly share one width, so the shape is worked out again only
    // when the width changes.
    std::uint16_t shape_width_px = 0;
    RowShape shape{false, false, 0};
    std::size_t next = 0;
    for (int row = 0; next < picture.size(); ++row) {
        const std::uint16_t width_px = picture[next++];
        if (width_px == 0 || width_px > MAX_ROW_WIDTH_PX)
            return;
        const int words = data_words(width_px);
        if (picture.size() - next < static_cast<std::size_t>(words))
            return;
        const std::uint16_t* data = &picture[next];
        next += static_cast<std::size_t>(words);
        const int line_y = y + row;
        if (line_y < 0 || line_y >= SCREEN_HEIGHT_PX)
            continue;
        if (width_px != shape_width_px) {
            shape = row_shape<OPAQUE>(width_px, first_byte, shift);
            shape_width_px = width_px;
        }
        if (!shape.whole) {
            draw_row_by_bytes<Row>(place_row(screen, x, line_y, width_px), data, words);
            continue;
        }
        std::uint8_t* bytes = line_bytes(screen, line_y) + first_byte;
        const std::uint64_t pattern = row_bits(data, words) >> shift;
        if (shape.narrow)
            merge_row<std::uint32_t, OPAQUE>(bytes, static_cast<std::uint32_t>(pattern >> 32),
                                             static_cast<std::uint32_t>(shape.mask >> 32));
        else
            merge_row<std::uint64_t, OPAQUE>(bytes, pattern, shape.mask);
    }
}

// Draws picture k straight from the file with Row, each word handed over
// as soon as it is read; 1 when the picture was drawn whole, 0 otherwise.
template <typename Row>
std::int16_t draw_from_file(FileSystem& files, FrameBuffer& screen, const char* file_name, std::int16_t k, int x, int y)
{
    WordReader reader(files, file_name);
    if (open_picture(reader, k) == 0)
        return 0;
    for (int row = 0;; ++row) {
        std::uint16_t width_px = 0;
        if (read_width(reader, width_px) == 0)
            return 0;
        if (width_px == 0)
            return 1;
        Row drawn(place_row(screen, x, y + row, width_px));
        for (int i = 0; i < data_words(width_px); ++i) {
            std::uint16_t word = 0;
            if (reader.read(word) == 0)
                return 0;
            drawn.add(pixels_of(word));
        }
        drawn.finish();
    }
}

// Copies the picture the reader is at into words, exactly as stored, and
// leaves the reader after it: 1 when it was copied whole, 0 when the file
// ends first, holds a width above 640, or the picture does not fit.
std::int16_t copy_picture(WordReader& reader, std::span<std::uint16_t> words)
{
    std::size_t next = 0;
    for (;;) {
        std::uint16_t width_px = 0;
        if (read_width(reader, width_px) == 0 || next >= words.size())
            return 0;
        words[next++] = width_px;
        if (width_px == 0)
            return 1;
        for (int i = 0; i < data_words(width_px); ++i) {
            std::uint16_t word = 0;
            if (reader.read(word) == 0 || next >= words.size())
                return 0;
            words[next++] = word;
        }
    }
}

} // namespace

std::int16_t load_picture(FileSystem& files, const char* file_name, std::int16_t k, std::span<std::uint16_t> words)
{
    WordReader reader(files, file_name);
    if (open_picture(reader, k) == 0)
        return 0;
    return copy_picture(reader, words);
}

std::int16_t load_pictures_in_order(FileSystem& files, const char* file_name, std::int16_t first,
                                    std::span<std::uint16_t[PICTURE_WORDS]> pictures)
{
    WordReader reader(files, file_name);
    if (open_picture(reader, first) == 0)
        return 0;
    std::int16_t loaded = 0;
    for (std::uint16_t(&picture)[PICTURE_WORDS] : pictures) {
        if (copy_picture(reader, picture) == 0)
            break;
        ++loaded;
    }
    return loaded;
}

void put_picture(FrameBuffer& screen, std::span<const std::uint16_t> picture, std::int16_t x, std::int16_t y)
{
    draw_loaded<true>(screen, picture, x, y);
}

void or_picture(FrameBuffer& screen, std::span<const std::uint16_t> picture, std::int16_t x, std::int16_t y)
{
    draw_loaded<false>(screen, picture, x, y);
}

std::int16_t put_picture_from_file(FileSystem& files, FrameBuffer& screen, const char* file_name, std::int16_t k,
                                   std::int16_t x, std::int16_t y)
{
    return draw_from_file<PutRow>(files, screen, file_name, k, x, y);
}

std::int16_t or_picture_from_file(FileSystem& files, FrameBuffer& screen, const char* file_name, std::int16_t k,
                                  std::int16_t x, std::int16_t y)
{
    return draw_from_file<OrRow>(files, screen, file_name, k, x, y);
}

} // namespace tarvell

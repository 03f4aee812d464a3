// A grid of pictures drawn a screen line at a time.
//
// Cells 16 pixels apart start at one x mod 8 (s), each covering two data
// bytes a row. Within one row of cells (a strip) screen line j is the
// cells' row j side by side, shifted right by s bits as a whole and written
// under a mask of the pixels the drawn cells cover. The rows are put side
// by side 8 cells at a time by transposing 8 x 8 blocks of 16-bit pieces
// (each cell's rows in, each line's cells out), so the cost per picture row
// is a fraction of an instruction instead of a read and a write of the
// screen. Cells 16 x 16 at a step of 16 never overlap, which is why the
// order they are drawn in makes no difference on this path; any other
// grid is drawn by put_picture cell by cell, in put_picture_grid's order.

#include "screenlib/picture_grid.hpp"

#include "screenlib/screen_bits.hpp"

#include <algorithm>
#include <climits>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarvell {

namespace {

// Draws the cells one at a time, as the caller would with put_picture.
void put_cells_one_by_one(FrameBuffer& screen, std::span<const std::uint16_t[PICTURE_WORDS]> pictures,
                          std::span<const std::int16_t> codes, int columns, int rows, int x, int y, int step)
{
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            const std::size_t cell =
                static_cast<std::size_t>(c) * static_cast<std::size_t>(rows) + static_cast<std::size_t>(r);
            if (cell >= codes.size())
                return;
            const int code = codes[cell];
            if (code < 0 || static_cast<std::size_t>(code) >= pictures.size())
                continue;
            put_picture(screen, pictures[static_cast<std::size_t>(code)], static_cast<std::int16_t>(x + step * c),
                        static_cast<std::int16_t>(y + step * r));
        }
    }
}

#if defined(__SSE2__)

constexpr int CELL_PX = 16;
constexpr int CELL_ROW_BYTES = CELL_PX / 8;
constexpr int CELL_BYTES = CELL_PX * CELL_ROW_BYTES;
// 16 rows of a width word and two data words, then the 0 word.
constexpr int CELL_PICTURE_WORDS = CELL_PX * (1 + CELL_ROW_BYTES) + 1;
static_assert(CELL_PICTURE_WORDS <= PICTURE_WORDS);

// The fast path keeps every picture the grid names prepared at once.
constexpr int MAX_PREPARED_PICTURES = 64;

// A cell whose first byte is b touches bytes b to b + 2, so only cells with
// b in -2..79 reach a line: at most 41 of a strip, taken 8 at a time.
constexpr int BLOCK_CELLS = 8;
constexpr int MAX_STRIP_CELLS = (VIDEO_LINE_BYTES + 2) / CELL_ROW_BYTES;
constexpr int MAX_STRIP_BLOCKS = (MAX_STRIP_CELLS + BLOCK_CELLS - 1) / BLOCK_CELLS;
constexpr int STRIP_BYTES = MAX_STRIP_BLOCKS * BLOCK_CELLS * CELL_ROW_BYTES;
// Zero bytes before a line's first cell, so that the byte before it reads
// as blank, and after its last block.
constexpr int LEAD_BYTES = 16;

// A cell picture's 16 rows, two data bytes each, leftmost first.
struct alignas(16) CellRows {
    std::uint8_t bytes[CELL_BYTES];
};

// The pictures of the table in the form the strips are built from; the
// entry past the last is blank, for cells that are not drawn.
struct PreparedPictures {
    CellRows rows[MAX_PREPARED_PICTURES + 1];
    std::size_t count;     // pictures in the table
    std::uint64_t odd = 0; // bit k: picture k is not a cell picture
};

struct alignas(16) StripLine {
    std::uint8_t bytes[LEAD_BYTES + STRIP_BYTES + LEAD_BYTES];
};

constexpr int floor_div(int a, int b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

constexpr int ceil_div(int a, int b)
{
    return -floor_div(-a, b);
}

// The rows of a picture that is exactly 16 rows of width 16: 1 and rows
// filled, or 0 for any other picture.
bool as_cell_rows(std::span<const std::uint16_t> picture, CellRows& rows)
{
    for (int r = 0; r < CELL_PX; ++r) {
        const auto at = static_cast<std::size_t>(r * (1 + CELL_ROW_BYTES));
        if (picture[at] != CELL_PX)
            return false;
        rows.bytes[CELL_ROW_BYTES * r] = static_cast<std::uint8_t>(picture[at + 1] & 0xFFu);
        rows.bytes[CELL_ROW_BYTES * r + 1] = static_cast<std::uint8_t>(picture[at + 2] & 0xFFu);
    }
    return picture[CELL_PICTURE_WORDS - 1] == 0;
}

// Prepares the table's pictures; 1 when every picture a cell names is a
// cell picture.
bool prepare_pictures(std::span<const std::uint16_t[PICTURE_WORDS]> pictures, std::span<const std::int16_t> codes,
                      std::size_t cells, PreparedPictures& prepared)
{
    prepared.count = pictures.size();
    for (std::size_t k = 0; k < pictures.size(); ++k)
        if (!as_cell_rows(pictures[k], prepared.rows[k]))
            prepared.odd |= std::uint64_t{1} << k;
    std::fill(std::begin(prepared.rows[MAX_PREPARED_PICTURES].bytes),
              std::end(prepared.rows[MAX_PREPARED_PICTURES].bytes), std::uint8_t{0});
    if (prepared.odd == 0)
        return true;
    std::uint64_t named_odd = 0;
    for (std::size_t cell = 0; cell < cells; ++cell) {
        const auto code = static_cast<std::uint16_t>(codes[cell]); // a negative code becomes one far past the table
        const std::uint64_t in_table = code < prepared.count ? 1 : 0;
        named_odd |= (prepared.odd >> (code & 63u)) & in_table;
    }
    return named_odd == 0;
}

// The 8 x 8 transpose of 16-bit pieces: in, row j of cell k at piece j of
// v[k]; out, the same at piece k of v[j].
void transpose_pieces(__m128i v[8])
{
    const __m128i t0 = _mm_unpacklo_epi16(v[0], v[1]);
    const __m128i t1 = _mm_unpackhi_epi16(v[0], v[1]);
    const __m128i t2 = _mm_unpacklo_epi16(v[2], v[3]);
    const __m128i t3 = _mm_unpackhi_epi16(v[2], v[3]);
    const __m128i t4 = _mm_unpacklo_epi16(v[4], v[5]);
    const __m128i t5 = _mm_unpackhi_epi16(v[4], v[5]);
    const __m128i t6 = _mm_unpacklo_epi16(v[6], v[7]);
    const __m128i t7 = _mm_unpackhi_epi16(v[6], v[7]);
    const __m128i u0 = _mm_unpacklo_epi32(t0, t2);
    const __m128i u1 = _mm_unpackhi_epi32(t0, t2);
    const __m128i u2 = _mm_unpacklo_epi32(t1, t3);
    const __m128i u3 = _mm_unpackhi_epi32(t1, t3);
    const __m128i u4 = _mm_unpacklo_epi32(t4, t6);
    const __m128i u5 = _mm_unpackhi_epi32(t4, t6);
    const __m128i u6 = _mm_unpacklo_epi32(t5, t7);
    const __m128i u7 = _mm_unpackhi_epi32(t5, t7);
    v[0] = _mm_unpacklo_epi64(u0, u4);
    v[1] = _mm_unpackhi_epi64(u0, u4);
    v[2] = _mm_unpacklo_epi64(u1, u5);
    v[3] = _mm_unpackhi_epi64(u1, u5);
    v[4] = _mm_unpacklo_epi64(u2, u6);
    v[5] = _mm_unpackhi_epi64(u2, u6);
    v[6] = _mm_unpacklo_epi64(u3, u7);
    v[7] = _mm_unpackhi_epi64(u3, u7);
}

// Puts the rows of a strip's cells side by side, 16 lines of them.
void build_strip_lines(const CellRows* const cells[MAX_STRIP_BLOCKS * BLOCK_CELLS], int blocks,
                       StripLine lines[CELL_PX])
{
    for (int block = 0; block < blocks; ++block) {
        for (int half = 0; half < 2; ++half) {
            __m128i v[BLOCK_CELLS];
            for (int k = 0; k < BLOCK_CELLS; ++k)
                v[k] =
                    _mm_load_si128(reinterpret_cast<const __m128i*>(cells[BLOCK_CELLS * block + k]->bytes + 16 * half));
            transpose_pieces(v);
            for (int j = 0; j < BLOCK_CELLS; ++j)
                _mm_store_si128(
                    reinterpret_cast<__m128i*>(lines[BLOCK_CELLS * half + j].bytes + LEAD_BYTES + 16 * block), v[j]);
        }
    }
}

// A line's bytes shifted right by s bits as one run, 16 at a time: byte i
// of the result is the first 8 - s bits of the line's byte i behind the
// last s bits of byte i - 1.
class LineShift {
public:
    explicit LineShift(int shift)
        : right_(_mm_cvtsi32_si128(shift)), left_(_mm_cvtsi32_si128(8 - shift)),
          keep_right_(_mm_set1_epi8(static_cast<char>(0xFFu >> shift))),
          keep_left_(_mm_set1_epi8(static_cast<char>((0xFFu << (8 - shift)) & 0xFFu)))
    {
    }

    // Bytes 16 v .. 16 v + 15 of the shifted line; line points at the
    // line's first byte, with LEAD_BYTES before it readable.
    __m128i bytes(const std::uint8_t* line, int v) const
    {
        const __m128i here = _mm_load_si128(reinterpret_cast<const __m128i*>(line + 16 * v));
        const __m128i before16 = _mm_load_si128(reinterpret_cast<const __m128i*>(line + 16 * v - 16));
        const __m128i before = _mm_or_si128(_mm_slli_si128(here, 1), _mm_srli_si128(before16, 15));
        // 16-bit shifts move whole bytes' bits; the masks keep each byte's own.
        return _mm_or_si128(_mm_and_si128(_mm_srl_epi16(here, right_), keep_right_),
                            _mm_and_si128(_mm_sll_epi16(before, left_), keep_left_));
    }

private:
    __m128i right_;
    __m128i left_;
    __m128i keep_right_;
    __m128i keep_left_;
};

// Where a strip's lines land: their first screen byte (may be off the left
// edge) and how many 16-byte pieces the shifted line takes.
struct StripPlace {
    int first_byte;
    int pieces;
    int shifted_bytes; // the cells' bytes and one more for what the shift pushes out
};

// The mask of a strip's lines: the bytes the drawn cells change, and the
// pieces whose 16 bytes they change whole.
struct StripMask {
    alignas(16) std::uint8_t bytes[STRIP_BYTES + 16];
    unsigned whole_pieces; // bit v for piece v
};

// The shifted mask of the drawn cells (bit k of drawn for cell k), with the
// bytes off the line cleared.
void strip_mask(std::uint64_t drawn, int cells, const StripPlace& place, const LineShift& shift, StripMask& strip)
{
    std::uint8_t* mask = strip.bytes;
    StripLine unshifted{};
    for (int k = 0; k < cells; ++k) {
        const auto bits = static_cast<std::uint8_t>((drawn >> k) & 1u ? 0xFFu : 0u);
        unshifted.bytes[LEAD_BYTES + CELL_ROW_BYTES * k] = bits;
        unshifted.bytes[LEAD_BYTES + CELL_ROW_BYTES * k + 1] = bits;
    }
    for (int v = 0; v < place.pieces; ++v)
        _mm_store_si128(reinterpret_cast<__m128i*>(mask + 16 * v), shift.bytes(unshifted.bytes + LEAD_BYTES, v));
    for (int i = 0; i < 16 * place.pieces; ++i) {
        const int byte = place.first_byte + i;
        if (byte < 0 || byte >= VIDEO_LINE_BYTES)
            mask[i] = 0;
    }
    strip.whole_pieces = 0;
    for (int v = 0; v < place.pieces; ++v) {
        const __m128i piece = _mm_load_si128(reinterpret_cast<const __m128i*>(mask + 16 * v));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(piece, _mm_set1_epi8(-1))) == 0xFFFF)
            strip.whole_pieces |= 1u << v;
    }
}

// Writes one shifted line of a strip under the mask.
void write_strip_line(std::uint8_t* screen_line, const StripLine& line, const StripMask& strip, const StripPlace& place,
                      const LineShift& shift)
{
    const std::uint8_t* data = line.bytes + LEAD_BYTES;
    const std::uint8_t* mask = strip.bytes;
    if (place.first_byte >= 0) {
        // Pieces may reach past the line's end (at most to byte 96 of it),
        // where the mask is clear: those bytes are written back unchanged,
        // and no line starts less than 96 bytes from the end of video memory.
        for (int v = 0; v < place.pieces; ++v) {
            std::uint8_t* at = screen_line + place.first_byte + 16 * v;
            if ((strip.whole_pieces >> v) & 1u) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(at), shift.bytes(data, v));
                continue;
            }
            const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            const __m128i keep = _mm_load_si128(reinterpret_cast<const __m128i*>(mask + 16 * v));
            const __m128i changed = _mm_and_si128(_mm_xor_si128(old, shift.bytes(data, v)), keep);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_xor_si128(old, changed));
        }
        return;
    }
    alignas(16) std::uint8_t shifted[STRIP_BYTES + 16];
    for (int v = 0; v < place.pieces; ++v)
        _mm_store_si128(reinterpret_cast<__m128i*>(shifted + 16 * v), shift.bytes(data, v));
    for (int i = 0; i < place.shifted_bytes; ++i) {
        const int byte = place.first_byte + i;
        if (byte >= 0 && byte < VIDEO_LINE_BYTES)
            screen_line[byte] = merge_bits(screen_line[byte], shifted[i], mask[i]);
    }
}

// The grid of cell pictures at a step of 16, strip by strip; only the cells
// and lines that reach the screen are looked at.
void put_cell_strips(FrameBuffer& screen, const PreparedPictures& prepared, std::span<const std::int16_t> codes,
                     int columns, int rows, int x, int y)
{
    const int first_byte = x >> 3;
    const int first_column = std::max(0, ceil_div(-2 - first_byte, CELL_ROW_BYTES));
    const int last_column = std::min(columns - 1, floor_div(VIDEO_LINE_BYTES - 1 - first_byte, CELL_ROW_BYTES));
    const int first_row = std::max(0, ceil_div(-(CELL_PX - 1) - y, CELL_PX));
    const int last_row = std::min(rows - 1, floor_div(SCREEN_HEIGHT_PX - 1 - y, CELL_PX));
    if (first_column > last_column || first_row > last_row)
        return;
    const int cells = last_column - first_column + 1;
    const int blocks = (cells + BLOCK_CELLS - 1) / BLOCK_CELLS;
    StripPlace place{first_byte + CELL_ROW_BYTES * first_column, 0, CELL_ROW_BYTES * cells + 1};
    place.pieces = (place.shifted_bytes + 15) / 16;
    const LineShift shift(x & 7);
    const CellRows* const blank = &prepared.rows[MAX_PREPARED_PICTURES];
    const CellRows* strip_cells[MAX_STRIP_BLOCKS * BLOCK_CELLS];
    std::fill(std::begin(strip_cells), std::end(strip_cells), blank);
    StripLine lines[CELL_PX]{};
    StripMask mask;
    bool have_mask = false;
    std::uint64_t mask_drawn = 0;

    for (int r = first_row; r <= last_row; ++r) {
        std::uint64_t drawn = 0;
        for (int k = 0; k < cells; ++k) {
            const std::size_t cell = static_cast<std::size_t>(first_column + k) * static_cast<std::size_t>(rows) +
                                     static_cast<std::size_t>(r);
            const auto code = static_cast<std::uint16_t>(cell < codes.size() ? codes[cell] : -1);
            const bool shown = code < prepared.count;
            strip_cells[k] = shown ? &prepared.rows[code] : blank;
            drawn |= static_cast<std::uint64_t>(shown) << k;
        }
        if (drawn == 0)
            continue;
        if (!have_mask || drawn != mask_drawn) {
            strip_mask(drawn, cells, place, shift, mask);
            have_mask = true;
            mask_drawn = drawn;
        }
        build_strip_lines(strip_cells, blocks, lines);
        for (int j = 0; j < CELL_PX; ++j) {
            const int line_y = y + CELL_PX * r + j;
            if (line_y >= 0 && line_y < SCREEN_HEIGHT_PX)
                write_strip_line(line_bytes(screen, line_y), lines[j], mask, place, shift);
        }
    }
}

#endif

} // namespace

void put_picture_grid(FrameBuffer& screen, std::span<const std::uint16_t[PICTURE_WORDS]> pictures,
                      std::span<const std::int16_t> codes, std::int16_t columns, std::int16_t rows, std::int16_t x,
                      std::int16_t y, std::int16_t step)
{
    if (columns <= 0 || rows <= 0)
        return;
#if defined(__SSE2__)
    // The fast path works out every cell's place as an int; it is taken only
    // where those agree with put_picture's 16-bit coordinates.
    const bool in_range = x + CELL_PX * (columns - 1) <= SHRT_MAX && y + CELL_PX * (rows - 1) <= SHRT_MAX;
    if (step == CELL_PX && in_range && pictures.size() <= static_cast<std::size_t>(MAX_PREPARED_PICTURES)) {
        const std::size_t cells =
            std::min(codes.size(), static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
        PreparedPictures prepared;
        if (prepare_pictures(pictures, codes, cells, prepared)) {
            put_cell_strips(screen, prepared, codes, columns, rows, x, y);
            return;
        }
    }
#endif
    put_cells_one_by_one(screen, pictures, codes, columns, rows, x, y, step);
}

} // namespace tarvell

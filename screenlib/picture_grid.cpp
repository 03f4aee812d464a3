// A grid of pictures drawn a screen line at a time.
//
// Cells 16 pixels apart start at one x mod 8 (s), each covering two data
// bytes a row. Within one row of cells (a strip) screen line j is the
// cells' row j side by side, shifted right by s bits as a whole and written
// under a mask of the pixels the drawn cells cover.
//
// Each picture row is kept as one 16-bit number with the leftmost pixel in
// its top bit, so the line is a run of such numbers, one a cell, and the
// shifted line's number for cell k is cell k's row shifted right by s with
// the s bits cell k - 1 pushes out on top (plus one more number for what
// the last cell pushes out). Working on a cell's 16 rows at once, the
// shift takes three instructions a cell and needs nothing of the line; the
// shifted rows of 16 (or 8) cells are then put side by side, each line's
// cells together, by transposing blocks of 16-bit pieces, and swapped back
// into screen byte order. Each line piece goes to the screen in one store,
// blended with what is there where the piece is not all drawn pixels.
//
// Cells 16 x 16 at a step of 16 never overlap, which is why the order they
// are drawn in makes no difference on this path; any other grid is drawn
// by put_picture cell by cell, in put_picture_grid's order.

#include "screenlib/picture_grid.hpp"

#include "screenlib/screen_bits.hpp"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TARVELL_GRID_AVX2 1
#include <immintrin.h>
#endif
#endif

namespace tarvell {

namespace {

constexpr int CELL_PX = GRID_CELL_PX;
constexpr int CELL_ROW_BYTES = CELL_PX / 8;
// 16 rows of a width word and two data words, then the 0 word.
constexpr int CELL_PICTURE_WORDS = CELL_PX * (1 + CELL_ROW_BYTES) + 1;
static_assert(CELL_PICTURE_WORDS <= PICTURE_WORDS);
static_assert(GRID_PICTURES_MAX <= 64, "GridPictures::odd has a bit a picture");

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

// The rows of a picture that is exactly 16 rows of width 16: 1 and rows
// filled, or 0 (and rows blank) for any other picture.
bool as_cell_rows(std::span<const std::uint16_t> picture, std::uint16_t (&rows)[CELL_PX])
{
    bool cell = picture[CELL_PICTURE_WORDS - 1] == 0;
    for (int r = 0; r < CELL_PX; ++r) {
        const auto at = static_cast<std::size_t>(r * (1 + CELL_ROW_BYTES));
        cell = cell && picture[at] == CELL_PX;
        rows[r] = static_cast<std::uint16_t>(((picture[at + 1] & 0xFFu) << 8) | (picture[at + 2] & 0xFFu));
    }
    if (!cell)
        std::fill(std::begin(rows), std::end(rows), std::uint16_t{0});
    return cell;
}

// (Used by the vector ways only, which a build without SSE2 lacks.)
// 1 when a cell of the grid names a picture of the table that is not a
// 16 x 16 picture.
[[maybe_unused]] bool names_odd_picture(const GridPictures& prepared, std::span<const std::int16_t> codes,
                                        std::size_t cells)
{
    if (prepared.odd == 0)
        return false;
    std::uint64_t named_odd = 0;
    for (std::size_t cell = 0; cell < cells; ++cell) {
        const auto code = static_cast<std::uint16_t>(codes[cell]); // a negative code becomes one far past the table
        const std::uint64_t in_table = code < prepared.count ? 1 : 0;
        named_odd |= (prepared.odd >> (code & 63u)) & in_table;
    }
    return named_odd != 0;
}

bool avx2_available()
{
#if defined(TARVELL_GRID_AVX2)
    static const bool available = __builtin_cpu_supports("avx2") != 0;
    return available;
#else
    return false;
#endif
}

// The way a grid is drawn, with FASTEST and the ways not at hand resolved.
[[maybe_unused]] GridDrawing resolved(GridDrawing drawing)
{
    if (drawing == GridDrawing::FASTEST)
        return avx2_available()                            ? GridDrawing::AVX2
               : grid_drawing_available(GridDrawing::SSE2) ? GridDrawing::SSE2
                                                           : GridDrawing::CELL_BY_CELL;
    return grid_drawing_available(drawing) ? drawing : GridDrawing::CELL_BY_CELL;
}

#if defined(__SSE2__)

// A cell whose first byte is b touches bytes b to b + 2, so only cells with
// b in -2..79 reach a line: at most 41 of a strip, and one number after
// them for what the last one pushes out.
constexpr int MAX_STRIP_CELLS = (VIDEO_LINE_BYTES + 2) / CELL_ROW_BYTES;
constexpr int WIDE_BLOCK_CELLS = 16;  // cells put together at once, 32 bytes of a line
constexpr int NARROW_BLOCK_CELLS = 8; // the same, 16 bytes
constexpr int MAX_STRIP_NUMBERS = (MAX_STRIP_CELLS + 1 + WIDE_BLOCK_CELLS - 1) / WIDE_BLOCK_CELLS * WIDE_BLOCK_CELLS;
constexpr int MAX_WIDE_PIECES = MAX_STRIP_NUMBERS / WIDE_BLOCK_CELLS;
constexpr int MAX_NARROW_PIECES = MAX_STRIP_NUMBERS / NARROW_BLOCK_CELLS;
constexpr int STRIP_BYTES = MAX_STRIP_NUMBERS * CELL_ROW_BYTES;

constexpr int floor_div(int a, int b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

constexpr int ceil_div(int a, int b)
{
    return -floor_div(-a, b);
}

// Where a strip's lines land: their first screen byte (may be off the left
// edge) and how many 16-bit numbers the shifted line takes.
struct StripPlace {
    int first_byte;
    int numbers;
};

// How one piece of a strip's lines goes to the screen.
enum class PieceWrite : std::int16_t {
    NONE,  // no drawn pixel in it
    STORE, // all of it drawn pixels, on the line
    BLEND, // some of it drawn pixels, all of it on the line
    BYTES, // partly off the line: byte by byte
};

// The mask of a strip's lines (the pixels the drawn cells cover, in the
// strip's bytes from its first, nothing off the line) and how each piece
// of 32 and of 16 bytes is written.
struct StripMask {
    alignas(32) std::uint8_t bytes[STRIP_BYTES];
    PieceWrite wide[MAX_WIDE_PIECES];
    PieceWrite narrow[MAX_NARROW_PIECES];
};

void piece_writes(const StripMask& mask, const StripPlace& place, int piece_bytes, PieceWrite* writes)
{
    const int pieces = (place.numbers * CELL_ROW_BYTES + piece_bytes - 1) / piece_bytes;
    for (int v = 0; v < pieces; ++v) {
        const int start = place.first_byte + piece_bytes * v;
        std::uint64_t any = 0;
        std::uint64_t all = ~std::uint64_t{0};
        for (int i = 0; i < piece_bytes; i += 8) {
            std::uint64_t bits;
            std::memcpy(&bits, mask.bytes + piece_bytes * v + i, sizeof bits);
            any |= bits;
            all &= bits;
        }
        if (any == 0)
            writes[v] = PieceWrite::NONE;
        else if (start < 0 || start + piece_bytes > VIDEO_LINE_BYTES)
            writes[v] = PieceWrite::BYTES;
        else
            writes[v] = all == ~std::uint64_t{0} ? PieceWrite::STORE : PieceWrite::BLEND;
    }
}

// The shifted mask of the drawn cells (bit k of drawn for cell k).
void strip_mask(std::uint64_t drawn, const StripPlace& place, int shift, StripMask& mask)
{
    std::uint32_t before = 0;
    for (int k = 0; k < MAX_STRIP_NUMBERS; ++k) {
        const std::uint32_t here = k < place.numbers && ((drawn >> k) & 1u) != 0 ? 0xFFFFu : 0u;
        const std::uint32_t bits = ((here >> shift) | (before << (16 - shift))) & 0xFFFFu;
        before = here;
        mask.bytes[CELL_ROW_BYTES * k] = static_cast<std::uint8_t>(bits >> 8);
        mask.bytes[CELL_ROW_BYTES * k + 1] = static_cast<std::uint8_t>(bits & 0xFFu);
    }
    // Nothing off the line.
    const int on_from = std::clamp(-place.first_byte, 0, STRIP_BYTES);
    const int on_to = std::clamp(VIDEO_LINE_BYTES - place.first_byte, on_from, STRIP_BYTES);
    std::fill(mask.bytes, mask.bytes + on_from, std::uint8_t{0});
    std::fill(mask.bytes + on_to, mask.bytes + STRIP_BYTES, std::uint8_t{0});
    piece_writes(mask, place, 2 * WIDE_BLOCK_CELLS, mask.wide);
    piece_writes(mask, place, 2 * NARROW_BLOCK_CELLS, mask.narrow);
}

// Merges the bytes of a piece that fall on the line; start is the piece's
// first byte on the line, which may be off it.
void write_piece_bytes(std::uint8_t* line, int start, const std::uint8_t* data, const std::uint8_t* mask,
                       int piece_bytes)
{
    for (int i = 0; i < piece_bytes; ++i) {
        const int byte = start + i;
        if (byte >= 0 && byte < VIDEO_LINE_BYTES)
            line[byte] = merge_bits(line[byte], data[i], mask[i]);
    }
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

// The screen lines of a strip, lines first to end - 1 of its 16 on the
// screen; even and odd lines go to the two banks, 80 bytes apart in each.
struct StripLines {
    std::uint8_t* video;
    int offset[2]; // where strip lines 0 and 1 would start (maybe off video memory)
    int first;
    int end;
};

inline std::uint8_t* line_at(const StripLines& lines, int j)
{
    return lines.video + (lines.offset[j & 1] + VIDEO_LINE_BYTES * (j >> 1));
}

// One strip, 8 cells and 16 bytes of each line at a time; cells holds the
// strip's cells' rows (blank past the last).
void draw_strip_sse2(const StripLines& lines, const std::uint16_t* const cells[MAX_STRIP_NUMBERS],
                     const StripPlace& place, const StripMask& mask, int shift)
{
    constexpr int PIECE_BYTES = 2 * NARROW_BLOCK_CELLS;
    const __m128i right = _mm_cvtsi32_si128(shift);
    const __m128i left = _mm_cvtsi32_si128(CELL_PX - shift);
    const int pieces = (place.numbers + NARROW_BLOCK_CELLS - 1) / NARROW_BLOCK_CELLS;
    __m128i before[2] = {_mm_setzero_si128(), _mm_setzero_si128()};
    for (int block = 0; block < pieces; ++block) {
        const PieceWrite write = mask.narrow[block];
        const int start = place.first_byte + PIECE_BYTES * block;
        const __m128i keep = _mm_load_si128(reinterpret_cast<const __m128i*>(mask.bytes + PIECE_BYTES * block));
        for (int half = 0; half < 2; ++half) {
            __m128i v[NARROW_BLOCK_CELLS];
            for (int k = 0; k < NARROW_BLOCK_CELLS; ++k) {
                const __m128i here =
                    _mm_load_si128(reinterpret_cast<const __m128i*>(cells[NARROW_BLOCK_CELLS * block + k] + 8 * half));
                v[k] = _mm_or_si128(_mm_srl_epi16(here, right), _mm_sll_epi16(before[half], left));
                before[half] = here;
            }
            if (write == PieceWrite::NONE)
                continue;
            transpose_pieces(v);
            for (int j = std::max(0, lines.first - 8 * half); j < std::min(8, lines.end - 8 * half); ++j) {
                std::uint8_t* line = line_at(lines, 8 * half + j);
                // Back to screen order: each number's top byte first.
                const __m128i data = _mm_or_si128(_mm_slli_epi16(v[j], 8), _mm_srli_epi16(v[j], 8));
                if (write == PieceWrite::STORE) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(line + start), data);
                } else if (write == PieceWrite::BLEND) {
                    __m128i* at = reinterpret_cast<__m128i*>(line + start);
                    const __m128i old = _mm_loadu_si128(at);
                    _mm_storeu_si128(at, _mm_xor_si128(old, _mm_and_si128(_mm_xor_si128(old, data), keep)));
                } else {
                    alignas(16) std::uint8_t bytes[PIECE_BYTES];
                    _mm_store_si128(reinterpret_cast<__m128i*>(bytes), data);
                    write_piece_bytes(line, start, bytes, mask.bytes + PIECE_BYTES * block, PIECE_BYTES);
                }
            }
        }
    }
}

#if defined(TARVELL_GRID_AVX2)

#define TARVELL_AVX2 __attribute__((target("avx2")))
#define TARVELL_AVX2_INLINE inline __attribute__((target("avx2"), always_inline))

// transpose_pieces on each 16-byte half of the eight.
TARVELL_AVX2_INLINE void transpose_halves(__m256i v[8])
{
    const __m256i t0 = _mm256_unpacklo_epi16(v[0], v[1]);
    const __m256i t1 = _mm256_unpackhi_epi16(v[0], v[1]);
    const __m256i t2 = _mm256_unpacklo_epi16(v[2], v[3]);
    const __m256i t3 = _mm256_unpackhi_epi16(v[2], v[3]);
    const __m256i t4 = _mm256_unpacklo_epi16(v[4], v[5]);
    const __m256i t5 = _mm256_unpackhi_epi16(v[4], v[5]);
    const __m256i t6 = _mm256_unpacklo_epi16(v[6], v[7]);
    const __m256i t7 = _mm256_unpackhi_epi16(v[6], v[7]);
    const __m256i u0 = _mm256_unpacklo_epi32(t0, t2);
    const __m256i u1 = _mm256_unpackhi_epi32(t0, t2);
    const __m256i u2 = _mm256_unpacklo_epi32(t1, t3);
    const __m256i u3 = _mm256_unpackhi_epi32(t1, t3);
    const __m256i u4 = _mm256_unpacklo_epi32(t4, t6);
    const __m256i u5 = _mm256_unpackhi_epi32(t4, t6);
    const __m256i u6 = _mm256_unpacklo_epi32(t5, t7);
    const __m256i u7 = _mm256_unpackhi_epi32(t5, t7);
    v[0] = _mm256_unpacklo_epi64(u0, u4);
    v[1] = _mm256_unpackhi_epi64(u0, u4);
    v[2] = _mm256_unpacklo_epi64(u1, u5);
    v[3] = _mm256_unpackhi_epi64(u1, u5);
    v[4] = _mm256_unpacklo_epi64(u2, u6);
    v[5] = _mm256_unpackhi_epi64(u2, u6);
    v[6] = _mm256_unpacklo_epi64(u3, u7);
    v[7] = _mm256_unpackhi_epi64(u3, u7);
}

// Writes one line's piece of a strip as write says.
TARVELL_AVX2_INLINE void put_wide_piece(PieceWrite write, std::uint8_t* line, int start, __m256i data, __m256i keep,
                                        const std::uint8_t* mask)
{
    constexpr int PIECE_BYTES = 2 * WIDE_BLOCK_CELLS;
    if (write == PieceWrite::STORE) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + start), data);
    } else if (write == PieceWrite::BLEND) {
        __m256i* at = reinterpret_cast<__m256i*>(line + start);
        const __m256i old = _mm256_loadu_si256(at);
        _mm256_storeu_si256(at, _mm256_xor_si256(old, _mm256_and_si256(_mm256_xor_si256(old, data), keep)));
    } else {
        alignas(32) std::uint8_t bytes[PIECE_BYTES];
        _mm256_store_si256(reinterpret_cast<__m256i*>(bytes), data);
        write_piece_bytes(line, start, bytes, mask, PIECE_BYTES);
    }
}

// draw_strip_sse2 with 16 cells and 32 bytes of each line at a time.
TARVELL_AVX2 void draw_strip_avx2(const StripLines& lines, const std::uint16_t* const cells[MAX_STRIP_NUMBERS],
                                  const StripPlace& place, const StripMask& mask, int shift)
{
    constexpr int PIECE_BYTES = 2 * WIDE_BLOCK_CELLS;
    const __m128i right = _mm_cvtsi32_si128(shift);
    const __m128i left = _mm_cvtsi32_si128(CELL_PX - shift);
    const __m256i swap = _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3, 2, 5, 4, 7, 6,
                                          9, 8, 11, 10, 13, 12, 15, 14);
    const int pieces = (place.numbers + WIDE_BLOCK_CELLS - 1) / WIDE_BLOCK_CELLS;
    const bool all_lines = lines.first == 0 && lines.end == CELL_PX;
    __m256i before = _mm256_setzero_si256();
    for (int block = 0; block < pieces; ++block) {
        __m256i v[WIDE_BLOCK_CELLS];
        for (int k = 0; k < WIDE_BLOCK_CELLS; ++k) {
            const __m256i here =
                _mm256_load_si256(reinterpret_cast<const __m256i*>(cells[WIDE_BLOCK_CELLS * block + k]));
            v[k] = _mm256_or_si256(_mm256_srl_epi16(here, right), _mm256_sll_epi16(before, left));
            before = here;
        }
        const PieceWrite write = mask.wide[block];
        if (write == PieceWrite::NONE)
            continue;
        // The 16 x 16 transpose of 16-bit pieces: cells 0..7 and 8..15 each
        // in their 16-byte halves (rows 0..7 in the low half, 8..15 in the
        // high), then line j is the two low halves of v[j] and v[8 + j],
        // line 8 + j the two high ones.
        transpose_halves(v);
        transpose_halves(v + 8);
        const int start = place.first_byte + PIECE_BYTES * block;
        const std::uint8_t* piece_mask = mask.bytes + PIECE_BYTES * block;
        const __m256i keep = _mm256_load_si256(reinterpret_cast<const __m256i*>(piece_mask));
        for (int j = 0; j < 8; ++j) {
            const __m256i low = _mm256_shuffle_epi8(_mm256_permute2x128_si256(v[j], v[8 + j], 0x20), swap);
            const __m256i high = _mm256_shuffle_epi8(_mm256_permute2x128_si256(v[j], v[8 + j], 0x31), swap);
            if (all_lines || (j >= lines.first && j < lines.end))
                put_wide_piece(write, line_at(lines, j), start, low, keep, piece_mask);
            if (all_lines || (j + 8 >= lines.first && j + 8 < lines.end))
                put_wide_piece(write, line_at(lines, j + 8), start, high, keep, piece_mask);
        }
    }
}

#undef TARVELL_AVX2
#undef TARVELL_AVX2_INLINE

#endif

// The grid of cell pictures at a step of 16, strip by strip; only the cells
// and lines that reach the screen are looked at.
void put_cell_strips(FrameBuffer& screen, const GridPictures& prepared, std::span<const std::int16_t> codes,
                     int columns, int rows, int x, int y, GridDrawing drawing)
{
    const int first_byte = x >> 3;
    const int first_column = std::max(0, ceil_div(-2 - first_byte, CELL_ROW_BYTES));
    const int last_column = std::min(columns - 1, floor_div(VIDEO_LINE_BYTES - 1 - first_byte, CELL_ROW_BYTES));
    const int first_row = std::max(0, ceil_div(-(CELL_PX - 1) - y, CELL_PX));
    const int last_row = std::min(rows - 1, floor_div(SCREEN_HEIGHT_PX - 1 - y, CELL_PX));
    if (first_column > last_column || first_row > last_row)
        return;
    const int cells = last_column - first_column + 1;
    const StripPlace place{first_byte + CELL_ROW_BYTES * first_column, cells + 1};
    const int shift = x & 7;
    const std::uint16_t* const blank = prepared.rows[GRID_PICTURES_MAX];
    const std::uint16_t* strip_cells[MAX_STRIP_NUMBERS];
    std::fill(std::begin(strip_cells), std::end(strip_cells), blank);
    StripMask mask;
    bool have_mask = false;
    std::uint64_t mask_drawn = 0;
    const auto count = static_cast<std::uint16_t>(prepared.count);
    const std::size_t grid_cells = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    const bool every_code = codes.size() >= grid_cells;
    // Usually every cell shows a picture of the table, and each strip's
    // cells are picked without a test.
    bool every_shown = every_code;
    for (std::size_t cell = 0; every_shown && cell < grid_cells; ++cell)
        every_shown = static_cast<std::uint16_t>(codes[cell]) < count;

    for (int r = first_row; r <= last_row; ++r) {
        // Each cell's rows, and a bit for each cell drawn.
        std::uint64_t drawn = 0;
        std::uint64_t bit = 1;
        const std::size_t first_cell =
            static_cast<std::size_t>(first_column) * static_cast<std::size_t>(rows) + static_cast<std::size_t>(r);
        if (every_shown) {
            const std::int16_t* code_at = codes.data() + first_cell;
            for (int k = 0; k < cells; ++k, code_at += rows)
                strip_cells[k] = prepared.rows[static_cast<std::uint16_t>(*code_at)];
            drawn = (bit << cells) - 1;
        } else if (every_code) {
            const std::int16_t* code_at = codes.data() + first_cell;
            for (int k = 0; k < cells; ++k, code_at += rows, bit <<= 1) {
                const auto code = static_cast<std::uint16_t>(*code_at); // a negative code becomes one far past
                const bool shown = code < count;
                strip_cells[k] = prepared.rows[shown ? code : GRID_PICTURES_MAX];
                drawn |= shown ? bit : 0;
            }
        } else {
            for (int k = 0; k < cells; ++k, bit <<= 1) {
                const std::size_t cell = first_cell + static_cast<std::size_t>(k) * static_cast<std::size_t>(rows);
                const auto code = static_cast<std::uint16_t>(cell < codes.size() ? codes[cell] : -1);
                const bool shown = code < count;
                strip_cells[k] = prepared.rows[shown ? code : GRID_PICTURES_MAX];
                drawn |= shown ? bit : 0;
            }
        }
        if (drawn == 0)
            continue;
        if (!have_mask || drawn != mask_drawn) {
            strip_mask(drawn, place, shift, mask);
            have_mask = true;
            mask_drawn = drawn;
        }
        StripLines lines;
        const int top = y + CELL_PX * r;
        lines.first = std::max(0, -top);
        lines.end = std::min(CELL_PX, SCREEN_HEIGHT_PX - top);
        lines.video = screen.bytes.data();
        lines.offset[0] = video_offset(0, top);
        lines.offset[1] = video_offset(0, top + 1);
#if defined(TARVELL_GRID_AVX2)
        if (drawing == GridDrawing::AVX2) {
            draw_strip_avx2(lines, strip_cells, place, mask, shift);
            continue;
        }
#endif
        draw_strip_sse2(lines, strip_cells, place, mask, shift);
    }
}

#endif

} // namespace

void prepare_grid_pictures(std::span<const std::uint16_t[PICTURE_WORDS]> pictures, GridPictures& prepared)
{
    std::fill(&prepared.rows[0][0], &prepared.rows[0][0] + std::size(prepared.rows) * CELL_PX, std::uint16_t{0});
    prepared.odd = 0;
    if (pictures.size() > static_cast<std::size_t>(GRID_PICTURES_MAX)) {
        prepared.count = -1;
        return;
    }
    prepared.count = static_cast<std::int16_t>(pictures.size());
    for (std::size_t k = 0; k < pictures.size(); ++k)
        if (!as_cell_rows(pictures[k], prepared.rows[k]))
            prepared.odd |= std::uint64_t{1} << k;
}

bool grid_drawing_available(GridDrawing drawing)
{
    switch (drawing) {
    case GridDrawing::AVX2: return avx2_available();
    case GridDrawing::SSE2:
#if defined(__SSE2__)
        return true;
#else
        return false;
#endif
    case GridDrawing::FASTEST:
    case GridDrawing::CELL_BY_CELL: return true;
    }
    return false;
}

void put_picture_grid(FrameBuffer& screen, std::span<const std::uint16_t[PICTURE_WORDS]> pictures,
                      const GridPictures& prepared, std::span<const std::int16_t> codes, std::int16_t columns,
                      std::int16_t rows, std::int16_t x, std::int16_t y, std::int16_t step, GridDrawing drawing)
{
    if (columns <= 0 || rows <= 0)
        return;
#if defined(__SSE2__)
    // The fast path works out every cell's place as an int; it is taken only
    // where those agree with put_picture's 16-bit coordinates.
    const bool in_range = x + CELL_PX * (columns - 1) <= SHRT_MAX && y + CELL_PX * (rows - 1) <= SHRT_MAX;
    const GridDrawing way = resolved(drawing);
    const bool prepared_for_table = prepared.count >= 0 && static_cast<std::size_t>(prepared.count) == pictures.size();
    if (step == CELL_PX && in_range && way != GridDrawing::CELL_BY_CELL && prepared_for_table) {
        const std::size_t cells =
            std::min(codes.size(), static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
        if (!names_odd_picture(prepared, codes, cells)) {
            put_cell_strips(screen, prepared, codes, columns, rows, x, y, way);
            return;
        }
    }
#else
    static_cast<void>(prepared);
    static_cast<void>(drawing);
#endif
    put_cells_one_by_one(screen, pictures, codes, columns, rows, x, y, step);
}

void put_picture_grid(FrameBuffer& screen, std::span<const std::uint16_t[PICTURE_WORDS]> pictures,
                      std::span<const std::int16_t> codes, std::int16_t columns, std::int16_t rows, std::int16_t x,
                      std::int16_t y, std::int16_t step)
{
#if defined(__SSE2__)
    if (step == CELL_PX && columns > 0 && rows > 0 && pictures.size() <= static_cast<std::size_t>(GRID_PICTURES_MAX)) {
        GridPictures prepared;
        prepare_grid_pictures(pictures, prepared);
        put_picture_grid(screen, pictures, prepared, codes, columns, rows, x, y, step);
        return;
    }
#endif
    if (columns > 0 && rows > 0)
        put_cells_one_by_one(screen, pictures, codes, columns, rows, x, y, step);
}

} // namespace tarvell

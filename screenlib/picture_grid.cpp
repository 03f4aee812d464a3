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
// the last cell pushes out). A cell's 16 rows are shifted at once, in
// plain C++ that the compiler can do side by side, into each line of the
// strip in screen byte order; each line then goes to the screen 8 bytes at
// a time, stored whole where all 8 are drawn pixels, blended with what is
// there where only some are.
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

// 1 when a cell of the grid names a picture of the table that is not a
// 16 x 16 picture.
bool names_odd_picture(const GridPictures& prepared, std::span<const std::int16_t> codes, std::size_t cells)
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

// A cell whose first byte is b touches bytes b to b + 2, so only cells with
// b in -2..79 reach a line: at most 41 of a strip, and one number after
// them for what the last one pushes out; room for whole 8-byte words.
constexpr int MAX_STRIP_CELLS = (VIDEO_LINE_BYTES + 2) / CELL_ROW_BYTES;
constexpr int WORD_BYTES = 8;
constexpr int WORD_NUMBERS = WORD_BYTES / CELL_ROW_BYTES;
constexpr int MAX_STRIP_NUMBERS = (MAX_STRIP_CELLS + 1 + WORD_NUMBERS - 1) / WORD_NUMBERS * WORD_NUMBERS;
constexpr int MAX_STRIP_WORDS = MAX_STRIP_NUMBERS / WORD_NUMBERS;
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

// How one 8-byte word of a strip's lines goes to the screen.
enum class PieceWrite : std::int16_t {
    NONE,  // no drawn pixel in it
    STORE, // all of it drawn pixels, on the line
    BLEND, // some of it drawn pixels, all of it on the line
    BYTES, // partly off the line: byte by byte
};

// The mask of a strip's lines (the pixels the drawn cells cover, in the
// strip's bytes from its first, nothing off the line) and how each word
// of it is written.
struct StripMask {
    alignas(8) std::uint8_t bytes[STRIP_BYTES];
    PieceWrite word[MAX_STRIP_WORDS];
};

void word_writes(StripMask& mask, const StripPlace& place)
{
    const int words = (place.numbers * CELL_ROW_BYTES + WORD_BYTES - 1) / WORD_BYTES;
    for (int w = 0; w < words; ++w) {
        const int start = place.first_byte + WORD_BYTES * w;
        std::uint64_t bits = 0;
        std::memcpy(&bits, mask.bytes + WORD_BYTES * w, sizeof bits);
        if (bits == 0)
            mask.word[w] = PieceWrite::NONE;
        else if (start < 0 || start + WORD_BYTES > VIDEO_LINE_BYTES)
            mask.word[w] = PieceWrite::BYTES;
        else
            mask.word[w] = bits == ~std::uint64_t{0} ? PieceWrite::STORE : PieceWrite::BLEND;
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
    word_writes(mask, place);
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

// One strip in plain C++: every line's shifted numbers, a cell's 16 rows
// at a time (which the compiler can do side by side), in screen byte
// order; then each line written 8 bytes at a time under the mask.
void draw_strip_lines(const StripLines& lines, const std::uint16_t* const cells[MAX_STRIP_NUMBERS],
                      const StripPlace& place, const StripMask& mask, int shift)
{
    constexpr std::uint16_t NOTHING[CELL_PX] = {};
    alignas(8) std::uint16_t data[CELL_PX][MAX_STRIP_NUMBERS];
    const int words = (place.numbers + WORD_NUMBERS - 1) / WORD_NUMBERS;
    const std::uint16_t* before = NOTHING;
    for (int k = 0; k < words * WORD_NUMBERS; ++k) {
        const std::uint16_t* here = k < place.numbers ? cells[k] : NOTHING;
        for (int j = 0; j < CELL_PX; ++j) {
            const std::uint32_t bits =
                ((std::uint32_t{here[j]} >> shift) | (std::uint32_t{before[j]} << (CELL_PX - shift))) & 0xFFFFu;
            data[j][k] = static_cast<std::uint16_t>((bits >> 8) | ((bits & 0xFFu) << 8));
        }
        before = here;
    }
    for (int j = lines.first; j < lines.end; ++j) {
        const auto* row = reinterpret_cast<const std::uint8_t*>(data[j]);
        std::uint8_t* line = line_at(lines, j);
        for (int w = 0; w < words; ++w) {
            const int start = place.first_byte + WORD_BYTES * w;
            const std::uint8_t* piece = row + WORD_BYTES * w;
            const std::uint8_t* keep = mask.bytes + WORD_BYTES * w;
            switch (mask.word[w]) {
            case PieceWrite::NONE: break;
            case PieceWrite::STORE: std::memcpy(line + start, piece, WORD_BYTES); break;
            case PieceWrite::BLEND: {
                std::uint64_t old = 0;
                std::uint64_t bits = 0;
                std::uint64_t drawn = 0;
                std::memcpy(&old, line + start, WORD_BYTES);
                std::memcpy(&bits, piece, WORD_BYTES);
                std::memcpy(&drawn, keep, WORD_BYTES);
                old ^= (old ^ bits) & drawn;
                std::memcpy(line + start, &old, WORD_BYTES);
                break;
            }
            case PieceWrite::BYTES: write_piece_bytes(line, start, piece, keep, WORD_BYTES); break;
            }
        }
    }
}

// The grid of cell pictures at a step of 16, strip by strip; only the cells
// and lines that reach the screen are looked at.
void put_cell_strips(FrameBuffer& screen, const GridPictures& prepared, std::span<const std::int16_t> codes,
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
        draw_strip_lines(lines, strip_cells, place, mask, shift);
    }
}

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

void put_picture_grid(FrameBuffer& screen, std::span<const std::uint16_t[PICTURE_WORDS]> pictures,
                      const GridPictures& prepared, std::span<const std::int16_t> codes, std::int16_t columns,
                      std::int16_t rows, std::int16_t x, std::int16_t y, std::int16_t step, GridDrawing drawing)
{
    if (columns <= 0 || rows <= 0)
        return;
    // The fast path works out every cell's place as an int; it is taken only
    // where those agree with put_picture's 16-bit coordinates.
    const bool in_range = x + CELL_PX * (columns - 1) <= SHRT_MAX && y + CELL_PX * (rows - 1) <= SHRT_MAX;
    const bool prepared_for_table = prepared.count >= 0 && static_cast<std::size_t>(prepared.count) == pictures.size();
    if (step == CELL_PX && in_range && drawing == GridDrawing::LINES && prepared_for_table) {
        const std::size_t cells =
            std::min(codes.size(), static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
        if (!names_odd_picture(prepared, codes, cells)) {
            put_cell_strips(screen, prepared, codes, columns, rows, x, y);
            return;
        }
    }
    put_cells_one_by_one(screen, pictures, codes, columns, rows, x, y, step);
}

void put_picture_grid(FrameBuffer& screen, std::span<const std::uint16_t[PICTURE_WORDS]> pictures,
                      std::span<const std::int16_t> codes, std::int16_t columns, std::int16_t rows, std::int16_t x,
                      std::int16_t y, std::int16_t step)
{
    if (step == CELL_PX && columns > 0 && rows > 0 && pictures.size() <= static_cast<std::size_t>(GRID_PICTURES_MAX)) {
        GridPictures prepared;
        prepare_grid_pictures(pictures, prepared);
        put_picture_grid(screen, pictures, prepared, codes, columns, rows, x, y, step);
        return;
    }
    if (columns > 0 && rows > 0)
        put_cells_one_by_one(screen, pictures, codes, columns, rows, x, y, step);
}

} // namespace tarvell

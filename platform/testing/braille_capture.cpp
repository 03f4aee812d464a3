/*
 * Turns what a terminal shows into pixels in two steps. ModelTerminal replays a stream of text and
 * escape sequences onto a grid of code points, and pixels_from_braille turns such a grid into a
 * frame buffer, one pixel a dot. utf8_lines makes the same kind of grid from captured text, so
 * either source can feed the second step. Both decode through decode_utf8, which does not fail but
 * puts U+FFFD for a byte it cannot use; the pixel step then refuses that cell if it lies on the
 * screen.
 */
#include "platform/testing/braille_capture.hpp"

#include <algorithm>
#include <cstdlib>

namespace tarvell::testing {

namespace {

constexpr char32_t BRAILLE_BLANK = 0x2800;
// At two dots across and four down a cell, 320 by 50 cells make 640 by 200 pixels.
constexpr int FULL_COLUMNS = 320;
constexpr int FULL_ROWS = 50;

// Dot bits of U+2800 + bits, by dot row and column.
constexpr int DOT_BITS[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

std::u32string decode_utf8(const std::string& text)
{
    std::u32string result;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        // The top bits of the first byte give the length; a stray continuation byte, or one from
        // 0xF8 up, fits no case and gives 0.
        int length = byte < 0x80             ? 1
                     : (byte & 0xE0) == 0xC0 ? 2
                     : (byte & 0xF0) == 0xE0 ? 3
                     : (byte & 0xF8) == 0xF0 ? 4
                                             : 0;
        // A sequence that would run past the end counts as bad too, so the loop below cannot read
        // outside the text.
        if (length == 0 || at + static_cast<std::size_t>(length) > text.size()) {
            result.push_back(0xFFFD);
            ++at;
            continue;
        }
        // The shift leaves the payload bits of the first byte. For E2 A0 80 the length is 3 and
        // the mask 0x0F, which gives 2; the next two bytes add six bits each and make 0x2800.
        char32_t code = length == 1 ? byte : byte & (0x7F >> length);
        bool good = true;
        for (int i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
            good = good && (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        result.push_back(good ? code : 0xFFFD);
        // After a bad sequence just one byte is skipped, so a good character starting among the
        // supposed continuation bytes is still found.
        at += good ? static_cast<std::size_t>(length) : 1;
    }
    return result;
}

} // namespace

std::vector<std::u32string> utf8_lines(const std::string& text)
{
    std::vector<std::u32string> lines;
    std::size_t start = 0;
    // With <= a final newline yields a last empty line: "a\n" gives two lines, and empty text
    // gives one.
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(decode_utf8(text.substr(start, end == std::string::npos ? std::string::npos : end - start)));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

bool pixels_from_braille(const std::vector<std::u32string>& rows, FrameBuffer& out, std::string& error)
{
    // Earlier contents are dropped. After a failure, out keeps the pixels set before the bad cell.
    out = FrameBuffer{};
    for (int row = 0; row < FULL_ROWS && row < static_cast<int>(rows.size()); ++row) {
        const std::u32string& line = rows[static_cast<std::size_t>(row)];
        for (int column = 0; column < FULL_COLUMNS && column < static_cast<int>(line.size()); ++column) {
            const char32_t cell = line[static_cast<std::size_t>(column)];
            if (cell == U' ')
                continue;
            if (cell < BRAILLE_BLANK || cell > BRAILLE_BLANK + 0xFF) {
                error = "row " + std::to_string(row) + ", column " + std::to_string(column) + " holds U+" +
                        std::to_string(static_cast<unsigned long>(cell)) + ", not braille";
                return false;
            }
            // U+2841 gives 0x41, that is bits 0x01 and 0x40: the top and bottom dots of the left
            // column.
            const int dots = static_cast<int>(cell - BRAILLE_BLANK);
            for (int dot_y = 0; dot_y < 4; ++dot_y) {
                for (int dot_x = 0; dot_x < 2; ++dot_x) {
                    if (dots & DOT_BITS[dot_y][dot_x]) {
                        const int x = column * 2 + dot_x;
                        const int y = row * 4 + dot_y;
                        // Eight pixels share a byte with the leftmost in the top bit: x = 10 gives
                        // x & 7 = 2 and the mask 0x20.
                        out.bytes[video_offset(x, y)] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
                    }
                }
            }
        }
    }
    return true;
}

ModelTerminal::ModelTerminal(int columns, int rows)
    : columns_(columns), rows_(rows),
      cells_(static_cast<std::size_t>(rows), std::u32string(static_cast<std::size_t>(columns), U' '))
{
}

void ModelTerminal::put(char32_t character)
{
    if (row_ < rows_ && column_ < columns_)
        cells_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(column_)] = character;
    // The cursor stays in the last column, so further characters overwrite it: abcd on three
    // columns leaves abd.
    if (column_ < columns_ - 1)
        ++column_;
}

void ModelTerminal::control(char final_byte, const std::string& parameters)
{
    std::vector<int> numbers;
    std::size_t at = 0;
    // An empty part is stored as 0, which number() below replaces by the default: ";5" gives 0 and
    // 5, so H goes to row 1, column 5.
    while (at <= parameters.size()) {
        const std::size_t end = parameters.find(';', at);
        const std::string part = parameters.substr(at, end == std::string::npos ? std::string::npos : end - at);
        numbers.push_back(part.empty() ? 0 : std::atoi(part.c_str()));
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    auto number = [&](std::size_t index, int missing) {
        return index < numbers.size() && numbers[index] > 0 ? numbers[index] : missing;
    };
    switch (final_byte) {
    case 'H':
        // Sequences count from 1 and the grid from 0. The limit keeps the cursor inside: row 99 of
        // 50 becomes index 49.
        row_ = std::min(number(0, 1), rows_) - 1;
        column_ = std::min(number(1, 1), columns_) - 1;
        break;
    case 'C': column_ = std::min(column_ + number(0, 1), columns_ - 1); break;
    case 'J':
        for (auto& line : cells_)
            line.assign(static_cast<std::size_t>(columns_), U' ');
        break;
    case 'K':
        for (int column = column_; column < columns_; ++column)
            cells_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(column)] = U' ';
        break;
    default: break; // SGR and modes change no cell
    }
}

void ModelTerminal::write(const std::string& bytes)
{
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (bytes[at] == '\x1b' && at + 1 < bytes.size() && bytes[at + 1] == '[') {
            std::size_t end = at + 2;
            // The first byte from 0x40 to 0x7E ends the sequence; digits and semicolons lie below
            // that range.
            while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E))
                ++end;
            // A sequence cut off here is dropped. The cursor and cells last between calls but half
            // a sequence does not, so a caller must pass sequences whole.
            if (end >= bytes.size())
                return;
            control(bytes[end], bytes.substr(at + 2, end - at - 2));
            at = end + 1;
            continue;
        }
        // Takes a first byte with the continuation bytes after it, so that the next escape is
        // looked for right after each character.
        std::size_t end = at + 1;
        while (end < bytes.size() && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
            ++end;
        for (const char32_t character : decode_utf8(bytes.substr(at, end - at)))
            put(character);
        at = end;
    }
}

} // namespace tarvell::testing

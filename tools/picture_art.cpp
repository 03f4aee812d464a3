/*
 * Turns picture art text into 16-bit words and those words into little-endian bytes. The parser
 * makes one pass over the lines: a header closes the picture before it and opens the next, and
 * each row is checked in full before it is packed onto the shared word list. The first fault ends
 * the pass with a result that holds only the line and message. The file reader wraps the parser
 * and prints its faults.
 */
#include "tools/picture_art.hpp"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>

namespace tarvell::tools {

namespace {

constexpr std::size_t MAX_WIDTH_PX = 640;
constexpr int MAX_ROWS = 200;

std::string_view trim_line_end(std::string_view line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    return line;
}

// Starts from a fresh result, so words gathered before the fault are dropped and ok stays false.
ArtResult fail(int line, std::string message)
{
    ArtResult result;
    result.error_line = line;
    result.error = std::move(message);
    return result;
}

// Rows of the picture being read, as the file's words.
void append_row(std::vector<std::uint16_t>& words, std::string_view row)
{
    // The width comes first, telling a reader how many data words follow: one for each 8 pixels,
    // rounded up.
    words.push_back(static_cast<std::uint16_t>(row.size()));
    for (std::size_t start = 0; start < row.size(); start += 8) {
        std::uint16_t bits = 0;
        // The leftmost pixel takes bit 7, so "..##" gives 0x20 | 0x10 = 0x30. A short last group
        // leaves its low bits clear, and the high byte stays 0.
        for (std::size_t i = start; i < start + 8 && i < row.size(); ++i)
            if (row[i] == '#')
                bits = static_cast<std::uint16_t>(bits | (0x80u >> (i - start)));
        words.push_back(bits);
    }
}

} // namespace

ArtResult parse_picture_art(std::string_view text)
{
    ArtResult result;
    int line_number = 0;
    int rows = 0;        // rows of the open picture
    int header_line = 0; // where the open picture began; 0 when none is open
    // Ends the open picture with a 0 word, which can't be mistaken for a width because blank lines
    // never become rows. False means the open picture has no rows; header_line still names its
    // header then.
    auto close_picture = [&]() -> bool {
        if (header_line == 0)
            return true;
        if (rows == 0)
            return false;
        result.words.push_back(0);
        ++result.picture_count;
        return true;
    };

    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // Without a final newline, end is npos and substr takes all that is left.
        std::string_view line = trim_line_end(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++line_number;

        if (line.empty() || line.front() == ';')
            continue;
        if (line.starts_with("picture")) {
            if (!close_picture())
                return fail(header_line, "picture has no rows");
            std::string_view rest = line.substr(7);
            if (rest.empty() || rest.front() != ' ')
                return fail(line_number, "expected \"picture N name\"");
            rest.remove_prefix(1);
            int number = -1;
            // The end test comes before the read of *after, which would otherwise run past the
            // text. "12x" is refused; whatever follows the space is not checked.
            const auto [after, error] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
            if (error != std::errc{} || (after != rest.data() + rest.size() && *after != ' '))
                return fail(line_number, "picture number missing or not a number");
            // The count covers closed pictures only, so it is also the next number due.
            if (number != result.picture_count)
                return fail(line_number, "picture number " + std::to_string(number) + " out of order, expected " +
                                             std::to_string(result.picture_count));
            header_line = line_number;
            rows = 0;
            continue;
        }
        if (header_line == 0)
            return fail(line_number, "row before the first \"picture\" line");
        if (line.size() > MAX_WIDTH_PX)
            return fail(line_number, "row wider than 640 pixels");
        for (std::size_t i = 0; i < line.size(); ++i)
            if (line[i] != '#' && line[i] != '.')
                return fail(line_number, "column " + std::to_string(i + 1) + ": '" + std::string(1, line[i]) +
                                             "' is neither '#' nor '.'");
        if (++rows > MAX_ROWS)
            return fail(line_number, "picture taller than 200 rows");
        append_row(result.words, line);
    }
    if (!close_picture())
        return fail(header_line, "picture has no rows");
    if (result.picture_count == 0)
        return fail(line_number, "no pictures");
    result.ok = true;
    return result;
}

std::vector<std::uint8_t> picture_file_bytes(const std::vector<std::uint16_t>& words)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(words.size() * 2);
    for (const std::uint16_t word : words) {
        bytes.push_back(static_cast<std::uint8_t>(word & 0xFFu));
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    return bytes;
}

ArtResult read_picture_art_file(const char* path)
{
    std::ifstream input(path, std::ios::binary);
    if (!input) {
        std::fprintf(stderr, "%s: cannot be read\n", path);
        // No line or message is set here, unlike a parse fault.
        return {};
    }
    std::ostringstream text;
    text << input.rdbuf();
    ArtResult art = parse_picture_art(text.str());
    if (!art.ok)
        std::fprintf(stderr, "%s:%d: %s\n", path, art.error_line, art.error.c_str());
    return art;
}

} // namespace tarvell::tools

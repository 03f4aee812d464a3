#include "platform/terminal/sixel_encoder.hpp"

#include <string>

namespace tarvell {

namespace {

constexpr int SIXEL_LINES = 6;
constexpr int SHORTEST_COUNTED_RUN = 4; // "!4x" is no longer than "xxxx"

void append_run(char sixel, int count, std::string& out)
{
    if (count >= SHORTEST_COUNTED_RUN) {
        out += '!';
        out += std::to_string(count);
        out += sixel;
    } else {
        out.append(static_cast<std::size_t>(count), sixel);
    }
}

// One colour of one band: the sixel of each column, run-length coded;
// columns without a pixel of this colour at the end are left out.
void append_band(const std::vector<std::uint8_t>& pixels, int width, int height, int top, bool lit, std::string& out)
{
    std::string line;
    char run_sixel = 0;
    int run_count = 0;
    for (int x = 0; x < width; ++x) {
        int bits = 0;
        for (int line_index = 0; line_index < SIXEL_LINES; ++line_index) {
            const int y = top + line_index;
            if (y < height && (pixels[static_cast<std::size_t>(y * width + x)] != 0) == lit)
                bits |= 1 << line_index;
        }
        const char sixel = static_cast<char>('?' + bits);
        if (run_count > 0 && sixel == run_sixel) {
            ++run_count;
            continue;
        }
        if (run_count > 0)
            append_run(run_sixel, run_count, line);
        run_sixel = sixel;
        run_count = 1;
    }
    if (run_count > 0 && run_sixel != '?')
        append_run(run_sixel, run_count, line);
    out += line;
}

} // namespace

void encode_sixel(const std::vector<std::uint8_t>& pixels, int width, int height, std::string& out)
{
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return;
    // Aspect 1:1, no background fill; colour 0 black, colour 1 white.
    out += "\x1bP0;1;0q\"1;1;" + std::to_string(width) + ';' + std::to_string(height);
    out += "#0;2;0;0;0#1;2;100;100;100";
    for (int top = 0; top < height; top += SIXEL_LINES) {
        out += "#0";
        append_band(pixels, width, height, top, false, out);
        out += "$#1";
        append_band(pixels, width, height, top, true, out);
        out += '-';
    }
    out += "\x1b\\";
}

} // namespace tarvell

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
// columns without a pixel of this colour at the end are left out. With
// before, only the pixels that differ from it are given a colour.
void append_band(const std::vector<std::uint8_t>* before, const std::vector<std::uint8_t>& pixels, int width,
                 int height, int top, bool lit, std::string& out)
{
    std::string line;
    char run_sixel = 0;
    int run_count = 0;
    for (int x = 0; x < width; ++x) {
        int bits = 0;
        for (int line_index = 0; line_index < SIXEL_LINES; ++line_index) {
            const int y = top + line_index;
            if (y >= height)
                break;
            const std::size_t at = static_cast<std::size_t>(y * width + x);
            if ((pixels[at] != 0) == lit && (before == nullptr || (*before)[at] != pixels[at]))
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

// The image with the colour of the pixels that differ from before (all
// of them without before); a band without any is only its "-".
void encode(const std::vector<std::uint8_t>* before, const std::vector<std::uint8_t>& pixels, int width, int height,
            std::string& out)
{
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (width <= 0 || height <= 0 || pixels.size() < size || (before != nullptr && before->size() < size))
        return;
    // Aspect 1:1, no background fill; colour 0 black, colour 1 white.
    out += "\x1bP0;1;0q\"1;1;" + std::to_string(width) + ';' + std::to_string(height);
    out += "#0;2;0;0;0#1;2;100;100;100";
    std::string black;
    std::string white;
    for (int top = 0; top < height; top += SIXEL_LINES) {
        black.clear();
        white.clear();
        append_band(before, pixels, width, height, top, false, black);
        append_band(before, pixels, width, height, top, true, white);
        if (!black.empty())
            out += "#0" + black;
        if (!black.empty() && !white.empty())
            out += '$';
        if (!white.empty())
            out += "#1" + white;
        out += '-';
    }
    out += "\x1b\\";
}

} // namespace

void encode_sixel(const std::vector<std::uint8_t>& pixels, int width, int height, std::string& out)
{
    encode(nullptr, pixels, width, height, out);
}

void encode_sixel_changes(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& pixels, int width,
                          int height, std::string& out)
{
    encode(&before, pixels, width, height, out);
}

} // namespace tarvell

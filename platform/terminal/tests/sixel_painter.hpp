#pragma once
// A sixel image painted as a terminal paints it, for the tests of what the
// terminal host sends.

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvell {

// Paints a sixel string's pixels as a terminal would, for a picture of
// two colours: each "#n" selects a colour, "$" returns to the band's
// start, "-" goes to the next band, "!count" repeats.
inline std::vector<int> paint_sixel(const std::string& sixel, int width, int height)
{
    std::vector<int> pixels(static_cast<std::size_t>(width * height), -1);
    const std::size_t start = sixel.find('q');
    const std::size_t end = sixel.rfind("\x1b\\");
    EXPECT_NE(start, std::string::npos);
    EXPECT_NE(end, std::string::npos);
    int colour = 0, x = 0, band = 0;
    std::size_t at = start + 1;
    auto number = [&] {
        int value = 0;
        while (at < end && sixel[at] >= '0' && sixel[at] <= '9')
            value = value * 10 + (sixel[at++] - '0');
        return value;
    };
    while (at < end) {
        const char c = sixel[at++];
        if (c == '"') {
            for (int i = 0; i < 4; ++i) {
                number();
                if (at < end && sixel[at] == ';')
                    ++at;
            }
        } else if (c == '#') {
            colour = number();
            while (at < end && sixel[at] == ';') { // a colour definition
                ++at;
                number();
            }
        } else if (c == '$') {
            x = 0;
        } else if (c == '-') {
            x = 0;
            ++band;
        } else if (c == '!' || (c >= '?' && c <= '~')) {
            int count = 1;
            char data = c;
            if (c == '!') {
                count = number();
                data = sixel[at++];
            }
            for (int i = 0; i < count; ++i, ++x) {
                for (int bit = 0; bit < 6; ++bit) {
                    const int y = band * 6 + bit;
                    if (((data - '?') >> bit) & 1) {
                        EXPECT_LT(x, width);
                        EXPECT_LT(y, height);
                        if (x < width && y < height)
                            pixels[static_cast<std::size_t>(y * width + x)] = colour;
                    }
                }
            }
        }
    }
    return pixels;
}

} // namespace tarvell

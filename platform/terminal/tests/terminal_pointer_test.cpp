// The screen pixel under a terminal cell, in braille and in an image.

#include "platform/terminal/terminal_pointer.hpp"

#include <gtest/gtest.h>

namespace tarvell {
namespace {

struct CellCase {
    TerminalGraphics graphics;
    TerminalPixels terminal;
    int column, row;
    bool inside;
    int x, y;
};

TEST(ScreenPixelOfCell, FollowsTheWayThePictureIsShown)
{
    const TerminalPixels full{{330, 55}, 0, 0};
    const TerminalPixels small{{80, 24}, 0, 0};
    const TerminalPixels image{{80, 30}, 800, 600}; // cells of 10 x 20 pixels
    const CellCase cases[] = {
        {TerminalGraphics::BRAILLE, full, 0, 0, true, 1, 2},
        {TerminalGraphics::BRAILLE, full, 20, 10, true, 41, 42},
        {TerminalGraphics::BRAILLE, full, 319, 49, true, 639, 198},
        {TerminalGraphics::BRAILLE, full, 320, 10, false, 639, 42},
        {TerminalGraphics::BRAILLE, full, 5, 52, false, 11, 199},
        // 80 x 24: each dot stands for 4 x 3 pixels, a cell for 8 x 12.
        {TerminalGraphics::BRAILLE, small, 0, 0, true, 4, 6},
        {TerminalGraphics::BRAILLE, small, 79, 16, true, 636, 198},
        {TerminalGraphics::SIXEL, image, 0, 0, true, 5, 4},
        {TerminalGraphics::KITTY, image, 63, 23, true, 635, 195},
        {TerminalGraphics::SIXEL, image, 64, 5, false, 639, 45},
        {TerminalGraphics::SIXEL, image, 5, 24, false, 55, 199},
    };
    for (const CellCase& c : cases) {
        std::int16_t x = -1;
        std::int16_t y = -1;
        EXPECT_EQ(screen_pixel_of_cell(c.graphics, c.terminal, c.column, c.row, x, y), c.inside)
            << c.column << "," << c.row;
        EXPECT_EQ(x, c.x) << c.column << "," << c.row;
        EXPECT_EQ(y, c.y) << c.column << "," << c.row;
    }
}

} // namespace
} // namespace tarvell

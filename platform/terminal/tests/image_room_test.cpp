#include "platform/terminal/image_room.hpp"

#include <gtest/gtest.h>

namespace tarvell {
namespace {

struct RoomCase {
    const char* name;
    TerminalPixels terminal;
    bool fits;
    int sixel_lines;
};

class ImageRoom : public ::testing::TestWithParam<RoomCase> {};

TEST_P(ImageRoom, FitsWithARowFreeBelowAndSixelNeverScrolls)
{
    const RoomCase& room = GetParam();
    EXPECT_EQ(window_shaped_image_fits(room.terminal), room.fits);
    const int lines = sixel_lines_without_scrolling(room.terminal);
    EXPECT_EQ(lines, room.sixel_lines);
    EXPECT_EQ(lines % SIXEL_BAND_LINES, 0);
}

// xterm's pixels count a border of 2 around the cells: 100 x 40 cells of
// 6 x 13 are 604 x 524. The image of 480 lines takes 37 rows of 13, so
// the cursor after it needs a 38th.
INSTANTIATE_TEST_SUITE_P(Terminals, ImageRoom,
                         ::testing::Values(RoomCase{"pixels_unknown", {{120, 40}, 0, 0}, true, 480},
                                           RoomCase{"size_unknown", {{0, 0}, 0, 0}, true, 480},
                                           RoomCase{"xterm_120_by_40", {{120, 40}, 724, 524}, true, 480},
                                           RoomCase{"xterm_120_by_38", {{120, 38}, 724, 498}, true, 480},
                                           // 37 rows: the image ends on the last row; 36 rows of 13 hold 468 lines.
                                           RoomCase{"xterm_120_by_37", {{120, 37}, 724, 485}, false, 468},
                                           // 100 columns of 6 are 600 pixels, too narrow; the height is fine.
                                           RoomCase{"xterm_100_by_40", {{100, 40}, 604, 524}, false, 480},
                                           // 106 columns and the border make 640 pixels, but the cells only 636.
                                           RoomCase{"border_is_no_room", {{106, 40}, 640, 524}, false, 480},
                                           RoomCase{"xterm_107_by_38", {{107, 38}, 646, 498}, true, 480},
                                           // Cells of 16 end the image on a row's bottom edge: 30 rows, and one more.
                                           RoomCase{"cells_of_16_by_31", {{80, 31}, 800, 496}, true, 480},
                                           RoomCase{"cells_of_16_by_30", {{80, 30}, 800, 480}, false, 462},
                                           // Too small for even a band: one band still shows.
                                           RoomCase{"one_row", {{120, 1}, 724, 13}, false, 6}),
                         [](const ::testing::TestParamInfo<RoomCase>& test) { return std::string(test.param.name); });

} // namespace
} // namespace tarvell

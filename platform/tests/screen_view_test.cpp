/*
 * Checks how ShownScreenMemory compares a screen about to be shown with the one last recorded.
 * Each test first asks before anything is recorded, then records a view and varies the cursor or
 * the pixels against it. One test asks about the whole screen, the other line by line. Both end
 * with forget, after which the recorded view counts as different again.
 */
#include "platform/machine/screen_view.hpp"

#include "platform/testing/screen_pixels.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tarvell {
namespace {

TEST(ShownScreenMemory, DrawsAgainOnlyWhenWhatShowsChanged)
{
    FrameBuffer video;
    ShownScreenMemory shown;
    EXPECT_TRUE(shown.differs({video, {}})) << "nothing drawn yet";
    shown.record({video, {true, 3, 4}});
    EXPECT_FALSE(shown.differs({video, {true, 3, 4}}));

    struct Case {
        ConsoleCursor cursor;
        bool differs;
    };
    // Each row departs from the recorded cursor {true, 3, 4} in one field, so a comparison that
    // skips that field fails on its row.
    const Case cursors[] = {
        {{true, 4, 4}, true},
        {{true, 3, 5}, true},
        {{false, 3, 4}, true},
    };
    for (const Case& c : cursors)
        EXPECT_EQ(shown.differs({video, c.cursor}), c.differs) << c.cursor.column << "," << c.cursor.row;

    // A cursor that is off shows the same wherever it stands.
    shown.record({video, {false, 3, 4}});
    EXPECT_FALSE(shown.differs({video, {false, 70, 20}}));

    // The recorded FrameBuffer is changed in place, at its last pixel. A memory that kept a
    // reference instead of its own copy would compare the buffer with itself and miss this.
    testing::light(video, 639, 199);
    EXPECT_TRUE(shown.differs({video, {false, 3, 4}}));
    shown.record({video, {false, 3, 4}});
    EXPECT_FALSE(shown.differs({video, {false, 3, 4}}));
    shown.forget();
    EXPECT_TRUE(shown.differs({video, {false, 3, 4}})) << "a display that lost its picture draws again";
}

// The lines a host that redraws only what changed must draw again.
TEST(ShownScreenMemory, NamesTheLinesThatChanged)
{
    const auto differing_lines = [](const ShownScreenMemory& shown, const ScreenView& screen) {
        std::vector<int> lines;
        for (int y = 0; y < SCREEN_HEIGHT_PX; ++y) {
            if (shown.line_differs(screen, y))
                lines.push_back(y);
        }
        return lines;
    };
    const auto range = [](int first, int last) {
        std::vector<int> lines;
        for (int y = first; y <= last; ++y)
            lines.push_back(y);
        return lines;
    };
    FrameBuffer video;
    ShownScreenMemory shown;
    EXPECT_EQ(differing_lines(shown, {video, {}}), range(0, 199)) << "nothing drawn yet";
    shown.record({video, {true, 3, 1}});
    EXPECT_EQ(differing_lines(shown, {video, {true, 3, 1}}), std::vector<int>{});

    // A pixel of an odd line and one of an even line (the two banks).
    FrameBuffer changed = video;
    testing::light(changed, 0, 7);
    testing::light(changed, 639, 198);
    EXPECT_EQ(differing_lines(shown, {changed, {true, 3, 1}}), (std::vector<int>{7, 198}));

    // The cursor moving from row 1 to row 3, and going off.
    std::vector<int> both = range(8, 15);
    const std::vector<int> row_three = range(24, 31);
    // differing_lines collects from top to bottom, so the upper row must come first here: 8 to 15,
    // then 24 to 31, at eight lines to a text row.
    both.insert(both.end(), row_three.begin(), row_three.end());
    EXPECT_EQ(differing_lines(shown, {video, {true, 3, 3}}), both);
    EXPECT_EQ(differing_lines(shown, {video, {true, 9, 1}}), range(8, 15)) << "another column of the same row";
    EXPECT_EQ(differing_lines(shown, {video, {false, 3, 1}}), range(8, 15));

    shown.forget();
    EXPECT_EQ(differing_lines(shown, {video, {true, 3, 1}}), range(0, 199));
}

} // namespace
} // namespace tarvell

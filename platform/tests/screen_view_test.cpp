#include "platform/screen_view.hpp"

#include "platform/testing/screen_pixels.hpp"

#include <gtest/gtest.h>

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

    testing::light(video, 639, 199);
    EXPECT_TRUE(shown.differs({video, {false, 3, 4}}));
    shown.record({video, {false, 3, 4}});
    EXPECT_FALSE(shown.differs({video, {false, 3, 4}}));
    shown.forget();
    EXPECT_TRUE(shown.differs({video, {false, 3, 4}})) << "a display that lost its picture draws again";
}

} // namespace
} // namespace tarvell

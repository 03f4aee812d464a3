// The editor's picture file as the build makes it.

#include "screenlib/picture.hpp"

#include "platform/files/host_file_system.hpp"

#include <gtest/gtest.h>

#include <array>

namespace tarvell {
namespace {

// Loads each picture of the built file in turn, checks its row layout and packs its rows into
// 16-bit words, then compares the packed pictures pairwise, so that no two are equal or exact
// inverses of each other.
constexpr int PICTURE_COUNT = 16;
constexpr int SIDE_PX = 16;
// Each row takes a width word and two data words, and a 0 word ends the picture: 16 * 3 + 1 = 49,
// the end word at index 48.
constexpr int WORDS_16X16 = SIDE_PX * 3 + 1;

using Bits = std::array<std::uint16_t, SIDE_PX>; // one row a word, bit 15 leftmost

TEST(EditorPictureFile, HoldsSixteenDistinctFullCells)
{
    HostFileSystem files;
    std::array<Bits, PICTURE_COUNT> pictures{};
    for (int k = 0; k < PICTURE_COUNT; ++k) {
        std::array<std::uint16_t, PICTURE_WORDS> words{};
        ASSERT_EQ(load_picture(files, TARVELL_PICTURE_FILE, static_cast<std::int16_t>(k), words), 1) << k;
        for (int r = 0; r < SIDE_PX; ++r) {
            // Stops at the first wrong width, since the offsets 3 * r hold only while every
            // earlier row took three words.
            ASSERT_EQ(words[static_cast<std::size_t>(3 * r)], SIDE_PX) << "picture " << k << " row " << r;
            // Only low bytes carry pixels: 0xA5 then 0x3C gives 0xA53C.
            pictures[static_cast<std::size_t>(k)][static_cast<std::size_t>(r)] =
                static_cast<std::uint16_t>((words[static_cast<std::size_t>(3 * r + 1)] & 0xFF) << 8 |
                                           (words[static_cast<std::size_t>(3 * r + 2)] & 0xFF));
            EXPECT_EQ(words[static_cast<std::size_t>(3 * r + 1)] >> 8, 0);
            EXPECT_EQ(words[static_cast<std::size_t>(3 * r + 2)] >> 8, 0);
        }
        EXPECT_EQ(words[WORDS_16X16 - 1], 0) << k;
    }
    std::array<std::uint16_t, PICTURE_WORDS> words{};
    EXPECT_EQ(load_picture(files, TARVELL_PICTURE_FILE, PICTURE_COUNT, words), 0) << "no picture after the 16";

    for (int a = 0; a < PICTURE_COUNT; ++a)
        for (int b = 0; b < PICTURE_COUNT; ++b) {
            Bits inverted{};
            for (int r = 0; r < SIDE_PX; ++r)
                inverted[static_cast<std::size_t>(r)] =
                    static_cast<std::uint16_t>(~pictures[static_cast<std::size_t>(b)][static_cast<std::size_t>(r)]);
            if (a != b) {
                EXPECT_NE(pictures[static_cast<std::size_t>(a)], pictures[static_cast<std::size_t>(b)])
                    << a << " " << b;
            }
            // Inverses are compared for a == b too, which holds trivially.
            EXPECT_NE(pictures[static_cast<std::size_t>(a)], inverted) << a << " and inverted " << b;
        }
}

} // namespace
} // namespace tarvell

/*
 * Checks how packed pictures are loaded from a file and drawn, opaque or OR-ed, from an array or
 * straight from the file. A picture is a run of rows, each a width word followed by one data word
 * per started 8 pixels, whose low byte holds them leftmost bit first; a width of 0 ends it.
 * Pictures follow one another in a file with no index, so finding one means walking the rows
 * before it. The tests write such words, call the library and compare the words copied, the pixels
 * lit and the result: 1 or 0, or a count when several pictures are loaded.
 */
#include "screenlib/picture.hpp"

#include "platform/testing/faulty_file_system.hpp"
#include "platform/files/host_file_system.hpp"
#include "platform/testing/scratch_directory.hpp"
#include "screenlib/tests/screen_checks.hpp"
#include "platform/testing/screen_pixels.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace tarvell {
namespace {

using testing::filled_screen;
using testing::lit;
using testing::lit_count;
using testing::tails_hold;

// A scratch directory holding picture files written from words.
class PictureTest : public ::testing::Test {
protected:
    // Stores each word low byte first, whatever the byte order of the host: 0x0102 becomes the
    // bytes 02 01. An empty list gives an empty file, which the failure cases use.
    static void write_words(const char* name, const std::vector<std::uint16_t>& words)
    {
        std::vector<std::uint8_t> bytes;
        for (const std::uint16_t word : words) {
            bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(word >> 8));
        }
        testing::ScratchDirectory::write_file(name, bytes);
    }

    // Held for its lifetime alone: files are written through static calls with bare names. Being
    // declared first, it is built before the other members and destroyed after them.
    testing::ScratchDirectory directory;
    HostFileSystem files;
    // GoogleTest builds a new fixture for each test, so tests that draw without setting this first
    // count on a new FrameBuffer being dark.
    FrameBuffer screen;
};

// One row of width 12: pixels 0 to 7 from the first word, 8 to 11 from the
// top half of the second.
const std::vector<std::uint16_t> ROW_OF_TWELVE = {12, 0x00FF, 0x00F0, 0};

TEST_F(PictureTest, EmptyPictureLoadsAsOneWordAndDrawsNothing)
{
    write_words("p.cg2", {0});
    // The 7s mark words the load must leave alone: the terminator is the one word copied.
    std::array<std::uint16_t, 4> words = {7, 7, 7, 7};
    EXPECT_EQ(load_picture(files, "p.cg2", 0, words), 1);
    EXPECT_EQ(words[0], 0);
    EXPECT_EQ(words[1], 7);
    // Every byte of 0x33 has lit and dark pixels, so a stray set and a stray clear would both
    // show.
    screen = filled_screen(0x33);
    put_picture(screen, words, 5, 5);
    or_picture(screen, words, 5, 5);
    EXPECT_EQ(screen.bytes, filled_screen(0x33).bytes);
}

TEST_F(PictureTest, PutPictureWritesExactlyTheRowsPixels)
{
    struct Case {
        std::int16_t x;
        std::uint16_t first, second;
        std::uint8_t start_byte;
        const char* line; // pixels 0 to 23 of line 0 afterwards
    };
    // In the fifth case 0xAA at x = 3 lights pixels 3, 5, 7 and 9 and clears 4, 6, 8 and 10; the
    // zero second word clears 11 to 14, and pixel 15 keeps its start value because the row is 12
    // wide. In the last case 0x90 lights pixels 21 and 24, the latter just outside the 24
    // compared.
    const Case cases[] = {
        {0, 0x00FF, 0x00F0, 0x00, "111111111111............"},
        {0, 0xA5FF, 0x00F0, 0x00, "111111111111............"}, // high byte ignored
        {0, 0x00FF, 0x00FF, 0x00, "111111111111............"}, // padding not drawn
        {3, 0x00FF, 0x00F0, 0xFF, "111111111111111111111111"},
        {3, 0x00AA, 0x0000, 0xFF, "1111.1.1.1.....111111111"},
        {3, 0x0000, 0x0000, 0x00, "........................"},
        {13, 0x0081, 0x0090, 0x00, ".............1......11.."},
    };
    for (const Case& c : cases) {
        screen = filled_screen(c.start_byte);
        const std::array<std::uint16_t, 4> picture = {12, c.first, c.second, 0};
        put_picture(screen, picture, c.x, 0);
        for (int x = 0; x < 24; ++x)
            EXPECT_EQ(lit(screen, x, 0), c.line[x] == '1') << "x " << c.x << " pixel " << x;
        // Nothing but line 0 changes.
        FrameBuffer other = screen;
        for (int b = 0; b < 80; ++b)
            other.bytes[static_cast<std::size_t>(b)] = c.start_byte;
        EXPECT_EQ(other.bytes, filled_screen(c.start_byte).bytes) << "x " << c.x;
    }
}

TEST_F(PictureTest, OrPictureSetsWholeDataBytesAndNeverClears)
{
    // Padding bits set: the OR-ed row reaches x + 15.
    const std::array<std::uint16_t, 4> padded = {12, 0x00FF, 0x00FF, 0};
    // One x on a byte boundary and one off it: at 5 the two data bytes light pixels 5 to 20, four
    // more than the width of 12 covers.
    for (const std::int16_t x : {std::int16_t{0}, std::int16_t{5}}) {
        screen = FrameBuffer{};
        or_picture(screen, padded, x, 7);
        for (int p = 0; p < 40; ++p)
            EXPECT_EQ(lit(screen, p, 7), p >= x && p < x + 16) << "x " << x << " pixel " << p;
        EXPECT_EQ(lit_count(screen), 16);
    }
    // On a lit screen nothing is cleared.
    screen = filled_screen(0xFF);
    const std::array<std::uint16_t, 4> sparse = {12, 0x0081, 0x0000, 0};
    or_picture(screen, sparse, 3, 0);
    EXPECT_EQ(screen.bytes, filled_screen(0xFF).bytes);
    // At a byte boundary ceil(w / 8) + 1 bytes are visited, the last unchanged.
    screen = filled_screen(0x00);
    // A mixed value in the byte after the row: at x = 0 no bits spill over into it, so it must
    // come through as it was.
    screen.bytes[2] = 0x42;
    const std::array<std::uint16_t, 4> full = {16, 0x00FF, 0x00FF, 0};
    or_picture(screen, full, 0, 0);
    EXPECT_EQ(screen.bytes[0], 0xFF);
    EXPECT_EQ(screen.bytes[1], 0xFF);
    EXPECT_EQ(screen.bytes[2], 0x42);
}

TEST_F(PictureTest, PictureKIsFoundPastPicturesOfOtherSizes)
{
    // Picture 0: two rows (9 and 8 wide); picture 1: one row 20 wide;
    // picture 2: a row of 1 and a row of 16.
    write_words("p.cg2", {9, 0x80, 0x80, 8, 0xFF, 0, 20, 1, 2, 3, 0, 1, 0x80, 16, 0xAA, 0x55, 0});
    // Zeroed so that the seventh word compared for picture 2, one past its terminator, is known to
    // be 0.
    std::array<std::uint16_t, PICTURE_WORDS> words{};
    EXPECT_EQ(load_picture(files, "p.cg2", 2, words), 1);
    EXPECT_EQ((std::vector<std::uint16_t>(words.begin(), words.begin() + 7)),
              (std::vector<std::uint16_t>{1, 0x80, 16, 0xAA, 0x55, 0, 0}));
    EXPECT_EQ(load_picture(files, "p.cg2", 1, words), 1);
    EXPECT_EQ((std::vector<std::uint16_t>(words.begin(), words.begin() + 5)),
              (std::vector<std::uint16_t>{20, 1, 2, 3, 0}));
    // k of 0 or less means picture 0.
    for (const std::int16_t k : {std::int16_t{0}, std::int16_t{-1}, std::int16_t{INT16_MIN}}) {
        // Picture 0 takes six words, so the seventh must still read 0xEEEE: the load stops writing
        // after the terminator.
        words.fill(0xEEEE);
        EXPECT_EQ(load_picture(files, "p.cg2", k, words), 1);
        EXPECT_EQ((std::vector<std::uint16_t>(words.begin(), words.begin() + 7)),
                  (std::vector<std::uint16_t>{9, 0x80, 0x80, 8, 0xFF, 0, 0xEEEE}));
    }
}

TEST_F(PictureTest, LoadFailsOnMissingShortOrMalformedFiles)
{
    struct Case {
        const char* what;
        std::vector<std::uint16_t> words;
        std::int16_t k;
        bool odd_byte; // one stray byte after the words
    };
    // A row 12 wide needs two data words, so {12, 0xFF} is one short. 641 is the first width
    // refused, and 0xFFFF shows that widths are also checked in pictures that are merely passed
    // over on the way to k.
    const Case cases[] = {
        {"k past the last picture", {8, 0xFF, 0, 8, 0xFF, 0}, 2, false},
        {"ends inside a row", {12, 0xFF}, 0, false},
        {"ends before the terminator", {8, 0xFF}, 0, false},
        {"ends in the middle of a word", {8, 0xFF}, 0, true},
        {"width above 640", {641, 0}, 0, false},
        {"width above 640 in a skipped picture", {0xFFFF, 0, 8, 0xFF, 0}, 1, false},
        {"empty file", {}, 0, false},
    };
    for (const Case& c : cases) {
        write_words("p.cg2", c.words);
        if (c.odd_byte) {
            std::vector<std::uint8_t> bytes = testing::ScratchDirectory::read_file("p.cg2");
            bytes.push_back(0);
            testing::ScratchDirectory::write_file("p.cg2", bytes);
        }
        std::array<std::uint16_t, PICTURE_WORDS> words{};
        EXPECT_EQ(load_picture(files, "p.cg2", c.k, words), 0) << c.what;
        EXPECT_EQ(put_picture_from_file(files, screen, "p.cg2", c.k, 0, 0), 0) << c.what;
        EXPECT_EQ(or_picture_from_file(files, screen, "p.cg2", c.k, 0, 0), 0) << c.what;
    }
    std::array<std::uint16_t, PICTURE_WORDS> words{};
    // Some cases above draw whole rows before they fail, so the screen is made dark again before
    // checking that a missing file draws nothing.
    screen = FrameBuffer{};
    EXPECT_EQ(load_picture(files, "missing.cg2", 0, words), 0);
    EXPECT_EQ(load_picture(files, nullptr, 0, words), 0);
    EXPECT_EQ(put_picture_from_file(files, screen, "missing.cg2", 0, 0, 0), 0);
    EXPECT_EQ(or_picture_from_file(files, screen, "missing.cg2", 0, 0, 0), 0);
    EXPECT_EQ(lit_count(screen), 0);

    // A read that fails (not only the end of the file) fails the load.
    write_words("p.cg2", ROW_OF_TWELVE);
    // The file itself is complete and well formed, so the injected read failure is what makes the
    // load return 0.
    FaultyFileSystem faulty(files);
    faulty.reads_before_failure = 5;
    EXPECT_EQ(load_picture(faulty, "p.cg2", 0, words), 0);
}

TEST_F(PictureTest, LoadNeverWritesPastTheArray)
{
    write_words("p.cg2", {16, 1, 2, 16, 3, 4, 0});
    std::array<std::uint16_t, 8> storage;
    // The picture takes exactly seven words. Size 6 has room for both rows but not for the
    // terminator, and that still fails; size 0 is an empty span.
    for (std::size_t size = 0; size < 7; ++size) {
        storage.fill(0xBEEF);
        EXPECT_EQ(load_picture(files, "p.cg2", 0, std::span(storage).first(size)), 0) << size;
        for (std::size_t i = size; i < storage.size(); ++i)
            EXPECT_EQ(storage[i], 0xBEEF) << size;
    }
    EXPECT_EQ(load_picture(files, "p.cg2", 0, std::span(storage).first(7)), 1);
}

// Several pictures in one reading of the file are those load_picture
// copies one by one, and the count stops at the first it cannot copy.
TEST_F(PictureTest, PicturesInOrderAreThoseLoadedOneByOne)
{
    const std::vector<std::uint16_t> three = {8, 0x81, 0, 16, 0x12, 0x34, 12, 0xF0, 0xF0, 0, 8, 0x7E, 0};
    write_words("p.cg2", three);
    using Picture = std::uint16_t[PICTURE_WORDS];
    // Zeroed, like the array for each single load, so comparing all PICTURE_WORDS also covers what
    // lies after the terminator.
    Picture in_order[4] = {};
    EXPECT_EQ(load_pictures_in_order(files, "p.cg2", 0, std::span(in_order).first(3)), 3);
    for (std::int16_t k = 0; k < 3; ++k) {
        Picture alone = {};
        ASSERT_EQ(load_picture(files, "p.cg2", k, alone), 1) << k;
        EXPECT_TRUE(std::equal(std::begin(alone), std::end(alone), std::begin(in_order[k]))) << k;
    }
    // Starting at picture 1, slot 0 receives picture 1 and slot 1 picture 2: slots count from the
    // first picture asked for, not from the start of the file.
    Picture from_one[2] = {};
    EXPECT_EQ(load_pictures_in_order(files, "p.cg2", 1, from_one), 2);
    EXPECT_TRUE(std::equal(std::begin(from_one[1]), std::end(from_one[1]), std::begin(in_order[2])));

    struct Case {
        const char* what;
        std::vector<std::uint16_t> words;
        std::int16_t first;
        std::int16_t loaded; // of four asked for
    };
    // A failure keeps the pictures completed before it: in the second case the 16-wide row has one
    // of its two words, so the count is 1.
    const Case cases[] = {
        {"the file ends after three", three, 0, 3},
        {"the second cut inside a row", {8, 0x81, 0, 16, 0x12}, 0, 1},
        {"a width above 640 in the third", {8, 1, 0, 8, 2, 0, 641, 0}, 0, 2},
        {"first past the last picture", three, 3, 0},
        {"an empty file", {}, 0, 0},
    };
    for (const Case& c : cases) {
        write_words("p.cg2", c.words);
        Picture four[4] = {};
        EXPECT_EQ(load_pictures_in_order(files, "p.cg2", c.first, four), c.loaded) << c.what;
    }
    Picture one[1] = {};
    EXPECT_EQ(load_pictures_in_order(files, "missing.cg2", 0, one), 0);
}

TEST_F(PictureTest, DrawingFromAnArrayStopsAtItsEnd)
{
    // No terminator, and the last row cut short: the whole rows are drawn.
    const std::array<std::uint16_t, 5> cut = {8, 0xFF, 16, 0xFF, 0xFF};
    // The second row has one of its two data words and is left out by both calls, so each lights 8
    // pixels.
    const std::array<std::uint16_t, 4> truncated = {8, 0xFF, 16, 0xFF};
    put_picture(screen, truncated, 0, 0);
    or_picture(screen, truncated, 0, 10);
    EXPECT_EQ(lit_count(screen), 16);
    screen = FrameBuffer{};
    put_picture(screen, cut, 0, 0);
    EXPECT_EQ(lit_count(screen), 8 + 16);
    // A width above 640 ends the drawing.
    screen = FrameBuffer{};
    // A width of 700 would need 88 data words and 97 follow it, so it is the width, not the end of
    // the array, that stops the drawing after the first row's 8 pixels.
    std::vector<std::uint16_t> wide(100, 0xFF);
    wide[0] = 8;
    wide[2] = 700;
    put_picture(screen, wide, 0, 0);
    or_picture(screen, wide, 0, 20);
    EXPECT_EQ(lit_count(screen), 16);
}

TEST_F(PictureTest, DrawingPastTheScreenEdgesStaysOnTheScreen)
{
    // Solid, and 16 wide so that there is no padding: opaque and OR-ed drawing light the same
    // pixels, and one expected count serves both.
    std::vector<std::uint16_t> block;
    for (int r = 0; r < 16; ++r)
        block.insert(block.end(), {16, 0xFF, 0xFF});
    block.push_back(0);
    struct Case {
        std::int16_t x, y;
    };
    const Case cases[] = {{630, 195}, {-5, -5},    {636, 0},       {-15, 190},
                          {0, 199},   {-30000, 0}, {30000, 30000}, {625, 100}};
    for (const Case& c : cases) {
        // The block's overlap with the screen, or 0 when there is none: at (-5, -5) it is 11
        // columns by 11 lines, 121 pixels. The sums are done in int, so 30000 + 16 is exact.
        const int visible_columns = std::max(0, std::min(c.x + 16, 640) - std::max<int>(c.x, 0));
        const int visible_lines = std::max(0, std::min(c.y + 16, 200) - std::max<int>(c.y, 0));
        for (const bool opaque : {true, false}) {
            screen = FrameBuffer{};
            if (opaque)
                put_picture(screen, block, c.x, c.y);
            else
                or_picture(screen, block, c.x, c.y);
            EXPECT_EQ(lit_count(screen), visible_columns * visible_lines) << c.x << "," << c.y;
            // Each bank's picture is 8000 bytes, and the unshown bytes after it must stay 0 when
            // rows run below the last line.
            EXPECT_TRUE(tails_hold(screen, 0)) << c.x << "," << c.y;
        }
    }
    // A row as wide as the screen at x = 1 ends at pixel 639.
    std::vector<std::uint16_t> wide_row(1 + 80 + 1, 0xFF);
    wide_row[0] = 640;
    wide_row[81] = 0;
    for (const bool opaque : {true, false}) {
        screen = FrameBuffer{};
        if (opaque)
            put_picture(screen, wide_row, 1, 2);
        else
            or_picture(screen, wide_row, 1, 2);
        // The 640th pixel is dropped at the right edge; if it wrapped on to another line the count
        // would be 640.
        EXPECT_EQ(lit_count(screen), 639);
        EXPECT_FALSE(lit(screen, 0, 2));
    }
}

TEST_F(PictureTest, DrawingFromTheFileMatchesDrawingFromMemory)
{
    write_words("p.cg2", {8, 0xFF, 0, 12, 0x00F3, 0x00FF, 5, 0xA8, 0});
    std::array<std::uint16_t, PICTURE_WORDS> words{};
    ASSERT_EQ(load_picture(files, "p.cg2", 1, words), 1);
    // On a byte boundary, off one, and cut by the right edge: at 634 the row 12 wide has 6 pixels
    // on the screen.
    for (const std::int16_t x : {std::int16_t{0}, std::int16_t{11}, std::int16_t{634}}) {
        FrameBuffer from_memory = filled_screen(0x0F);
        screen = filled_screen(0x0F);
        put_picture(from_memory, words, x, 40);
        EXPECT_EQ(put_picture_from_file(files, screen, "p.cg2", 1, x, 40), 1);
        EXPECT_EQ(screen.bytes, from_memory.bytes) << x;
        // Drawn on top of the earlier result at another line, so the comparison below covers both
        // operations together.
        or_picture(from_memory, words, x, 60);
        EXPECT_EQ(or_picture_from_file(files, screen, "p.cg2", 1, x, 60), 1);
        EXPECT_EQ(screen.bytes, from_memory.bytes) << x;
    }
}

TEST_F(PictureTest, AFileEndingInARowKeepsWhatWasDrawn)
{
    // Row 0 whole, row 1 has one of its two data words.
    write_words("p.cg2", {8, 0xFF, 16, 0xFF});
    EXPECT_EQ(put_picture_from_file(files, screen, "p.cg2", 0, 0, 0), 0);
    EXPECT_EQ(lit_count(screen), 8); // only the whole row
    screen = FrameBuffer{};
    EXPECT_EQ(or_picture_from_file(files, screen, "p.cg2", 0, 0, 0), 0);
    EXPECT_EQ(lit_count(screen), 16); // the row read so far as well
    EXPECT_TRUE(lit(screen, 7, 1));
}

} // namespace
} // namespace tarvell

/*
 * Checks the parser and the byte conversion on art held in strings, once with valid input compared
 * word for word, and once with a table of faults matched by line and part of the message.
 */
#include "tools/picture_art.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvell::tools {
namespace {

TEST(PictureArt, RowsBecomeWidthAndDataWords)
{
    const ArtResult art = parse_picture_art("; two pictures\n"
                                            "picture 0 first\n"
                                            "#.......#\n"
                                            "\n"
                                            "picture 1 second\r\n"
                                            "..##\r\n"
                                            "########\r\n");
    ASSERT_TRUE(art.ok) << art.error;
    EXPECT_EQ(art.picture_count, 2);
    // Picture 0 is 9 wide, so its row needs two data words, the ninth pixel landing in bit 7 of
    // the second. Picture 1 has rows of widths 4 and 8, as widths may differ within a picture.
    const std::vector<std::uint16_t> expected = {9, 0x80, 0x80, 0, 4, 0x30, 8, 0xFF, 0};
    EXPECT_EQ(art.words, expected);
    const std::vector<std::uint8_t> bytes = picture_file_bytes({0x0010, 0xA5FF});
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x10, 0x00, 0xFF, 0xA5}));
}

TEST(PictureArt, MalformedArtIsRefusedWithItsLine)
{
    struct Case {
        const char* text;
        int line;
        const char* message_part;
    };
    const std::string wide_row = std::string(641, '.');
    const std::string too_wide = "picture 0 x\n" + wide_row + "\n";
    std::string too_tall = "picture 0 x\n";
    for (int i = 0; i < 201; ++i)
        too_tall += "#\n";
    const Case cases[] = {
        {"", 0, "no pictures"},
        {"##..\n", 1, "before the first"},
        {"picture 0 a\n#.x.\n", 2, "column 3"},
        {"picture 0 a\n#\npicture 2 c\n#\n", 3, "out of order"},
        {"picture 0 a\npicture 1 b\n#\n", 1, "no rows"},
        {"picture 0 a\n#\npicture 1 b\n", 3, "no rows"},
        {"picture x\n#\n", 1, "not a number"},
        {"pictures 0\n#\n", 1, "expected"},
        {too_wide.c_str(), 2, "wider than 640"},
        {too_tall.c_str(), 202, "taller than 200"},
    };
    for (const Case& c : cases) {
        const ArtResult art = parse_picture_art(c.text);
        EXPECT_FALSE(art.ok) << c.text;
        EXPECT_EQ(art.error_line, c.line) << c.text;
        EXPECT_NE(art.error.find(c.message_part), std::string::npos) << art.error;
    }
}

} // namespace
} // namespace tarvell::tools

/*
 * Tests the two image encoders by decoding what they write and comparing it with the pixels that
 * went in. Sixel output is painted back by a small painter and, in one test, by ImageMagick as a
 * second reader that shares no code with the encoder. Kitty output is cut into its chunks again,
 * and their joined data must equal the base64 text of the PNG encoded separately. Whole-screen
 * tests first bring the 640 x 200 screen into the window's 640 x 480 shape with
 * window_shaped_pixels().
 */
#include "platform/terminal/kitty_image_encoder.hpp"
#include "platform/terminal/window_shaped_pixels.hpp"
#include "platform/terminal/sixel_encoder.hpp"
#include "platform/terminal/tests/sixel_painter.hpp"
#include "platform/testing/skip_or_fail.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace tarvell {
namespace {

TEST(SixelEncoder, EveryPixelGetsItsColourOnce)
{
    const int width = 37, height = 13; // neither a multiple of six
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y * width + x)] = (x > 10 && x < 30) || (x * y) % 7 == 0 ? 1 : 0;
    std::string sixel;
    encode_sixel(pixels, width, height, sixel);
    EXPECT_EQ(sixel.rfind("\x1bP", 0), 0u);
    // Pixels x 11 to 29 are lit on every line, which makes 19 equal columns in each band of six
    // lines. Their neighbours at x 10 and 30 differ, so the run is exactly 19 long.
    EXPECT_NE(sixel.find("!19"), std::string::npos) << "runs are counted";
    const std::vector<int> painted = paint_sixel(sixel, width, height);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        ASSERT_EQ(painted[i], pixels[i]) << "pixel " << i % width << ", " << i / width;
}

TEST(SixelEncoder, WholeScreenIsSmallWhenMostlyEmpty)
{
    FrameBuffer video;
    video.bytes[video_offset(100, 100)] = 0xFF;
    std::string sixel;
    encode_sixel(window_shaped_pixels({video, {}}), WINDOW_SHAPED_WIDTH_PX, WINDOW_SHAPED_HEIGHT_PX, sixel);
    // 480 lines make 80 bands of six, so the limit leaves 25 bytes a band. One character for each
    // of the 640 columns would exceed it many times over.
    EXPECT_LT(sixel.size(), 2000u);
    const std::vector<int> painted = paint_sixel(sixel, WINDOW_SHAPED_WIDTH_PX, WINDOW_SHAPED_HEIGHT_PX);
    // Screen line 100 is lines 240 to 242 of the window's shape.
    EXPECT_EQ(painted[static_cast<std::size_t>(239 * 640 + 100)], 0);
    EXPECT_EQ(painted[static_cast<std::size_t>(240 * 640 + 100)], 1);
    EXPECT_EQ(painted[static_cast<std::size_t>(242 * 640 + 103)], 1); // the byte holds pixels 96..103
    EXPECT_EQ(painted[static_cast<std::size_t>(242 * 640 + 104)], 0);
    EXPECT_EQ(painted[static_cast<std::size_t>(243 * 640 + 100)], 0);
}

// Runs a shell command and returns its standard output.
std::string command_output(const std::string& command)
{
    std::string text;
    // Where no pipe can be opened the result is empty, and the command's exit status is not looked
    // at. A failed command therefore shows up as missing output in the caller's checks.
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t count;
        // Appending by count keeps zero bytes, which a binary grey map holds for its black pixels.
        while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, count);
        ::pclose(pipe);
    }
    return text;
}

TEST(SixelEncoder, ImageMagickReadsTheSamePicture)
{
    TARVELL_SKIP_OR_FAIL_WITHOUT(std::system("command -v convert >/dev/null 2>&1") == 0, "ImageMagick's convert");
    const int width = 50, height = 20;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y * width + x)] =
                (x + 2 * y) % 5 == 0 || (x > 20 && x < 40 && y > 3 && y < 15);
    std::string sixel;
    encode_sixel(pixels, width, height, sixel);
    // The process id keeps test runs that go on at the same time from writing to one file.
    const std::string path = "/tmp/tarvell-sixel-test-" + std::to_string(::getpid()) + ".six";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(sixel.data(), 1, sixel.size(), file);
    std::fclose(file);
    // As a plain grey map: "P5 width height 255" and a byte a pixel. (By way
    // of a PNG: ImageMagick writes a palette image's grey map wrongly.)
    const std::string pgm =
        command_output("convert sixel:" + path + " png:- 2>/dev/null | convert png:- -depth 8 pgm:- 2>/dev/null");
    // Removed before the checks below, as a failed ASSERT returns from the test at once.
    std::remove(path.c_str());
    const std::string header = "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    ASSERT_EQ(pgm.substr(0, header.size()), header);
    // Makes sure of one byte a pixel before the loop indexes pgm.
    ASSERT_EQ(pgm.size(), header.size() + pixels.size());
    // Grey values are split at the middle, so the test does not depend on the exact shades of the
    // two colours.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        ASSERT_EQ(static_cast<unsigned char>(pgm[header.size() + i]) > 127, pixels[i] != 0)
            << "pixel " << i % width << ", " << i / width;
}

TEST(KittyImageEncoder, SendsAPngInChunks)
{
    FrameBuffer video;
    std::uint32_t seed = 1;
    // The seed is fixed, so each run gets the same noise. The byte comes from bits 16 to 23,
    // because the lowest bits of such a generator repeat after few steps.
    for (auto& byte : video.bytes) { // noise, which hardly compresses
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(seed >> 16);
    }
    std::string out;
    ASSERT_TRUE(
        encode_kitty_image(window_shaped_pixels({video, {}}), WINDOW_SHAPED_WIDTH_PX, WINDOW_SHAPED_HEIGHT_PX, 1, out));
    // Here a=T sends and shows the image, f=100 says PNG, q=2 keeps the terminal from replying,
    // C=1 leaves the cursor in place and m=1 announces more chunks.
    EXPECT_EQ(out.rfind("\x1b_Ga=T,f=100,q=2,C=1,i=1,m=1;", 0), 0u);
    // Chunks: each ESC _ G ... ESC \, at most 4096 characters of data, all
    // but the last with m=1.
    std::string data;
    std::size_t at = 0;
    int chunks = 0;
    bool last_seen = false;
    while (at < out.size()) {
        ASSERT_FALSE(last_seen) << "a chunk after the last";
        ASSERT_EQ(out.compare(at, 3, "\x1b_G"), 0);
        const std::size_t semicolon = out.find(';', at);
        const std::size_t end = out.find("\x1b\\", at);
        ASSERT_NE(end, std::string::npos);
        // The keys lie between the three bytes of ESC _ G and the semicolon.
        const std::string keys = out.substr(at + 3, semicolon - at - 3);
        last_seen = keys.find("m=0") != std::string::npos;
        EXPECT_LE(end - semicolon - 1, KITTY_CHUNK_CHARACTERS);
        data += out.substr(semicolon + 1, end - semicolon - 1);
        at = end + 2;
        ++chunks;
    }
    EXPECT_TRUE(last_seen);
    // More than one chunk takes over 4096 characters, or 3072 bytes of PNG; this is why the
    // picture is noise.
    EXPECT_GT(chunks, 1);
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(
        encode_two_colour_png(window_shaped_pixels({video, {}}), WINDOW_SHAPED_WIDTH_PX, WINDOW_SHAPED_HEIGHT_PX, png));
    // Holds as long as the PNG encoder gives the same bytes for the same pixels.
    EXPECT_EQ(data, encode_base64(png));
    // The PNG's header: signature, then IHDR with 640 x 480.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png[1], 'P');
    // The width follows 8 bytes of signature, 4 of chunk length and 4 of chunk type, highest byte
    // first: 640 is 2 * 256 + 128. The height comes right after it.
    EXPECT_EQ((png[16] << 24) | (png[17] << 16) | (png[18] << 8) | png[19], 640);
    EXPECT_EQ((png[20] << 24) | (png[21] << 16) | (png[22] << 8) | png[23], 480);
}

TEST(KittyImageEncoder, Base64PadsTheLastGroup)
// clang-format off
{
    // One byte left over gives two padding signs, two bytes give one, and a full group of three
    // gives none. The last case has a full group before the padded one and reaches '/', the last
    // sign of the alphabet.
    const struct {
        std::vector<std::uint8_t> bytes;
        const char* text;
    } cases[] = {{{}, ""}, {{'M'}, "TQ=="}, {{'M', 'a'}, "TWE="}, {{'M', 'a', 'n'}, "TWFu"}, {{0xFF, 0xFE, 0xFD, 0x00}, "//79AA=="}};
    for (const auto& c : cases)
        EXPECT_EQ(encode_base64(c.bytes), c.text);
}
// clang-format on

} // namespace
} // namespace tarvell

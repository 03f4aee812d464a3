/*
 * Exercises the writing and reading of screenshots through real files. Most tests write or build a
 * PNG, then read it back as a FrameBuffer or inspect its bytes, and the refusal tests compare
 * error texts and check what a failed call left behind. File names are relative, so a scratch
 * directory or small disk has to be set up before a test touches a file. One test goes below the
 * screen format and encodes a very tall one-bit picture in memory.
 */
#include "platform/headless/screenshot_file.hpp"

#include "platform/file_calls.hpp"

#include "platform/png/one_bit_png.hpp"

#include "platform/testing/scratch_directory.hpp"
#include "platform/testing/screen_pixels.hpp"
#include "platform/testing/screen_png_reader.hpp"
#include "platform/testing/small_disk.hpp"

#include <gtest/gtest.h>

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tarvell {
namespace {

using testing::differing_pixels;
using testing::light;
using testing::ScratchDirectory;

// A pattern that tells the banks, the bit order and the edges apart.
FrameBuffer known_pattern()
{
    FrameBuffer screen;
    for (int y = 0; y < SCREEN_HEIGHT_PX; ++y) {
        for (int x = 0; x < SCREEN_WIDTH_PX; ++x) {
            const bool edge = x == 0 || y == 0 || x == SCREEN_WIDTH_PX - 1 || y == SCREEN_HEIGHT_PX - 1;
            // The slanted pattern moves two pixels left on each row: row 1 is lit at x = 9, 20, 31
            // and row 2 at x = 7, 18, 29. A period of 11 does not divide into bytes of 8 pixels,
            // so neighbouring bytes differ and a swapped row, byte or bit shows. The extra run in
            // row 1 gives one fully lit byte.
            if (edge || (x * 7 + y * 3) % 11 == 0 || (y == 1 && x < 8))
                light(screen, x, y);
        }
    }
    return screen;
}

// Needs at + 3 to be inside bytes, as nothing is checked here. Each byte is widened to 32 bits
// unsigned before the shift, because a byte of 0x80 or more shifted by 24 would overflow an int.
// The bytes 00 00 02 80 give 2 * 256 + 128 = 640.
std::uint32_t big_endian_word(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

// Writes an 8-bit RGBA picture through libpng's simple interface, so that
// the reader is tested on a kind of PNG the writer does not make.
void write_rgba_png(const char* path, int width, int height, const std::vector<std::uint8_t>& rgba)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    // A row stride of 0 lets libpng work it out from width and format, so rgba must hold width *
    // height * 4 bytes, top row first. A failed ASSERT leaves only this helper; the calling test
    // runs on.
    ASSERT_NE(png_image_write_to_file(&image, path, 0, rgba.data(), 0, nullptr), 0) << image.message;
}

TEST(ScreenPng, RoundTripKeepsEveryPixel)
{
    ScratchDirectory scratch;
    const FrameBuffer written = known_pattern();
    std::string error;
    ASSERT_TRUE(write_screen_png(host_file_calls(), written, "screen.png", error)) << error;

    FrameBuffer read;
    // A fill that is neither all dark nor all lit exposes every byte the reader forgets to set,
    // including those outside the visible picture checked below.
    read.bytes.fill(0xAA);
    ASSERT_TRUE(read_screen_png("screen.png", read, error)) << error;
    EXPECT_EQ(differing_pixels(written, read), 0);
    // The bytes no pixel shows come back cleared.
    EXPECT_EQ(read.bytes[VIDEO_BANK_OFFSET - 1], 0);
    EXPECT_EQ(read.bytes[VIDEO_MEMORY_BYTES - 1], 0);
}

TEST(ScreenPng, FileIsOnePixelPerScreenPixel)
{
    ScratchDirectory scratch;
    std::string error;
    ASSERT_TRUE(write_screen_png(host_file_calls(), known_pattern(), "screen.png", error)) << error;
    const std::vector<std::uint8_t> bytes = ScratchDirectory::read_file("screen.png");
    // The signature takes 8 bytes and the IHDR chunk 25: length 4, type 4, data 13, checksum 4.
    // Together that is 33, so the fixed offsets below stay inside the file.
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(png_sig_cmp(bytes.data(), 0, 8), 0);
    // The IHDR chunk comes first: width, height, bit depth, colour type.
    EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "IHDR");
    EXPECT_EQ(big_endian_word(bytes, 16), 640u);
    EXPECT_EQ(big_endian_word(bytes, 20), 200u);
    EXPECT_EQ(bytes[24], 1);                   // one bit a pixel
    EXPECT_EQ(bytes[25], PNG_COLOR_TYPE_GRAY); // 1 is white
}

TEST(ScreenPng, ReadsOtherKindsOfPngByBrightness)
{
    ScratchDirectory scratch;
    // Pixels without a sample stay transparent black and must read as dark.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(SCREEN_WIDTH_PX) * SCREEN_HEIGHT_PX * 4, 0);
    struct Sample {
        int x, y;
        std::uint8_t r, g, b, a;
        bool lit;
    };
    // For greys the samples only fix that 90 is dark and 200 is lit; the exact threshold between
    // them is left open. Yellow and blue check that colour channels are weighed together, not
    // judged by one alone.
    const Sample samples[] = {
        {0, 0, 255, 255, 255, 255, true},   // white
        {1, 0, 200, 200, 200, 255, true},   // light grey
        {2, 0, 90, 90, 90, 255, false},     // dark grey
        {639, 199, 255, 255, 0, 255, true}, // yellow is bright
        {5, 7, 0, 0, 255, 255, false},      // blue is dark
        {6, 7, 255, 255, 255, 0, false},    // white but transparent
        {7, 7, 255, 255, 255, 100, false},  // white, mostly transparent
    };
    for (const Sample& s : samples) {
        // Four bytes a pixel, row by row: the sample at 639,199 starts at (199 * 640 + 639) * 4 =
        // 511996, the last four of the 512000 bytes.
        std::uint8_t* pixel = &rgba[(static_cast<std::size_t>(s.y) * SCREEN_WIDTH_PX + s.x) * 4];
        pixel[0] = s.r, pixel[1] = s.g, pixel[2] = s.b, pixel[3] = s.a;
    }
    write_rgba_png("colour.png", SCREEN_WIDTH_PX, SCREEN_HEIGHT_PX, rgba);

    FrameBuffer read;
    std::string error;
    ASSERT_TRUE(read_screen_png("colour.png", read, error)) << error;
    int lit = 0;
    for (const Sample& s : samples) {
        EXPECT_EQ(video_pixel(read, s.x, s.y), s.lit) << "pixel " << s.x << "," << s.y;
        lit += s.lit ? 1 : 0;
    }
    // Against a blank screen the number of differing pixels is the number lit, so this catches a
    // stray lit pixel that no sample looks at.
    EXPECT_EQ(differing_pixels(read, FrameBuffer{}), lit);
}

TEST(ScreenPng, RefusesWhatIsNotAScreenshot)
{
    ScratchDirectory scratch;
    ScratchDirectory::write_text("text.png", "not a picture at all");
    ScratchDirectory::write_text("short.png", "\x89PNG");
    // A sound PNG of the right height, so that nothing but its width can be the reason for
    // refusing it.
    write_rgba_png("small.png", 320, 200, std::vector<std::uint8_t>(320 * 200 * 4, 255));
    std::string error;
    ASSERT_TRUE(write_screen_png(host_file_calls(), known_pattern(), "good.png", error)) << error;
    std::vector<std::uint8_t> cut = ScratchDirectory::read_file("good.png");
    // Half the file still has the whole signature, so it gets past the check that turns away
    // text.png and fails later, while the picture is being read.
    cut.resize(cut.size() / 2);
    ScratchDirectory::write_file("cut.png", cut);

    struct Case {
        const char* path;
        const char* message_part;
    };
    const Case cases[] = {
        {"missing.png", "cannot open screenshot \"missing.png\""},
        {"text.png", "\"text.png\" is not a PNG file"},
        {"short.png", "\"short.png\" is not a PNG file"},
        {"small.png", "screenshot \"small.png\" is 320 x 200 pixels, not 640 x 200"},
        {"cut.png", "cannot read screenshot \"cut.png\""},
    };
    for (const Case& c : cases) {
        FrameBuffer out;
        // A marker to show that a refused file leaves the caller's screen alone. It matters most
        // for cut.png, where decoding has begun before the fault is met.
        out.bytes[0] = 0x5A;
        EXPECT_FALSE(read_screen_png(c.path, out, error)) << c.path;
        // The error string is shared by all cases, but each expected part names its own file, so a
        // message left from the case before cannot match.
        EXPECT_NE(error.find(c.message_part), std::string::npos) << error;
        EXPECT_EQ(out.bytes[0], 0x5A) << "left as it was: " << c.path;
    }
}

// A screenshot written over a picture the user has: the old picture stays
// whole when the disk is full, and one replaced keeps its mode and links.
TEST(ScreenPng, ReplacedPictureIsNeverTornAndKeepsModeAndLinks)
{
    testing::SmallDisk disk;
    TARVELL_REQUIRE_SMALL_DISK(disk);
    const std::vector<std::uint8_t> old_picture(1000, 0x5A);
    ScratchDirectory::write_file("shot.png", old_picture);
    // A mode unlike the 0644 a new file gets under the common umask of 022, so a replacement that
    // lost the old mode would be noticed.
    ASSERT_EQ(::chmod("shot.png", 0640), 0);
    // The second hard link tells rewriting from renaming: a new file renamed over shot.png would
    // leave other.png with the old picture and a link count of 1.
    ASSERT_EQ(::link("shot.png", "other.png"), 0);

    // With no room left, a writer that emptied the old picture before it had space for the new one
    // would lose both.
    disk.fill_leaving(0);
    std::string error;
    EXPECT_FALSE(write_screen_png(host_file_calls(), known_pattern(), "shot.png", error));
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    EXPECT_EQ(ScratchDirectory::read_file("shot.png"), old_picture);
    disk.unfill();

    ASSERT_TRUE(write_screen_png(host_file_calls(), known_pattern(), "shot.png", error)) << error;
    FrameBuffer read;
    ASSERT_TRUE(read_screen_png("shot.png", read, error)) << error;
    EXPECT_EQ(differing_pixels(read, known_pattern()), 0);
    struct stat info {};
    ASSERT_EQ(::stat("shot.png", &info), 0);
    // The mask drops the file type bits and keeps the permission and special bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(info.st_nlink, 2u);
    EXPECT_EQ(ScratchDirectory::read_file("other.png"), ScratchDirectory::read_file("shot.png"));
    std::vector<std::string> left = ScratchDirectory::list();
    // The file that filled the disk is no leftover of the writer; erasing it does nothing if it is
    // already gone.
    std::erase(left, ".filler");
    EXPECT_EQ(left, (std::vector<std::string>{"other.png", "shot.png"})) << "no temporary file is left";
}

// libpng's default limit for reading (a million lines) must not stop a
// tall picture from being written: a whole course drawn as one picture.
TEST(OneBitPng, PictureOfMoreThanAMillionLinesIsWritten)
{
    constexpr int LINES = 1'000'001;
    const std::uint8_t line = 0xA5;
    OneBitPicture picture;
    picture.width_px = 8;
    picture.height_px = LINES;
    // Every line points at the same byte, so the million lines need no pixel storage of their own.
    // That byte must outlive the encoding.
    picture.lines.assign(LINES, &line);
    std::vector<std::uint8_t> png;
    std::string error;
    ASSERT_TRUE(encode_one_bit_png(picture, png, error)) << error;
    ASSERT_GT(png.size(), 24u);
    // The header chunk's height, big-endian after the signature, length,
    // type and width.
    const std::uint32_t height = (std::uint32_t{png[20]} << 24) | (std::uint32_t{png[21]} << 16) |
                                 (std::uint32_t{png[22]} << 8) | std::uint32_t{png[23]};
    // 1,000,001 is 0x000F4241, stored as 00 0F 42 41.
    EXPECT_EQ(height, static_cast<std::uint32_t>(LINES));
}

TEST(ScreenPng, WriteFailureIsReported)
{
    ScratchDirectory scratch;
    std::filesystem::create_directory("folder");
    struct Failure {
        const char* path;
        std::string message;
    };
    // Messages are compared whole. The last case expects control bytes in a path to be spelled out
    // as \x1B and \x07, so that printing the message cannot send them to a terminal. /dev/full is
    // turned down for its kind, before any write could run out of space.
    const Failure failures[] = {
        {"no/such/dir/shot.png", "cannot write screenshot \"no/such/dir/shot.png\": No such file or directory"},
        {"folder", "cannot write screenshot \"folder\": it is not a regular file"},
        {"/dev/full", "cannot write screenshot \"/dev/full\": it is not a regular file"},
        {"no/\x1b]0;x\x07.png", "cannot write screenshot \"no/\\x1B]0;x\\x07.png\": No such file or directory"},
    };
    for (const Failure& failure : failures) {
        std::string error;
        EXPECT_FALSE(write_screen_png(host_file_calls(), FrameBuffer{}, failure.path, error)) << failure.path;
        EXPECT_EQ(error, failure.message);
    }
    // The refused write must not have removed or replaced the directory.
    EXPECT_TRUE(std::filesystem::is_directory("folder"));
    std::string error;
    EXPECT_FALSE(write_screen_png(host_file_calls(), FrameBuffer{}, "", error));
    // For an empty or null path only the refusal is checked, not the wording.
    EXPECT_FALSE(write_screen_png(host_file_calls(), FrameBuffer{}, nullptr, error));
}

} // namespace
} // namespace tarvell

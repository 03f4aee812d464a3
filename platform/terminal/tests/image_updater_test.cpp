/*
 * Feeds frames of window-shaped pixels to ImageUpdater and plays the bytes it sends into
 * TerminalPicture, a small model of a terminal, whose picture must then equal those pixels. The
 * model lives through a whole run of random changes, so a pixel the updater fails to send stays
 * stale and shows up as a difference. The other tests start a new model for a frame, which proves
 * that the output paints the whole picture by itself. Output that starts with the bare cursor home
 * sequence counts as a whole picture, other output as tiles. An update must be applied before the
 * next one, since it builds on what the terminal already shows.
 */
#include "platform/terminal/image_updater.hpp"

#include "platform/terminal/tests/sixel_painter.hpp"
#include "platform/terminal/window_shaped_pixels.hpp"
#include "platform/testing/png_pixels_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace tarvell {
namespace {

constexpr int WIDTH = WINDOW_SHAPED_WIDTH_PX;
constexpr int HEIGHT = WINDOW_SHAPED_HEIGHT_PX;

// Collects six bits per character and hands out a byte as soon as eight are there. Characters
// outside the alphabet, the padding '=' among them, are skipped, and bits left over at the end are
// dropped. "QQ==" gives 16 and 16, so group is 1040 with 12 bits; shifted right by 4 that is 65,
// one byte, and the last 4 bits go unused.
std::vector<std::uint8_t> base64_decoded(const std::string& text)
{
    std::vector<std::uint8_t> bytes;
    unsigned group = 0;
    int bits = 0;
    for (const char c : text) {
        int value = -1;
        if (c >= 'A' && c <= 'Z')
            value = c - 'A';
        else if (c >= 'a' && c <= 'z')
            value = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            value = c - '0' + 52;
        else if (c == '+')
            value = 62;
        else if (c == '/')
            value = 63;
        if (value < 0)
            continue;
        // group is never cleared: old bits move up and out, which is well defined for an unsigned,
        // and the cast to a byte below cuts off those still above the eight wanted.
        group = (group << 6) | static_cast<unsigned>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<std::uint8_t>(group >> bits));
        }
    }
    return bytes;
}

// A terminal of known cells that keeps the picture the host's bytes make:
// cursor moves, screen clears, sixel images painted over what is there at
// the cursor's cell, kitty images kept by id at the cell they were sent at
// and shown in z order. -1 stands for a pixel nothing was drawn on.
class TerminalPicture {
public:
    TerminalPicture(int cell_width_px, int cell_height_px)
        : cell_width_px_(cell_width_px), cell_height_px_(cell_height_px), sixel_(WIDTH * HEIGHT, -1)
    {
    }

    // Walks the bytes from one escape sequence to the next; anything between sequences is a
    // failure, as it would print text over the picture. A failed ASSERT leaves just this method,
    // so the caller goes on and compares an unfinished picture.
    void apply(const std::string& bytes)
    {
        std::size_t at = 0;
        while (at < bytes.size()) {
            ASSERT_EQ(bytes[at], '\x1b') << "text at " << at;
            const char kind = bytes[at + 1];
            if (kind == '[') {
                const std::size_t end = bytes.find_first_of("HJ", at);
                ASSERT_NE(end, std::string::npos);
                const std::string parameters = bytes.substr(at + 2, end - at - 2);
                if (bytes[end] == 'J') {
                    std::fill(sixel_.begin(), sixel_.end(), -1); // kitty images stay
                } else {
                    // Both default to 1 because the bare home sequence has no numbers for sscanf
                    // to read. The sequence counts from 1 and the fields from 0: "5;9" becomes row
                    // 4, column 8.
                    int row = 1, column = 1;
                    std::sscanf(parameters.c_str(), "%d;%d", &row, &column);
                    row_ = row - 1;
                    column_ = column - 1;
                }
                at = end + 1;
            } else if (kind == 'P') {
                const std::size_t end = bytes.find("\x1b\\", at);
                ASSERT_NE(end, std::string::npos);
                // The terminator goes along, since paint_sixel looks for it to find the end of the
                // data.
                paint(bytes.substr(at, end + 2 - at));
                at = end + 2;
            } else if (kind == '_') {
                const std::size_t end = bytes.find("\x1b\\", at);
                ASSERT_NE(end, std::string::npos);
                // Skips the escape, the '_' and the letter after it, and leaves out the
                // terminator, so that kitty() gets the bare keys and data.
                kitty(bytes.substr(at + 3, end - at - 3));
                at = end + 2;
            } else {
                FAIL() << "unknown sequence at " << at;
            }
        }
    }

    // The picture as the terminal shows it, 640 x 480 from the top left.
    std::vector<int> shown() const
    {
        // Kitty images are laid over a copy of the sixel pixels, whatever their z, and the kept
        // state stays unchanged.
        std::vector<int> pixels = sixel_;
        std::vector<const KittyImage*> order;
        for (const auto& [id, image] : images_)
            order.push_back(&image);
        // images_ is walked in order of id and the sort is stable, so of two images with the same
        // z the one with the higher id ends on top.
        std::stable_sort(order.begin(), order.end(),
                         [](const KittyImage* a, const KittyImage* b) { return a->z < b->z; });
        for (const KittyImage* image : order) {
            for (int y = 0; y < image->pixels.height_px; ++y)
                for (int x = 0; x < image->pixels.width_px; ++x)
                    put(pixels, image->x_px + x, image->y_px + y, image->pixels.at(x, y) ? 1 : 0);
        }
        return pixels;
    }

    std::size_t kitty_images() const { return images_.size(); }

private:
    struct KittyImage {
        int x_px = 0;
        int y_px = 0;
        int z = 0;
        testing::PngPixels pixels;
    };

    // Drops what lies right of or below the picture; without the check on x, such a pixel would
    // land at the start of the next line.
    static void put(std::vector<int>& pixels, int x, int y, int value)
    {
        if (x < WIDTH && y < HEIGHT)
            pixels[static_cast<std::size_t>(y * WIDTH + x)] = value;
    }

    // Takes the image's size from its raster attributes and paints it with its top left corner at
    // the cursor's cell.
    void paint(const std::string& sixel)
    {
        int width = 0, height = 0;
        const std::size_t raster = sixel.find('"');
        ASSERT_NE(raster, std::string::npos);
        ASSERT_EQ(std::sscanf(sixel.c_str() + raster, "\"1;1;%d;%d", &width, &height), 2);
        // Pixels the sixel data leaves undrawn come back as -1 and are not copied, so what was on
        // the screen shows through. A tile therefore has to draw its dark pixels as well to erase
        // lit ones.
        const std::vector<int> painted = paint_sixel(sixel, width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (painted[static_cast<std::size_t>(y * width + x)] >= 0)
                    put(sixel_, column_ * cell_width_px_ + x, row_ * cell_height_px_ + y,
                        painted[static_cast<std::size_t>(y * width + x)]);
    }

    // One chunk: "keys;data".
    void kitty(const std::string& chunk)
    {
        const std::size_t semicolon = chunk.find(';');
        const std::string keys = chunk.substr(0, semicolon);
        std::map<char, std::string> values;
        // A key is one letter and its value starts two characters on, after the '='. With
        // "a=T,i=5" the first comma is at 3, so 'a' gets the one character at 2 and the next key
        // starts at 4. The last pair has no comma; min turns npos into the end of the keys, which
        // also ends the loop.
        for (std::size_t at = 0; at < keys.size();) {
            const std::size_t comma = std::min(keys.find(',', at), keys.size());
            values[keys[at]] = keys.substr(at + 2, comma - at - 2);
            at = comma + 1;
        }
        // Has to be asked before values['a'] is read below, because operator[] adds a missing key
        // and count would then find it in later chunks too.
        const bool first_chunk = values.count('a') != 0;
        if (values['a'] == "d") {
            ASSERT_EQ(values['d'], "I");
            // Erasing an id that is not there does nothing.
            images_.erase(std::stoi(values['i']));
            return;
        }
        if (first_chunk) {
            ASSERT_EQ(values['a'], "T");
            // Later chunks bring just more data, so the id and z of the first are kept in the
            // fields until the image is complete.
            pending_id_ = std::stoi(values['i']);
            pending_z_ = values.count('z') != 0 ? std::stoi(values['z']) : 0;
            pending_data_.clear();
        }
        pending_data_ += chunk.substr(semicolon + 1);
        // An image is complete only with m=0. A chunk without the key reads as an empty string and
        // counts as unfinished.
        if (values['m'] != "0")
            return;
        // Decoded once all chunks are joined, so a chunk may end in the middle of a base64 group.
        const std::vector<std::uint8_t> png = base64_decoded(pending_data_);
        // The PNG reader takes a path, hence the detour through a file; the process id keeps test
        // processes that run side by side apart.
        const std::string path = "/tmp/tarvell-kitty-tile-" + std::to_string(::getpid()) + ".png";
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(png.data(), 1, png.size(), file);
        std::fclose(file);
        KittyImage image;
        std::string error;
        const bool read = testing::read_png_pixels(path, image.pixels, error);
        // Removed before the assertion, which would leave the method and the file behind.
        std::remove(path.c_str());
        ASSERT_TRUE(read) << error;
        image.x_px = column_ * cell_width_px_;
        image.y_px = row_ * cell_height_px_;
        image.z = pending_z_;
        images_[pending_id_] = image; // the same id replaces the image
    }

    int cell_width_px_;
    int cell_height_px_;
    // Cursor cell, counted from 0; it stays where it was after an image is drawn.
    int row_ = 0;
    int column_ = 0;
    std::vector<int> sixel_;
    std::map<int, KittyImage> images_;
    // The kitty image being received, from its first chunk to the one with m=0.
    int pending_id_ = 0;
    int pending_z_ = 0;
    std::string pending_data_;
};

struct UpdateCase {
    const char* name;
    TerminalGraphics graphics;
    TerminalPixels terminal;
};

// Whether the terminal shows pixels in its first lines.
void expect_shows(const TerminalPicture& picture, const std::vector<std::uint8_t>& pixels, int lines,
                  const std::string& when)
{
    // An undrawn pixel is -1, which no byte equals, so a gap fails even where the screen is dark.
    // The assertion stops at the first difference instead of reporting thousands.
    const std::vector<int> shown = picture.shown();
    for (std::size_t i = 0; i < static_cast<std::size_t>(lines * WIDTH); ++i)
        ASSERT_EQ(shown[i], pixels[i]) << when << ": pixel " << i % WIDTH << ", " << i / WIDTH;
}

// Whole division drops the border: 664 pixels over 110 columns are 6, with 4 left over. An unknown
// size of 0 gives 0.
int cell_width_of(const TerminalPixels& terminal)
{
    return terminal.width_px / terminal.cells.columns;
}
int cell_height_of(const TerminalPixels& terminal)
{
    return terminal.height_px / terminal.cells.rows;
}

// A few small rectangles of video memory inverted, now and then the cursor
// moved; one time in ten most of the screen anew.
void change_at_random(FrameBuffer& video, ConsoleCursor& cursor, std::mt19937& random)
{
    if (random() % 10 == 0) {
        for (auto& byte : video.bytes)
            byte = static_cast<std::uint8_t>(random());
        return;
    }
    const int rectangles = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < rectangles; ++i) {
        const int left_byte = static_cast<int>(random() % 80);
        const int top = static_cast<int>(random() % 200);
        const int width_bytes = 1 + static_cast<int>(random() % 4);
        const int height = 1 + static_cast<int>(random() % 12);
        // From 1 to 255, never 0, so a rectangle always flips something in the bytes it covers.
        const std::uint8_t mask = static_cast<std::uint8_t>(1 + random() % 255);
        // Rectangles are cut at the screen's edge: 4 bytes from byte 78 change 78 and 79.
        for (int y = top; y < std::min(top + height, 200); ++y)
            for (int b = left_byte; b < std::min(left_byte + width_bytes, 80); ++b)
                video.bytes[static_cast<std::size_t>(video_offset(b * 8, y))] ^= mask;
    }
    if (random() % 3 == 0) {
        cursor.visible = random() % 4 != 0;
        cursor.column = static_cast<int>(random() % 80);
        cursor.row = static_cast<int>(random() % 25);
    }
}

class ImageUpdaterTest : public ::testing::TestWithParam<UpdateCase> {};

TEST_P(ImageUpdaterTest, ChangesSentOverThePreviousPictureShowTheNewScreen)
{
    const UpdateCase& c = GetParam();
    // Sixel may be cut short to keep the terminal from scrolling, and lines below the cut are not
    // compared.
    const int lines = c.graphics == TerminalGraphics::SIXEL ? sixel_lines_without_scrolling(c.terminal) : HEIGHT;
    // A fixed seed, so that a failing step fails again in the next run.
    std::mt19937 random(7);
    FrameBuffer video;
    ConsoleCursor cursor{true, 3, 4};
    for (auto& byte : video.bytes)
        byte = static_cast<std::uint8_t>(random() % 3 == 0 ? random() : 0);
    ImageUpdater updater;
    // Kept for all 40 steps, as the terminal keeps its picture between updates.
    TerminalPicture picture(cell_width_of(c.terminal), cell_height_of(c.terminal));
    std::string whole;
    updater.update(c.graphics, c.terminal, window_shaped_pixels({video, cursor}), whole);
    picture.apply(whole);
    expect_shows(picture, window_shaped_pixels({video, cursor}), lines, "first frame");
    int small_changes = 0;
    for (int step = 0; step < 40; ++step) {
        const FrameBuffer before = video;
        change_at_random(video, cursor, random);
        const std::vector<std::uint8_t> pixels = window_shaped_pixels({video, cursor});
        std::string out;
        updater.update(c.graphics, c.terminal, pixels, out);
        picture.apply(out);
        expect_shows(picture, pixels, lines, "step " + std::to_string(step));
        // Steps where just the cursor may have moved are not counted, nor are those sent as a
        // whole picture. What remains must take less than half the bytes of the first frame.
        if (before.bytes != video.bytes && out.find("\x1b[H") == std::string::npos) {
            ++small_changes;
            EXPECT_LT(out.size(), whole.size() / 2) << "step " << step;
        }
    }
    EXPECT_GT(small_changes, 20) << "most changes are sent as tiles";
    if (c.graphics == TerminalGraphics::KITTY) {
        const std::size_t tiles = picture.kitty_images();
        std::string out;
        // The updater has to name the id of each image it left on the terminal; one forgotten
        // stays in the model's map.
        updater.delete_kitty_images(out);
        picture.apply(out);
        EXPECT_EQ(picture.kitty_images(), 0u) << tiles << " images before";
    }
}

TEST_P(ImageUpdaterTest, FirstFrameResizeAndForgetSendTheWholePicture)
{
    const UpdateCase& c = GetParam();
    FrameBuffer video;
    video.bytes[static_cast<std::size_t>(video_offset(320, 100))] = 0x5A;
    const std::vector<std::uint8_t> first = window_shaped_pixels({video, {}});
    // One byte of video memory is all that separates the two pictures, so the whole picture sent
    // after the resize and after forget() cannot be due to the amount of change.
    video.bytes[static_cast<std::size_t>(video_offset(8, 8))] = 0xFF;
    const std::vector<std::uint8_t> second = window_shaped_pixels({video, {}});
    // Twice as many columns and rows of cells half the size.
    TerminalPixels resized = c.terminal;
    // The size in pixels stays as it is; only the cells change, from 6 x 13 to 3 x 6 in the xterm
    // cases.
    resized.cells.columns *= 2;
    resized.cells.rows *= 2;
    const struct {
        const char* when;
        bool forget;
        TerminalPixels terminal;
        const std::vector<std::uint8_t>& pixels;
    } frames[] = {{"first frame", false, c.terminal, first},
                  {"resize", false, resized, second},
                  {"forget", true, resized, first}};
    ImageUpdater updater;
    for (const auto& frame : frames) {
        if (frame.forget)
            updater.forget();
        std::string out;
        updater.update(c.graphics, frame.terminal, frame.pixels, out);
        EXPECT_EQ(out.rfind("\x1b[H", 0), 0u) << frame.when;
        // On a terminal that showed nothing before.
        TerminalPicture picture(std::max(cell_width_of(frame.terminal), 1),
                                std::max(cell_height_of(frame.terminal), 1));
        picture.apply(out);
        const int lines =
            c.graphics == TerminalGraphics::SIXEL ? sixel_lines_without_scrolling(frame.terminal) : HEIGHT;
        expect_shows(picture, frame.pixels, lines, frame.when);
    }
    // The same pixels on the same terminal as in the last frame: nothing to send.
    std::string unchanged;
    updater.update(c.graphics, resized, first, unchanged);
    EXPECT_EQ(unchanged, "");
}

// tmux's cells of 16 x 32; xterm's of 6 x 13 with its border of 2 around
// them; a terminal too small for the whole image, where sixel cuts it short.
INSTANTIATE_TEST_SUITE_P(Terminals, ImageUpdaterTest,
                         ::testing::Values(UpdateCase{"sixel_tmux", TerminalGraphics::SIXEL, {{330, 55}, 5280, 1760}},
                                           UpdateCase{"sixel_xterm", TerminalGraphics::SIXEL, {{110, 40}, 664, 524}},
                                           UpdateCase{"sixel_cut_short", TerminalGraphics::SIXEL, {{80, 24}, 800, 480}},
                                           UpdateCase{"kitty_tmux", TerminalGraphics::KITTY, {{330, 55}, 5280, 1760}},
                                           UpdateCase{"kitty_xterm", TerminalGraphics::KITTY, {{110, 40}, 664, 524}}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ImageUpdater, WithoutTheCellSizeEveryChangeSendsTheWholePicture)
{
    // With a size of 0 pixels a cell's place in the picture is unknown, so no tile could be put at
    // the right cell.
    const TerminalPixels terminal{{120, 40}, 0, 0};
    FrameBuffer video;
    ImageUpdater updater;
    for (int step = 0; step < 3; ++step) {
        video.bytes[static_cast<std::size_t>(step)] = 0xF0;
        const std::vector<std::uint8_t> pixels = window_shaped_pixels({video, {}});
        std::string out;
        updater.update(TerminalGraphics::SIXEL, terminal, pixels, out);
        EXPECT_EQ(out.rfind("\x1b[H", 0), 0u);
        // Any cell size would do here, since a whole picture is drawn from the home cell at 0, 0.
        TerminalPicture picture(1, 1);
        picture.apply(out);
        expect_shows(picture, pixels, HEIGHT, "step " + std::to_string(step));
    }
}

} // namespace
} // namespace tarvell

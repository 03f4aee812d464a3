// Pictures: load_picture and the two drawers that read the picture file
// (put_picture_from_file, or_picture_from_file), and the two that draw a
// loaded picture, at any position.
//
// Input: picture number k, x and y (16-bit words, any value), a byte that
// seeds the screen's first content, then the picture file's bytes.
//
// Checked on every input:
//   - nothing outside video memory changes (guard bytes on both sides of
//     the frame buffer), and neither do the 192 unshown bytes of a bank;
//   - load_picture stores exactly the words of picture k as the file holds
//     them, never past its 70-word array, and says 1 only for a whole
//     picture that fits;
//   - every drawer puts exactly the pixels a plain pixel-by-pixel model of
//     the rows gives (opaque: the row's width; OR-ed: whole data bytes),
//     cut at the screen's edges; a file drawer says 1 exactly for a whole
//     picture, and after a short file keeps only what it had drawn;
//   - the picture's pixels toggled one by one with PIXEL_TOGGLE, and its
//     bounding box toggled with fill_box and draw_box, leave the screen as
//     it was when done twice.

#include "screenlib/frame_buffer.hpp"
#include "fuzz/support/fuzz_check.hpp"
#include "fuzz/support/fuzz_input.hpp"
#include "platform/host_file_system.hpp"
#include "screenlib/picture.hpp"
#include "fuzz/support/scratch_folder.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

using namespace tarvell;
using namespace tarvell::fuzzing;

namespace {

constexpr const char* PICTURE_FILE = "pictures.cg2";
constexpr std::size_t MAX_FILE_BYTES = 6000;
constexpr int GUARD_BYTES = 256;
constexpr std::uint8_t GUARD = 0xA5;
constexpr int UNSHOWN_START = VIDEO_LINE_BYTES * (SCREEN_HEIGHT_PX / 2); // in each bank

// A frame buffer with guard bytes around it, all in one object. Its video
// memory comes first; after it only the text layer hook, which stays
// without a layer, and then the guard.
struct GuardedScreen {
    std::array<std::uint8_t, GUARD_BYTES> before;
    FrameBuffer screen;
    std::array<std::uint8_t, GUARD_BYTES> after;
};
static_assert(offsetof(GuardedScreen, screen) == GUARD_BYTES && offsetof(FrameBuffer, bytes) == 0);
static_assert(offsetof(GuardedScreen, after) == GUARD_BYTES + sizeof(FrameBuffer) &&
              sizeof(FrameBuffer) == VIDEO_MEMORY_BYTES + sizeof(TextLayerHook));

void fill_screen(GuardedScreen& guarded, std::uint8_t seed)
{
    guarded.before.fill(GUARD);
    guarded.after.fill(GUARD);
    std::uint32_t state = seed * 2654435761u + 1;
    for (auto& byte : guarded.screen.bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
}

void check_guards(const GuardedScreen& guarded, const FrameBuffer& first, const char* what)
{
    const auto is_guard = [](std::uint8_t b) { return b == GUARD; };
    FUZZ_CHECK(std::all_of(guarded.before.begin(), guarded.before.end(), is_guard) &&
                   std::all_of(guarded.after.begin(), guarded.after.end(), is_guard),
               std::string(what) + " wrote outside video memory");
    FUZZ_CHECK(guarded.screen.text_layer.layer() == nullptr, std::string(what) + " wrote over the text layer hook");
    for (int bank = 0; bank < 2; ++bank)
        for (int i = UNSHOWN_START; i < VIDEO_BANK_OFFSET; ++i) {
            const int offset = bank * VIDEO_BANK_OFFSET + i;
            FUZZ_CHECK(guarded.screen.bytes[offset] == first.bytes[offset],
                       std::string(what) + " changed unshown byte " + std::to_string(offset));
        }
}

// The model's screen, addressed by the interlaced layout itself: even
// lines from the start, odd lines from 2000h, 80 bytes a line, bit 7 the
// leftmost pixel.
void model_set(FrameBuffer& screen, long x, long y, bool lit)
{
    if (x < 0 || x >= SCREEN_WIDTH_PX || y < 0 || y >= SCREEN_HEIGHT_PX)
        return;
    std::uint8_t& byte = screen.bytes[static_cast<std::size_t>(0x2000 * (y % 2) + 80 * (y / 2) + x / 8)];
    const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
    byte = static_cast<std::uint8_t>(lit ? byte | bit : byte & ~bit);
}

// One row of a picture: its width and the pixel bytes of its data words.
struct Row {
    int width_px = 0;
    std::vector<std::uint8_t> data;
};

int data_words(int width_px)
{
    return (width_px - 1) / 8 + 1;
}

// A row drawn as the model says: opaque rows write their width's pixels,
// OR-ed rows light the set bits of whole data bytes (the first
// data_bytes of them).
void model_row(FrameBuffer& pixels, const Row& row, long x, long y, bool opaque, std::size_t data_bytes)
{
    if (opaque) {
        for (int i = 0; i < row.width_px; ++i)
            model_set(pixels, x + i, y, (row.data[i / 8] >> (7 - i % 8)) & 1);
        return;
    }
    for (std::size_t i = 0; i < 8 * data_bytes; ++i)
        if ((row.data[i / 8] >> (7 - i % 8)) & 1)
            model_set(pixels, x + static_cast<long>(i), y, true);
}

// Picture k as the file holds it: the words from its first row's width on,
// and its rows. whole: it ends with a 0 word; otherwise the file ended or a
// width above 640 came first, and partial holds the data bytes of a row cut
// off by the end.
struct FilePicture {
    bool whole = false;
    std::vector<std::uint16_t> words; // every word read, up to the failure
    std::vector<Row> rows;            // complete rows
    Row partial;                      // a row the file ends inside
};

FilePicture read_picture(const Bytes& file, std::int16_t k)
{
    FilePicture picture;
    std::size_t at = 0;
    const auto next_word = [&](std::uint16_t& word) {
        if (at + 2 > file.size())
            return false;
        word = static_cast<std::uint16_t>(file[at] | (file[at + 1] << 8));
        at += 2;
        return true;
    };
    // Pictures before k.
    for (int skipped = 0; skipped < std::max<int>(k, 0);) {
        std::uint16_t width = 0;
        if (!next_word(width) || width > SCREEN_WIDTH_PX)
            return picture;
        if (width == 0) {
            ++skipped;
            continue;
        }
        for (int i = 0; i < data_words(width); ++i) {
            std::uint16_t ignored = 0;
            if (!next_word(ignored))
                return picture;
        }
    }
    for (;;) {
        std::uint16_t width = 0;
        if (!next_word(width) || width > SCREEN_WIDTH_PX)
            return picture;
        picture.words.push_back(width);
        if (width == 0) {
            picture.whole = true;
            return picture;
        }
        Row row;
        row.width_px = width;
        for (int i = 0; i < data_words(width); ++i) {
            std::uint16_t word = 0;
            if (!next_word(word)) {
                picture.partial = row;
                return picture;
            }
            picture.words.push_back(word);
            row.data.push_back(static_cast<std::uint8_t>(word & 0xFF));
        }
        picture.rows.push_back(row);
    }
}

// Rows of a loaded picture as the memory drawers take them: up to a 0
// word, a width above 640 or a row the array ends inside.
std::vector<Row> rows_of_words(const std::vector<std::uint16_t>& words)
{
    std::vector<Row> rows;
    std::size_t next = 0;
    while (next < words.size()) {
        const std::uint16_t width = words[next++];
        if (width == 0 || width > SCREEN_WIDTH_PX)
            break;
        const auto count = static_cast<std::size_t>(data_words(width));
        if (words.size() - next < count)
            break;
        Row row;
        row.width_px = width;
        for (std::size_t i = 0; i < count; ++i)
            row.data.push_back(static_cast<std::uint8_t>(words[next++] & 0xFF));
        rows.push_back(row);
    }
    return rows;
}

FrameBuffer model_draw(FrameBuffer pixels, const std::vector<Row>& rows, long x, long y, bool opaque)
{
    for (std::size_t r = 0; r < rows.size(); ++r)
        model_row(pixels, rows[r], x, y + static_cast<long>(r), opaque, rows[r].data.size());
    return pixels;
}

std::string where(const char* what, std::int16_t k, std::int16_t x, std::int16_t y)
{
    return std::string(what) + " of picture " + std::to_string(k) + " at (" + std::to_string(x) + ", " +
           std::to_string(y) + ")";
}

std::string first_difference(const FrameBuffer& actual, const FrameBuffer& expected)
{
    for (int y = 0; y < SCREEN_HEIGHT_PX; ++y)
        for (int x = 0; x < SCREEN_WIDTH_PX; ++x)
            if (video_pixel(actual, x, y) != video_pixel(expected, x, y))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                       std::to_string(video_pixel(actual, x, y)) + ", the model says " +
                       std::to_string(video_pixel(expected, x, y));
    return "an unshown byte differs";
}

void check_pixels(const FrameBuffer& screen, const FrameBuffer& expected, const std::string& what)
{
    FUZZ_CHECK(screen.bytes == expected.bytes, what + ": " + first_difference(screen, expected));
}

// Toggling pixels, and boxes, twice leaves the screen as it was.
void check_toggles(GuardedScreen& guarded, const std::vector<Row>& rows, std::int16_t x, std::int16_t y,
                   const std::string& what)
{
    const FrameBuffer start = guarded.screen;
    long right = x;
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (int i = 0; i < rows[r].width_px; ++i)
                if ((rows[r].data[i / 8] >> (7 - i % 8)) & 1) {
                    plot_pixel(guarded.screen, static_cast<std::int16_t>(x + i),
                               static_cast<std::int16_t>(y + static_cast<int>(r)), PIXEL_TOGGLE);
                    right = std::max<long>(right, x + i);
                }
    check_guards(guarded, start, "plot_pixel");
    FUZZ_CHECK(guarded.screen.bytes == start.bytes, what + ": its pixels toggled twice changed the screen");

    const auto x2 = static_cast<std::int16_t>(std::min<long>(right, INT16_MAX));
    const auto y2 = static_cast<std::int16_t>(std::min<long>(y + static_cast<long>(rows.size()), INT16_MAX));
    for (int pass = 0; pass < 2; ++pass) {
        fill_box(guarded.screen, x, y, x2, y2, PIXEL_TOGGLE);
        draw_box(guarded.screen, x, y, x2, y2, PIXEL_TOGGLE);
    }
    check_guards(guarded, start, "fill_box/draw_box");
    FUZZ_CHECK(guarded.screen.bytes == start.bytes, what + ": its box toggled twice changed the screen");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    prepare_scratch_folder(argc, argv, "picture");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ScratchRun scratch;
    FuzzInput input(data, size);
    const auto k = static_cast<std::int16_t>(input.word());
    const auto x = static_cast<std::int16_t>(input.word());
    const auto y = static_cast<std::int16_t>(input.word());
    const std::uint8_t seed = input.byte();
    const auto content = input.bytes(MAX_FILE_BYTES);
    const Bytes file(content.begin(), content.end());
    write_file(PICTURE_FILE, file);
    HostFileSystem files;

    const FilePicture picture = read_picture(file, k);

    // load_picture into the editor's 70-word array, guarded on both sides.
    constexpr std::uint16_t UNTOUCHED = 0xBEEF;
    std::array<std::uint16_t, PICTURE_WORDS + 32> area{};
    area.fill(UNTOUCHED);
    const std::span<std::uint16_t> words(area.data() + 16, PICTURE_WORDS);
    const std::int16_t loaded = load_picture(files, PICTURE_FILE, k, words);
    const bool fits = picture.whole && picture.words.size() <= PICTURE_WORDS;
    FUZZ_CHECK(loaded == (fits ? 1 : 0), where("load_picture", k, x, y) + " gave " + std::to_string(loaded));
    const std::size_t stored = std::min<std::size_t>(picture.words.size(), PICTURE_WORDS);
    for (std::size_t i = 0; i < area.size(); ++i) {
        const bool inside = i >= 16 && i < 16 + stored;
        FUZZ_CHECK(area[i] == (inside ? picture.words[i - 16] : UNTOUCHED),
                   where("load_picture", k, x, y) + ": word " + std::to_string(static_cast<long>(i) - 16));
    }

    GuardedScreen guarded;
    fill_screen(guarded, seed);
    const FrameBuffer first = guarded.screen;

    // The drawers of a loaded picture, on the 70 words as loaded and on the
    // whole picture in an array of its own size.
    const std::vector<std::uint16_t> loaded_words(words.begin(), words.end());
    for (const std::vector<std::uint16_t>* shown : {&loaded_words, &picture.words}) {
        const std::vector<Row> rows = rows_of_words(*shown);
        for (const bool opaque : {true, false}) {
            guarded.screen = first;
            (opaque ? put_picture : or_picture)(guarded.screen, *shown, x, y);
            const char* what = opaque ? "put_picture" : "or_picture";
            check_guards(guarded, first, what);
            check_pixels(guarded.screen, model_draw(first, rows, x, y, opaque), where(what, k, x, y));
        }
    }

    // The drawers that read the file.
    for (const bool opaque : {true, false}) {
        guarded.screen = first;
        const std::int16_t drawn =
            (opaque ? put_picture_from_file : or_picture_from_file)(files, guarded.screen, PICTURE_FILE, k, x, y);
        const char* what = opaque ? "put_picture_from_file" : "or_picture_from_file";
        check_guards(guarded, first, what);
        FUZZ_CHECK(drawn == (picture.whole ? 1 : 0), where(what, k, x, y) + " gave " + std::to_string(drawn));
        const FrameBuffer expected = model_draw(first, picture.rows, x, y, opaque);
        const std::size_t partial_bytes = picture.partial.data.size();
        if (opaque || partial_bytes == 0) {
            // An opaque row is drawn only once it is complete.
            check_pixels(guarded.screen, expected, where(what, k, x, y));
        } else {
            // An OR-ed row that the file ends inside shows the data bytes
            // read before the end; of the last one at least the pixels that
            // fall in its own screen byte.
            FrameBuffer at_most = expected;
            model_row(at_most, picture.partial, x, y + static_cast<long>(picture.rows.size()), false, partial_bytes);
            FrameBuffer at_least = expected;
            model_row(at_least, picture.partial, x, y + static_cast<long>(picture.rows.size()), false,
                      partial_bytes - 1);
            for (int i = 0; i < VIDEO_MEMORY_BYTES; ++i) {
                const std::uint8_t actual = guarded.screen.bytes[i];
                FUZZ_CHECK((actual & ~at_most.bytes[i]) == 0 && (at_least.bytes[i] & ~actual) == 0,
                           where(what, k, x, y) + ": a cut-off row drew byte " + std::to_string(i) + " wrong");
            }
        }
    }

    guarded.screen = first;
    check_toggles(guarded, picture.rows, x, y, where("toggling", k, x, y));
    return 0;
}

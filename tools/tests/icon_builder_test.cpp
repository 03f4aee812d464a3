// The icon builder as the builds run it: the web page's icons are the
// desktop entry's icon (the same pixels at their own sizes, the favicon's
// images the very files of the icon theme), and a fault in the arguments,
// the art or the output folder ends with a message and status 1.

#include "platform/testing/process_runner.hpp"
#include "platform/testing/scratch_directory.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tarvell {
namespace {

using testing::ScratchDirectory;

// The path comes from a build-time macro, so every run of the builder reads the project's own art,
// while the output folders are given as relative names.
const std::string ART = std::string(TARVELL_DATA_SOURCE_DIR) + "/vendrall_pictures.txt";

// Runs the builder as a separate process and hands back its exit status and both output streams
// unjudged; each caller decides what counts as success.
testing::ProcessResult build_icons(std::vector<std::string> arguments)
{
    testing::ProcessRequest request;
    request.program = TARVELL_ICON_BUILDER;
    request.arguments = std::move(arguments);
    return testing::run_process(request);
}

struct Rgba {
    int size = 0;
    std::vector<std::uint8_t> bytes; // four a pixel, row by row

    // Packs a pixel as red, green, blue, alpha from the top byte down, so one comparison covers
    // transparency too. At size 256, pixel (4, 1) starts at byte 4 * (256 + 4) = 1040. Nothing
    // checks the range, so callers assert the size first.
    std::uint32_t at(int x, int y) const
    {
        const std::size_t i =
            4 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x));
        return static_cast<std::uint32_t>(bytes[i] << 24 | bytes[i + 1] << 16 | bytes[i + 2] << 8 | bytes[i + 3]);
    }
};

// A square PNG file's pixels, or size 0 when it is not one.
Rgba rgba_of(const std::vector<std::uint8_t>& file)
{
    png_image image{};
    // libpng refuses the read unless the version is set and the rest of the structure starts as
    // zeros.
    image.version = PNG_IMAGE_VERSION;
    Rgba out;
    if (file.empty() || png_image_begin_read_from_memory(&image, file.data(), file.size()) == 0)
        return out;
    // Set before PNG_IMAGE_SIZE, which works out the buffer from the format; libpng converts
    // whatever the file stores to four bytes a pixel.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows without padding, as Rgba::at expects. The shape is tested after
    // the read because finishing it also releases libpng's state.
    if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0 || image.width != image.height)
        return out;
    out.size = static_cast<int>(image.width);
    out.bytes = std::move(bytes);
    return out;
}

// Goes from the last byte to the first, so bytes 20 01 (hex) give 0x0120. A count above 4 would
// overflow the result, and at() throws when the file is too short.
std::uint32_t little_endian(const std::vector<std::uint8_t>& bytes, std::size_t at, int count)
{
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes.at(at + static_cast<std::size_t>(i));
    return value;
}

class PageIcons : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so the tests can rely on both
        // folders having been built.
        const testing::ProcessResult theme = build_icons({ART, "theme"});
        ASSERT_EQ(theme.exit_status, 0) << theme.errors;
        const testing::ProcessResult page = build_icons({"--page", ART, "site"});
        ASSERT_EQ(page.exit_status, 0) << page.errors;
        EXPECT_EQ(theme.output + theme.errors + page.output + page.errors, "");
    }

    static std::vector<std::uint8_t> theme_png(int size)
    {
        const std::string side = std::to_string(size);
        return ScratchDirectory::read_file("theme/" + side + "x" + side + "/apps/tarvell-vendrall.png");
    }

    // Each test gets its own fixture, and this member is constructed before SetUp runs the
    // builder.
    ScratchDirectory scratch;
};

TEST_F(PageIcons, AreTheDesktopIconAtTheManifestsSizes)
{
    EXPECT_EQ(ScratchDirectory::list(), (std::vector<std::string>{"site", "theme"}));
    EXPECT_EQ(std::filesystem::exists("site/scalable"), false) << "the page's folder has the page's icons only";
    // The icon is 32 pixels of art, each 8 x 8 pixels at 256: every page
    // pixel is the colour of its art pixel's centre there.
    const Rgba theme = rgba_of(theme_png(256));
    ASSERT_EQ(theme.size, 256);
    for (const int size : {192, 512}) {
        const Rgba icon = rgba_of(ScratchDirectory::read_file("site/icon-" + std::to_string(size) + ".png"));
        ASSERT_EQ(icon.size, size);
        int differing = 0;
        // The multiplication comes before the division to keep the art column exact: at size 192,
        // x = 100 gives 3200 / 192 = 16, then 16 * 8 + 4 = 132 in the theme icon. Differences are
        // counted so that a wrong icon gives one failure, not thousands.
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                differing += icon.at(x, y) != theme.at(x * 32 / size * 8 + 4, y * 32 / size * 8 + 4);
        EXPECT_EQ(differing, 0) << size;
    }
}

TEST_F(PageIcons, FaviconIsAnIconFileOfTheThemesSmallPngs)
{
    const std::vector<std::uint8_t> ico = ScratchDirectory::read_file("site/favicon.ico");
    ASSERT_GE(ico.size(), 6u);
    EXPECT_EQ(little_endian(ico, 0, 2), 0u);
    EXPECT_EQ(little_endian(ico, 2, 2), 1u) << "an icon, not a cursor";
    const int sizes[] = {16, 32, 48};
    ASSERT_EQ(little_endian(ico, 4, 2), std::size(sizes));
    // Three entries of 16 bytes after the 6-byte header put the first image at byte 54.
    std::size_t next = 6 + 16 * std::size(sizes); // the images follow the entries, in their order
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        const std::size_t entry = 6 + 16 * i;
        const auto size = static_cast<std::uint32_t>(sizes[i]);
        EXPECT_EQ(little_endian(ico, entry, 1), size);
        EXPECT_EQ(little_endian(ico, entry + 1, 1), size);
        EXPECT_EQ(little_endian(ico, entry + 2, 2), 0u) << "no palette";
        EXPECT_EQ(little_endian(ico, entry + 4, 2), 1u) << "planes";
        EXPECT_EQ(little_endian(ico, entry + 6, 2), 32u) << "bits a pixel";
        const std::uint32_t length = little_endian(ico, entry + 8, 4);
        ASSERT_EQ(little_endian(ico, entry + 12, 4), next) << size;
        // Must stop the test here, since the slice below would otherwise run past the end of the
        // file.
        ASSERT_LE(next + length, ico.size()) << size;
        const std::vector<std::uint8_t> image(ico.begin() + static_cast<std::ptrdiff_t>(next),
                                              ico.begin() + static_cast<std::ptrdiff_t>(next + length));
        // Compares whole files, not pixels, so a PNG encoded differently would fail even if it
        // looked the same.
        EXPECT_EQ(image, theme_png(sizes[i])) << size;
        next += length;
    }
    EXPECT_EQ(next, ico.size()) << "nothing after the last image";
}

TEST(IconBuilder, FaultsEndWithAMessageAndStatusOne)
{
    ScratchDirectory scratch;
    ScratchDirectory::write_text("one_picture.txt", "picture 0 dot\n#\n");
    // A plain file under the output folder's name makes the write fail without depending on
    // permissions.
    ScratchDirectory::write_text("taken", "a file where the folder would be\n");
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{}, "usage: icon_builder [--page] ART OUTPUT-FOLDER\n"},
        {{ART}, "usage: icon_builder [--page] ART OUTPUT-FOLDER\n"},
        {{"--pages", ART, "site"}, "usage: icon_builder [--page] ART OUTPUT-FOLDER\n"},
        {{"--page", ART, "site", "more"}, "usage: icon_builder [--page] ART OUTPUT-FOLDER\n"},
        {{"--page", "missing.txt", "site"}, "missing.txt: cannot be read"},
        {{"one_picture.txt", "theme"}, "one_picture.txt: pictures 6, 7 and 14 must be 16 x 16\n"},
        {{"--page", ART, "taken"}, "taken/icon-192.png: cannot be written\n"},
        {{ART, "taken"}, "taken/16x16/apps/tarvell-vendrall.png: cannot be written\n"},
    };
    for (const Case& c : cases) {
        const testing::ProcessResult result = build_icons(c.arguments);
        const std::string shown = ::testing::PrintToString(c.arguments);
        EXPECT_EQ(result.exit_status, 1) << shown;
        // Only the start is compared, so the message for missing.txt, listed without a line end,
        // may go on with further detail.
        EXPECT_EQ(result.errors.substr(0, c.message.size()), c.message) << shown << ": " << result.errors;
        EXPECT_EQ(result.output, "") << shown;
    }
    // No failed run may leave a new site or theme folder behind.
    EXPECT_EQ(ScratchDirectory::list(), (std::vector<std::string>{"one_picture.txt", "taken"}));
}

} // namespace
} // namespace tarvell

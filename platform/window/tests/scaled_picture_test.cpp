// The picture drawn at the window's size: where it lies, that whole
// multiples repeat each pixel, and that drawing only the window rectangle
// of a changed area leaves the window as a whole redraw would, at any size
// and for changes at the picture's edges.
#include "platform/window/scaled_picture.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tarvell {
namespace {

constexpr std::uint32_t LIT = 0x00FFFFFFu;
constexpr std::uint32_t DARK = 0x00000000u;
// Matches neither LIT nor DARK, so a pixel that a draw skipped cannot pass for picture or bar.
constexpr std::uint32_t UNDRAWN = 0x12345678u;

struct Placement {
    PixelAspect aspect;
    SizePx window;
    WindowArea expected;
};

TEST(PicturePlacement, FitsTheLogicalAreaCentredWithBars)
{
    // In 1000 x 960 the width limits the 640 x 480 area: 1000 * 480 / 640 is 750 rows, and half of
    // the 210 left over puts y at 105. In 1280 x 700 the height limits it: 933.3 columns round
    // down to 933, and half of the remaining 347 rounds down to 173. At 1279 x 959 the full width
    // would need 959.25 rows, so the height decides there too. A window without width gives an
    // empty area.
    const Placement CASES[] = {
        {PixelAspect::MONITOR_4_3, {1280, 960}, {0, 0, 1280, 960}},
        {PixelAspect::MONITOR_4_3, {640, 480}, {0, 0, 640, 480}},
        {PixelAspect::MONITOR_4_3, {1000, 960}, {0, 105, 1000, 750}}, // bars above and below
        {PixelAspect::MONITOR_4_3, {1280, 700}, {173, 0, 933, 700}},  // bars at the sides
        {PixelAspect::MONITOR_4_3, {1279, 959}, {0, 0, 1278, 959}},
        {PixelAspect::SQUARE, {640, 200}, {0, 0, 640, 200}},
        {PixelAspect::SQUARE, {2000, 500}, {200, 0, 1600, 500}},
        {PixelAspect::SQUARE, {0, 200}, {}},
    };
    for (const Placement& c : CASES) {
        const WindowArea placed = picture_placement(c.aspect, c.window);
        EXPECT_EQ(placed.x_px, c.expected.x_px) << c.window.width_px << "x" << c.window.height_px;
        EXPECT_EQ(placed.y_px, c.expected.y_px) << c.window.width_px << "x" << c.window.height_px;
        EXPECT_EQ(placed.width_px, c.expected.width_px) << c.window.width_px << "x" << c.window.height_px;
        EXPECT_EQ(placed.height_px, c.expected.height_px) << c.window.width_px << "x" << c.window.height_px;
    }
}

// A window's pixels, filled with UNDRAWN to show what was never drawn.
struct Canvas {
    explicit Canvas(SizePx size)
        : width(size.width_px), height(size.height_px),
          pixels(static_cast<std::size_t>(size.width_px * size.height_px), UNDRAWN)
    {
    }
    // The view points into pixels, so the canvas must outlive its use. Rows are packed without
    // padding, as at() also assumes.
    WindowPixels target() { return {pixels.data(), width, width, height}; }
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    int width, height;
    std::vector<std::uint32_t> pixels;
};

// A picture with something at every edge: a checkerboard of 3 x 2 blocks.
ScreenImage pattern()
{
    ScreenImage image;
    // Column 639 is a block of its own, since 639 / 3 is 213 and 638 / 3 is 212, so a right edge
    // taken one column off differs in every row.
    for (int y = 0; y < SCREEN_HEIGHT_PX; ++y)
        for (int x = 0; x < SCREEN_WIDTH_PX; ++x)
            image.pixels[static_cast<std::size_t>(y * SCREEN_WIDTH_PX + x)] =
                ((x / 3 + y / 2) % 2) != 0 ? SCREEN_LIT_ARGB : SCREEN_DARK_ARGB;
    return image;
}

TEST(ScaledPicture, WholeMultiplesRepeatEachPixelAndTheBarsAreDark)
{
    const ScreenImage image = pattern();
    for (const int scale : {1, 2, 3}) {
        // The height fits exactly and so sets the scale; the 10 spare columns become two bars of
        // 5.
        const SizePx size{SCREEN_WIDTH_PX * scale + 10, SCREEN_HEIGHT_PX * scale};
        ScaledPicture scaled;
        scaled.lay_out(PixelAspect::SQUARE, size, LIT, DARK);
        Canvas canvas(size);
        scaled.draw(image, scaled.whole(), canvas.target());
        int wrong = 0;
        for (int y = 0; y < size.height_px; ++y)
            for (int x = 0; x < size.width_px; ++x) {
                const int px = x - 5;
                const bool in_picture = px >= 0 && px < SCREEN_WIDTH_PX * scale;
                // At scale 2, window pixel (11, 3) has px 6 and comes from picture pixel (3, 1),
                // which is lit because 3 / 3 + 1 / 2 is 1. The bar test comes first because px in
                // a bar could index outside its picture row.
                const std::uint32_t expected =
                    in_picture && image.pixels[static_cast<std::size_t>((y / scale) * SCREEN_WIDTH_PX + px / scale)] ==
                                      SCREEN_LIT_ARGB
                        ? LIT
                        : DARK;
                // Counting the misses gives one failure a scale instead of one a pixel.
                wrong += canvas.at(x, y) != expected;
            }
        EXPECT_EQ(wrong, 0) << "scale " << scale;
    }
}

struct Change {
    const char* name;
    ImageArea area;
};

TEST(ScaledPicture, DrawingTheChangedAreaAloneGivesTheWholeRedraw)
{
    // Sizes such as 701 x 333 scale by a fraction and 160 x 120 shrinks the picture, so the edges
    // of a change need not fall on window pixel edges.
    const SizePx SIZES[] = {{1280, 960}, {640, 480},  {1000, 960}, {1280, 700}, {701, 333},
                            {160, 120},  {2000, 500}, {641, 481},  {1279, 959}};
    const Change CHANGES[] = {
        {"first cell", {0, 0, 8, 8}},         {"last cell", {632, 192, 8, 8}},  {"top right cell", {632, 0, 8, 8}},
        {"bottom left cell", {0, 192, 8, 8}}, {"middle cell", {320, 96, 8, 8}}, {"one pixel", {639, 199, 1, 1}},
    };
    for (const PixelAspect aspect : {PixelAspect::MONITOR_4_3, PixelAspect::SQUARE})
        for (const SizePx& size : SIZES)
            for (const Change& change : CHANGES) {
                ScaledPicture scaled;
                scaled.lay_out(aspect, size, LIT, DARK);
                ScreenImage image = pattern();
                Canvas shown(size);
                // The canvas must hold the old picture first: a pixel that the partial draw
                // wrongly leaves out then stays stale and differs from the whole redraw.
                scaled.draw(image, scaled.whole(), shown.target());
                for (int y = change.area.y_px; y < change.area.y_px + change.area.height_px; ++y)
                    for (int x = change.area.x_px; x < change.area.x_px + change.area.width_px; ++x) {
                        std::uint32_t& pixel = image.pixels[static_cast<std::size_t>(y * SCREEN_WIDTH_PX + x)];
                        // Inverting makes each pixel of the area differ from what was drawn
                        // before.
                        pixel = pixel == SCREEN_LIT_ARGB ? SCREEN_DARK_ARGB : SCREEN_LIT_ARGB;
                    }
                const WindowArea area = scaled.window_area(change.area);
                // The canvas has exactly the window's pixels, so an area reaching past them would
                // ask for pixels that do not exist.
                EXPECT_GE(area.x_px, 0);
                EXPECT_GE(area.y_px, 0);
                EXPECT_LE(area.x_px + area.width_px, size.width_px);
                EXPECT_LE(area.y_px + area.height_px, size.height_px);
                scaled.draw(image, area, shown.target());
                Canvas whole(size);
                scaled.draw(image, scaled.whole(), whole.target());
                EXPECT_EQ(shown.pixels, whole.pixels)
                    << change.name << " at " << size.width_px << "x" << size.height_px;
            }
}

TEST(ScaledPicture, AnEmptyAreaDrawsNothing)
{
    ScaledPicture scaled;
    scaled.lay_out(PixelAspect::MONITOR_4_3, {1280, 960}, LIT, DARK);
    const WindowArea area = scaled.window_area({});
    EXPECT_EQ(area.width_px, 0);
    Canvas canvas({1280, 960});
    scaled.draw(pattern(), area, canvas.target());
    // At this size the picture fills the window without bars, so (0, 0) is a picture pixel that a
    // whole draw would have replaced.
    EXPECT_EQ(canvas.at(0, 0), UNDRAWN);
}

} // namespace
} // namespace tarvell

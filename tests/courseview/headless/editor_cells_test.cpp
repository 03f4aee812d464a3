// Every cell of a hole as courseview draws it, against the editor's own
// screen of the same hole in both views (the built vendrall on the
// headless host), for each pixel shape and scale: courseview's grid, with
// its label line above, must be the editor's grid pixel for pixel once
// each picture pixel is taken back to the source pixel it shows.

#include "editor/editor.hpp"
#include "editor/editor_screen.hpp"
#include "editor/tests/editor_session.hpp"
#include "platform/machine/monitor_shape.hpp"
#include "platform/testing/png_pixels_reader.hpp"
#include "platform/testing/process_runner.hpp"
#include "platform/testing/screen_png_reader.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace tarvell {
namespace {

using testing::ProcessRequest;
using testing::ProcessResult;
using testing::ScratchDirectory;

// Where courseview puts the first panel's grids, in source pixels: a
// margin of 8, a label line of 12, the second grid 496 to the right.
constexpr int MARGIN_PX = 8;
constexpr int LABEL_PX = 12;
constexpr int PLANE_STEP_PX = 496;

ProcessResult run(const std::string& program, const std::vector<std::string>& arguments,
                  const std::vector<std::pair<std::string, std::string>>& environment = {},
                  const std::string& input = "")
{
    ProcessRequest request;
    request.program = testing::built_program(program);
    request.arguments = arguments;
    request.environment = environment;
    request.input = input;
    return testing::run_process(request);
}

// The editor's screens of hole 1 of course: the terrain view, then the
// slope view.
std::vector<FrameBuffer> editor_screens(const std::string& course)
{
    const ProcessResult shown = run("bin/vendrall", {course},
                                    {{"TARVELL_DISPLAY", "headless"},
                                     {"TARVELL_KEYS", "{shot:terrain.png}{Space}{shot:slope.png}{Esc}y"},
                                     {"TARVELL_KEYS_FILE", ""},
                                     {"TARVELL_SCREENSHOT", ""}});
    EXPECT_EQ(shown.exit_status, 0) << shown.errors;
    std::vector<FrameBuffer> screens(2);
    std::string error;
    EXPECT_TRUE(read_screen_png("terrain.png", screens[0], error)) << error;
    EXPECT_TRUE(read_screen_png("slope.png", screens[1], error)) << error;
    return screens;
}

struct ShapeCase {
    const char* test_name;
    std::vector<std::string> options;
    bool crt;
    int scale;
    bool both;       // both planes side by side
    bool slope_only; // --view slope
};

void PrintTo(const ShapeCase& c, std::ostream* os)
{
    *os << c.test_name;
}

class EditorCells : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(EditorCells, AreTheEditorsPixelForPixel)
{
    const ShapeCase& c = GetParam();
    ScratchDirectory scratch;
    ScratchDirectory::write_file(PICTURE_FILE_NAME, editor_testing::picture_file_bytes());
    const ProcessResult made = run("bin/coursegen", {}, {}, "1c.dat\n");
    ASSERT_TRUE(ScratchDirectory::exists("c.dat")) << made.output << made.errors;
    const std::vector<FrameBuffer> screens = editor_screens("c.dat");

    std::vector<std::string> arguments{"c.dat", "-o", "c.png"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ProcessResult drawn = run("bin/courseview", arguments);
    ASSERT_EQ(drawn.exit_status, 0) << drawn.errors;
    testing::PngPixels picture;
    std::string error;
    ASSERT_TRUE(testing::read_png_pixels("c.png", picture, error)) << error;

    // Each picture pixel of the first panel's grids, back to its source
    // pixel, and that to the editor's screen. The editor marks its cursor
    // cell (0, 0) by inverting it while it waits for a key.
    const int planes = c.both ? 2 : 1;
    const int top_px = MARGIN_PX + LABEL_PX;
    int compared = 0;
    int differing = 0;
    for (int y = 0; y < picture.height_px; ++y) {
        const int unscaled = y / c.scale;
        const int source_y = (c.crt ? monitor_source_line(unscaled) : unscaled) - top_px;
        if (source_y < 0 || source_y > GRID_FRAME_BOTTOM_PX)
            continue;
        for (int p = 0; p < planes; ++p) {
            const FrameBuffer& screen = screens[static_cast<std::size_t>(c.slope_only || p == 1 ? 1 : 0)];
            const int left_px = MARGIN_PX + p * PLANE_STEP_PX;
            for (int x = left_px * c.scale; x < (left_px + GRID_FRAME_RIGHT_PX + 1) * c.scale; ++x) {
                const int source_x = x / c.scale - left_px;
                const bool cursor_cell =
                    source_x >= 1 && source_x <= CELL_SIZE_PX && source_y >= 1 && source_y <= CELL_SIZE_PX;
                const bool expected = video_pixel(screen, source_x, source_y) != cursor_cell;
                ++compared;
                if (picture.at(x, y) != expected && ++differing <= 5)
                    ADD_FAILURE() << "plane " << p << " pixel (" << source_x << ", " << source_y << ") at (" << x
                                  << ", " << y << ")";
            }
        }
    }
    EXPECT_EQ(differing, 0);
    // Lines before source line n are the first monitor_shaped_lines(n).
    const int grid_lines = c.crt
                               ? monitor_shaped_lines(top_px + GRID_FRAME_BOTTOM_PX + 1) - monitor_shaped_lines(top_px)
                               : GRID_FRAME_BOTTOM_PX + 1;
    EXPECT_EQ(compared, planes * (GRID_FRAME_RIGHT_PX + 1) * c.scale * grid_lines * c.scale) << "the whole grid";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Shapes, EditorCells,
    ::testing::Values(
        ShapeCase{"TerrainCrt", {}, true, 1, false, false},
        ShapeCase{"SlopeSquare", {"--view", "slope", "--aspect", "square"}, false, 1, false, true},
        ShapeCase{"BothSquare", {"--view", "both", "--aspect", "square"}, false, 1, true, false},
        ShapeCase{"BothCrtScaled", {"--view", "both", "--scale", "3"}, true, 3, true, false},
        ShapeCase{"OneHoleBothSquareScaled", {"--hole", "1", "--view", "both", "--aspect", "square", "--scale", "2"},
                  false, 2, true, false}),
    [](const ::testing::TestParamInfo<ShapeCase>& test) { return std::string(test.param.test_name); });
// clang-format on

} // namespace
} // namespace tarvell

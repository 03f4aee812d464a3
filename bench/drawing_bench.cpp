// How long the editor's and the utility's screen work takes: a clear, one
// line of list text (also with the text layer noting it), one grid cell, a whole 30 x 10 grid of cells, the
// grid's frame and the cursor's inverted cell. The grid is held against a
// memcpy of the 9,600 bytes it covers (160 lines of 60 bytes), the least
// any drawing of that area could cost.

#include "platform/text_layer.hpp"
#include "screenlib/frame_buffer.hpp"
#include "screenlib/panel_font.hpp"
#include "screenlib/picture.hpp"
#include "screenlib/picture_grid.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace tarvell {
namespace {

// A 16 x 16 picture of 16 rows, two data words each.
std::array<std::uint16_t, 49> cell_picture()
{
    std::array<std::uint16_t, 49> words{};
    for (int r = 0; r < 16; ++r) {
        words[static_cast<std::size_t>(3 * r)] = 16;
        words[static_cast<std::size_t>(3 * r + 1)] = static_cast<std::uint16_t>(r % 2 == 0 ? 0xA5 : 0x3C);
        words[static_cast<std::size_t>(3 * r + 2)] = static_cast<std::uint16_t>(r % 3 == 0 ? 0x81 : 0x66);
    }
    return words;
}

void clear_screen_bench(benchmark::State& state)
{
    FrameBuffer screen;
    for (auto _ : state) {
        clear_screen(screen);
        benchmark::DoNotOptimize(screen.bytes.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(clear_screen_bench);

void draw_text_line_bench(benchmark::State& state)
{
    FrameBuffer screen;
    const char* line = "COURSE12.DAT        18 holes"; // 28 characters
    for (auto _ : state) {
        draw_text(screen, line, 33, 47);
        benchmark::DoNotOptimize(screen.bytes.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(draw_text_line_bench);

// The same line drawn into video memory that keeps its words (the
// machine's, with its text layer), over one of the 20 list lines of a
// utility's screen: the line's own drawing, plus the layer's note of it.
void draw_text_line_noted_bench(benchmark::State& state)
{
    TextLayer layer;
    FrameBuffer screen{{}, TextLayerHook(&layer)};
    for (int line = 0; line < 20; ++line)
        draw_text(screen, "COURSE12.DAT        18 holes", static_cast<std::int16_t>(line < 10 ? 35 : 365),
                  static_cast<std::int16_t>(40 + 12 * (line % 10)));
    const char* line = "COURSE12.DAT        18 holes"; // 28 characters
    for (auto _ : state) {
        draw_text(screen, line, 35, 88);
        benchmark::DoNotOptimize(screen.bytes.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(draw_text_line_noted_bench);

void put_picture_cell_bench(benchmark::State& state)
{
    FrameBuffer screen;
    const auto picture = cell_picture();
    for (auto _ : state) {
        put_picture(screen, picture, 17, 33);
        benchmark::DoNotOptimize(screen.bytes.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(put_picture_cell_bench);

// The editor's grid redraw: 30 x 10 cells of the picture at x = 16 * cx + 1,
// y = 16 * cy + 1, with put_picture_grid as the editor calls it.
void put_picture_grid_bench(benchmark::State& state)
{
    FrameBuffer screen;
    std::uint16_t pictures[1][PICTURE_WORDS] = {};
    const auto picture = cell_picture();
    std::copy(picture.begin(), picture.end(), pictures[0]);
    const std::array<std::int16_t, 300> codes{};
    for (auto _ : state) {
        put_picture_grid(screen, pictures, codes, 30, 10, 1, 1, 16);
        benchmark::DoNotOptimize(screen.bytes.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(put_picture_grid_bench);

// The same grid with the table prepared beforehand, as the editor keeps it,
// drawn a line at a time.
void put_picture_grid_prepared_bench(benchmark::State& state)
{
    FrameBuffer screen;
    std::uint16_t pictures[1][PICTURE_WORDS] = {};
    const auto picture = cell_picture();
    std::copy(picture.begin(), picture.end(), pictures[0]);
    static GridPictures prepared;
    prepare_grid_pictures(pictures, prepared);
    const std::array<std::int16_t, 300> codes{};
    for (auto _ : state) {
        put_picture_grid(screen, pictures, prepared, codes, 30, 10, 1, 1, 16);
        benchmark::DoNotOptimize(screen.bytes.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(put_picture_grid_prepared_bench);

// The same grid as 300 separate put_picture calls, as the editor drew it
// before put_picture_grid.
void put_picture_grid_cells_bench(benchmark::State& state)
{
    FrameBuffer screen;
    const auto picture = cell_picture();
    for (auto _ : state) {
        for (int x = 0; x < 30; ++x)
            for (int y = 0; y < 10; ++y)
                put_picture(screen, picture, static_cast<std::int16_t>(16 * x + 1),
                            static_cast<std::int16_t>(16 * y + 1));
        benchmark::DoNotOptimize(screen.bytes.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(put_picture_grid_cells_bench);

// The same 9,600 bytes the grid covers, copied in one piece.
void grid_bytes_memcpy_bench(benchmark::State& state)
{
    constexpr std::size_t GRID_BYTES = 9600;
    std::array<std::uint8_t, GRID_BYTES> source{};
    std::array<std::uint8_t, GRID_BYTES> target{};
    for (std::size_t i = 0; i < GRID_BYTES; ++i)
        source[i] = static_cast<std::uint8_t>(i * 37u);
    for (auto _ : state) {
        benchmark::DoNotOptimize(source.data());
        std::memcpy(target.data(), source.data(), GRID_BYTES);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(grid_bytes_memcpy_bench);

// The editor's grid frame: the outline of a 482 x 162 box.
void draw_box_frame_bench(benchmark::State& state)
{
    FrameBuffer screen;
    for (auto _ : state) {
        draw_box(screen, 0, 0, 481, 161, PIXEL_SET);
        benchmark::DoNotOptimize(screen.bytes.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(draw_box_frame_bench);

// The editor's cursor: one 16 x 16 cell inverted.
void fill_box_cursor_bench(benchmark::State& state)
{
    FrameBuffer screen;
    for (auto _ : state) {
        fill_box(screen, 17, 33, 32, 48, PIXEL_TOGGLE);
        benchmark::DoNotOptimize(screen.bytes.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(fill_box_cursor_bench);

// A large fill: most of the screen cleared as a panel is.
void fill_box_panel_bench(benchmark::State& state)
{
    FrameBuffer screen;
    for (auto _ : state) {
        fill_box(screen, 3, 2, 630, 197, PIXEL_CLEAR);
        benchmark::DoNotOptimize(screen.bytes.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(fill_box_panel_bench);

} // namespace
} // namespace tarvell

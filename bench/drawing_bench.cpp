// How long the editor's and the utility's screen work takes: a clear, one
// line of list text, one grid cell, and a whole 30 x 10 grid of cells.

#include "screenlib/frame_buffer.hpp"
#include "screenlib/panel_font.hpp"
#include "screenlib/picture.hpp"

#include <benchmark/benchmark.h>

#include <array>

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

void put_picture_grid_bench(benchmark::State& state)
{
    FrameBuffer screen;
    const auto picture = cell_picture();
    for (auto _ : state) {
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 30; ++x)
                put_picture(screen, picture, static_cast<std::int16_t>(16 * x + 1),
                            static_cast<std::int16_t>(16 * y + 1));
        benchmark::DoNotOptimize(screen.bytes.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(put_picture_grid_bench);

} // namespace
} // namespace tarvell

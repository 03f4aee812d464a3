// What the drawing figures are held against: memcpy of as many bytes as a
// drawing operation writes into video memory, from one screen-sized buffer
// into another. The byte counts are those of drawing_bench's operations:
//   16,000  the whole picture (a clear, a full redraw): 640 x 200 pixels;
//    9,600  a 30 x 10 grid of 16 x 16 cells, 32 bytes a cell;
//      252  a 28-character line of the panel font, 9 rows of one byte each;
//       32  one 16 x 16 cell.

#include "screenlib/frame_buffer.hpp"

#include <benchmark/benchmark.h>

#include <cstring>

namespace tarvell {
namespace {

void memcpy_bench(benchmark::State& state)
{
    FrameBuffer from;
    FrameBuffer to;
    for (std::size_t i = 0; i < from.bytes.size(); ++i)
        from.bytes[i] = static_cast<std::uint8_t>(i * 7);
    const auto count = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(from.bytes.data());
        std::memcpy(to.bytes.data(), from.bytes.data(), count);
        benchmark::DoNotOptimize(to.bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(memcpy_bench)->Arg(32)->Arg(252)->Arg(9600)->Arg(16000);

} // namespace
} // namespace tarvell

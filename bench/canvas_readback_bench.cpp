// Read-back of a 4096 x 4096 canvas: in one read, and in the cancellable
// chunks the draft saver uses. Needs a display (xvfb-run on machines
// without one).
#include "GLTexture.h"
#include "OrvCanvas.h"

#include "bench_paint_context.h"
#include "gl_bench_main.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <vector>

namespace {
constexpr int kSide = 4096;

// The benchmark thread stands in for the render thread.
using orv::bench::BenchPaintContext;

// Made once the context is current, released before it goes.
std::unique_ptr<BenchPaintContext> g_context;
std::unique_ptr<OrvCanvas> g_canvases[4];

OrvCanvas& filledCanvas(int format)
{
    std::unique_ptr<OrvCanvas>& canvas = g_canvases[format];
    if (!canvas) {
        canvas = std::make_unique<OrvCanvas>(g_context.get());
        canvas->resize(kSide, kSide, format);
        canvas->fillColor(0xFF336699u);
    }
    return *canvas;
}
} // namespace

static void BM_CanvasReadWhole(benchmark::State& state)
{
    OrvCanvas& canvas = filledCanvas(int(state.range(0)));
    std::vector<uint8_t> buffer(size_t(canvas.getDataSize(nullptr)));
    for (auto _ : state) {
        canvas.getRectData(buffer.data(), int64_t(buffer.size()), nullptr);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buffer.size()));
}
BENCHMARK(BM_CanvasReadWhole)->Arg(RGBA8)->Arg(R8)->Unit(benchmark::kMillisecond);

static void BM_CanvasReadChunked(benchmark::State& state)
{
    OrvCanvas& canvas = filledCanvas(int(state.range(0)));
    const std::atomic<int> cancel{0};
    int64_t bytes = 0;
    for (auto _ : state) {
        const QByteArray pixels = canvas.readPixelsChunked(0, 0, kSide, kSide, &cancel);
        bytes += pixels.size();
        benchmark::DoNotOptimize(pixels.constData());
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_CanvasReadChunked)->Arg(RGBA8)->Arg(R8)->Unit(benchmark::kMillisecond);

// The chunked read into one buffer kept across saves, as the layer saver does.
static void BM_CanvasReadChunkedReused(benchmark::State& state)
{
    OrvCanvas& canvas = filledCanvas(int(state.range(0)));
    std::vector<uint8_t> buffer(size_t(canvas.getDataSize(nullptr)));
    for (auto _ : state) {
        canvas.readPixelsChunkedInto(buffer.data(), int64_t(buffer.size()), 0, 0, kSide, kSide, {});
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buffer.size()));
}
BENCHMARK(BM_CanvasReadChunkedReused)->Arg(RGBA8)->Arg(R8)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return orv::bench::runWithGLContext(
        argc, argv, [] { g_context = std::make_unique<BenchPaintContext>(); },
        [] {
            for (auto& canvas : g_canvases)
                canvas.reset();
            g_context.reset();
        });
}

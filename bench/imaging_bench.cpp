// The paint bucket's flood fill over a 4096 x 4096 buffer (an open area and
// a maze of one-pixel corridors), and the least-squares solves of the shape
// recogniser at the sizes its strokes give (up to 1000 points).

#include "FloodFill.h"
#include "LeastSquares.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kSide = 4096;
constexpr uint32_t kOpen = 0xFFF0F0F0u;
constexpr uint32_t kWall = 0xFF101010u;

std::vector<uint32_t> openArea()
{
    return std::vector<uint32_t>(size_t(kSide) * kSide, kOpen);
}

// Vertical corridors one pixel wide, joined alternately at the bottom and
// the top: every row of every corridor is a run of its own.
std::vector<uint32_t> maze()
{
    std::vector<uint32_t> px(size_t(kSide) * kSide, kWall);
    for (int x = 0; x < kSide; x += 2) {
        for (int y = 0; y < kSide; ++y)
            px[size_t(y) * kSide + x] = kOpen;
        const int join = (x / 2) % 2 == 0 ? kSide - 1 : 0;
        if (x + 1 < kSide)
            px[size_t(join) * kSide + x + 1] = kOpen;
    }
    return px;
}

void runFill(benchmark::State& state, const std::vector<uint32_t>& source)
{
    std::vector<uint32_t> output(source.size(), 0u);
    std::vector<uint8_t> visited(source.size(), 0);
    for (auto _ : state) {
        state.PauseTiming();
        std::memset(visited.data(), 0, visited.size());
        state.ResumeTiming();
        FloodFill fill(source[0], 0xFF2050E0u, kSide, kSide, 0, 0, kSide, kSide, 11, 0, false);
        fill.tolerance = 10;
        const OrvRect rect = fill.fill(source.data(), output.data(), visited.data(), int64_t(source.size()), 0, 0,
                                       false);
        benchmark::DoNotOptimize(rect);
    }
    // Megapixels of the whole buffer per second.
    state.counters["MPix/s"] = benchmark::Counter(double(kSide) * kSide / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FloodFillOpenArea(benchmark::State& state)
{
    static const std::vector<uint32_t> source = openArea();
    runFill(state, source);
}
BENCHMARK(BM_FloodFillOpenArea)->Unit(benchmark::kMillisecond);

void BM_FloodFillMaze(benchmark::State& state)
{
    static const std::vector<uint32_t> source = maze();
    runFill(state, source);
}
BENCHMARK(BM_FloodFillMaze)->Unit(benchmark::kMillisecond);

// Points of a jittered ellipse, as a stroke would give them.
void strokeCloud(int n, std::vector<float>& xs, std::vector<float>& ys)
{
    std::mt19937 rng(3u);
    std::uniform_real_distribution<float> jitter(-1.5f, 1.5f);
    xs.clear();
    ys.clear();
    for (int i = 0; i < n; ++i) {
        const double t = 2.0 * 3.141592653589793 * i / n;
        xs.push_back(float(500.0 + 240.0 * std::cos(t)) + jitter(rng));
        ys.push_back(float(400.0 + 110.0 * std::sin(t)) + jitter(rng));
    }
}

// The conic system of the ellipse fit: n x 5.
void BM_SolveConic(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<float> xs, ys;
    strokeCloud(n, xs, ys);
    std::vector<float> system;
    for (int i = 0; i < n; ++i) {
        const float dx = xs[size_t(i)] - 500.0f;
        const float dy = ys[size_t(i)] - 400.0f;
        system.insert(system.end(), {-dx * dx, -dy * dy, -dx * dy, dx, dy});
    }
    const std::vector<float> b(size_t(n), 10000.0f);
    std::vector<float> x(5);
    for (auto _ : state) {
        std::vector<float> a = system;
        benchmark::DoNotOptimize(solveLeastSquares(a, n, 5, b, x, 1e-6f));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SolveConic)->Arg(8)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The shape system of the ellipse fit: n x 3.
void BM_SolveShape(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<float> xs, ys;
    strokeCloud(n, xs, ys);
    std::vector<float> system;
    for (int i = 0; i < n; ++i) {
        const float u = xs[size_t(i)] - 500.0f;
        const float v = ys[size_t(i)] - 400.0f;
        system.insert(system.end(), {u * u, v * v, u * v});
    }
    const std::vector<float> b(size_t(n), 1.0f);
    std::vector<float> x(3);
    for (auto _ : state) {
        std::vector<float> a = system;
        benchmark::DoNotOptimize(solveLeastSquares(a, n, 3, b, x, 1e-6f));
    }
}
BENCHMARK(BM_SolveShape)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The centre system: 2 x 2.
void BM_SolveCentre(benchmark::State& state)
{
    std::vector<float> x(2);
    for (auto _ : state) {
        std::vector<float> a = {2.0e-4f, 1.0e-5f, 1.0e-5f, 8.0e-4f};
        benchmark::DoNotOptimize(solveLeastSquares(a, 2, 2, {0.3f, -0.1f}, x, 1e-6f));
    }
}
BENCHMARK(BM_SolveCentre)->Unit(benchmark::kMicrosecond);

// The whole fit: three solves.
void BM_FitEllipse(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<float> xs, ys;
    strokeCloud(n, xs, ys);
    std::vector<float> out(5);
    for (auto _ : state) {
        fitEllipse(xs, ys, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_FitEllipse)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

// Stroke path computation: a 2,000-point smoothed stroke fed into the path
// set with its two copies, then tapered. The argument is the brush size in
// pixels; the path resamples at a tenth of it (at least one pixel).

#include "StrokePathSet.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kInputPoints = 2000;

void feedStroke(StrokePathSet& paths)
{
    const auto at = [](int i) {
        const float t = float(i);
        return OrvPoint(20.0f + 1.5f * t, 500.0f + 200.0f * std::sin(t * 0.01f), 50.0f + 50.0f * std::sin(t * 0.05f),
                        std::fmod(t, 360.0f), 30.0f);
    };
    const OrvPoint first = at(0);
    paths.setStartPointEx(first.x, first.y, first.pressure, first.rotAngle, first.tiltAngle, -1.0f);
    OrvPoint previous = first;
    for (int i = 1; i < kInputPoints; ++i) {
        const OrvPoint p = at(i);
        PathCurvePoint c;
        c.controlX = previous.x;
        c.controlY = previous.y;
        c.endX = (previous.x + p.x) / 2.0f;
        c.endY = (previous.y + p.y) / 2.0f;
        c.pressure = p.pressure;
        c.rotation = p.rotAngle;
        c.mode = 38;
        c.tilt = p.tiltAngle;
        paths.addCurvePoint(c);
        previous = p;
    }
    paths.addPoint(previous.x, previous.y, previous.rotAngle, 38, previous.pressure, previous.tiltAngle, -1.0f);
}

void BM_StrokePath(benchmark::State& state)
{
    const double size = double(state.range(0));
    StrokePathSet paths;
    paths.setMirror(true);
    int produced = 0;
    for (auto _ : state) {
        paths.reset();
        paths.setStep(std::max(1.0, size * 0.1));
        paths.setRandomSeed({1, 2, 3, true, 38});
        feedStroke(paths);
        paths.applyTaper({10, 10, true, false, false});
        produced = paths.primary().pointCount();
        benchmark::DoNotOptimize(produced);
    }
    state.counters["points"] = produced;
}

} // namespace

BENCHMARK(BM_StrokePath)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

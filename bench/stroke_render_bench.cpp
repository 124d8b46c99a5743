// One stroke end to end: 2,000 input points of a wavy stroke across a
// 4096 x 4096 RGBA8 canvas with a round brush 16, 64 and 256 px across:
// building the path, laying out the dabs, stamping them with the program
// the renderer picks on this driver, and finishing the GL work. Reports
// input points per second. Needs a display (xvfb-run on machines without
// one).
#include "BrushModel.pb.h"
#include "GLCapabilities.h"
#include "GLTexture.h"
#include "OrvCanvas.h"
#include "OrvPath.h"

#include "bench_paint_context.h"
#include "gl_bench_main.h"

#include <benchmark/benchmark.h>

#include <QOpenGLContext>
#include <cmath>
#include <memory>

namespace {
constexpr int kSide = 4096;
constexpr int kPoints = 2000;

using orv::bench::BenchPaintContext;

std::unique_ptr<BenchPaintContext> g_context;
std::unique_ptr<OrvCanvas> g_canvas;

// The round brush a new user starts with: soft edge, full opacity and
// flow, size following pressure.
Brush defaultBrush(float width)
{
    Brush b;
    b.set_ver(40);
    b.set_enginever(1);
    b.set_width(width);
    b.set_maxwidth(1000);
    b.set_minwidth(1);
    b.set_smallwidthpercent(0.3f);
    b.set_supportpressure(true);
    b.set_alpha(1);
    b.set_smallalpha(1);
    b.set_brushflow(1);
    b.set_smallbrushflowpercent(1);
    b.set_hardness(0.8f);
    b.set_roundness(1);
    b.set_roundnessmin(1);
    b.set_spacing(0.1f);
    b.set_texscale(1);
    b.set_color(int32_t(0xFF2060C0u));
    return b;
}

void BM_StrokeEndToEnd(benchmark::State& state)
{
    const float width = float(state.range(0));
    const Brush brush = defaultBrush(width);
    auto* gl = QOpenGLContext::currentContext()->extraFunctions();
    const float margin = width;
    const float span = kSide - 2 * margin;
    for (auto _ : state) {
        state.PauseTiming();
        g_canvas->clear();
        gl->glFinish();
        state.ResumeTiming();
        OrvPath path;
        path.seed(11, false, 38);
        path.setStartPoint(margin, margin, 60, 0, 1, 0, -1.0f);
        for (int i = 1; i < kPoints; ++i) {
            const float t = float(i) / kPoints;
            const float x = margin + span * (0.5f + 0.5f * std::sin(t * 12));
            path.addPoint(x, margin + span * t, 0, 0, 40 + 60 * t, 0, -1.0f);
        }
        StrokeArgs args;
        args.path = &path;
        args.brush = &brush;
        const OrvRect rect = g_canvas->drawStroke(args, {});
        benchmark::DoNotOptimize(rect);
        gl->glFinish();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPoints);
}
BENCHMARK(BM_StrokeEndToEnd)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    return orv::bench::runWithGLContext(
        argc, argv,
        [] {
            probeGLCapabilities(QOpenGLContext::currentContext()->extraFunctions());
            g_context = std::make_unique<BenchPaintContext>();
            g_canvas = std::make_unique<OrvCanvas>(g_context.get());
            g_canvas->resize(kSide, kSide, RGBA8);
        },
        [] {
            g_canvas.reset();
            g_context.reset();
        });
}

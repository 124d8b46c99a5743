// One stroke end to end: 2,000 input points of a wavy stroke across a
// 4096 x 4096 RGBA8 canvas with a round brush 16, 64 and 256 px across:
// building the path, laying out the dabs, stamping them with the program
// the renderer picks on this driver, and finishing the GL work. Reports
// input points per second for the stroke drawn in one call, and the time of
// each frame for the same stroke drawn as a pen sends it: a few points a
// frame, each frame's dabs finished before the next; beside the 64 px
// stroke, GIMP's paintbrush on the same path. Needs a display (xvfb-run on
// machines without one).
#include "BrushModel.pb.h"
#include "GLCapabilities.h"
#include "GLTexture.h"
#include "OrvCanvas.h"
#include "OrvPath.h"

#include "bench_paint_context.h"
#include "gl_bench_main.h"
#include "gimp_console.h"

#include <benchmark/benchmark.h>

#include <QOpenGLContext>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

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

// A 240 Hz pen sends four points in a 60 Hz frame.
constexpr int kPointsPerFrame = 4;

// The wavy path of every run; point 0 is the press.
struct StrokePath {
    explicit StrokePath(float width)
        : margin(width)
        , span(kSide - 2 * width)
    {
        path.seed(11, false, 38);
        path.setStartPoint(margin, margin, 60, 0, 1, 0, -1.0f);
    }
    void add(int i)
    {
        const float t = float(i) / kPoints;
        const float x = margin + span * (0.5f + 0.5f * std::sin(t * 12));
        path.addPoint(x, margin + span * t, 0, 0, 40 + 60 * t, 0, -1.0f);
    }
    float margin;
    float span;
    OrvPath path;
};

void startRun()
{
    g_canvas->clear();
    QOpenGLContext::currentContext()->extraFunctions()->glFinish();
}

std::map<int, double> g_wholeMs; // the stroke in one call, by width

void BM_StrokeEndToEnd(benchmark::State& state)
{
    const float width = float(state.range(0));
    const Brush brush = defaultBrush(width);
    auto* gl = QOpenGLContext::currentContext()->extraFunctions();
    double best = 0;
    for (auto _ : state) {
        state.PauseTiming();
        startRun();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        StrokePath stroke(width);
        for (int i = 1; i < kPoints; ++i)
            stroke.add(i);
        StrokeArgs args;
        args.path = &stroke.path;
        args.brush = &brush;
        const OrvRect rect = g_canvas->drawStroke(args, {});
        benchmark::DoNotOptimize(rect);
        gl->glFinish();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        best = best == 0 ? ms : std::min(best, ms);
    }
    g_wholeMs[int(width)] = best;
    state.SetItemsProcessed(int64_t(state.iterations()) * kPoints);
}
BENCHMARK(BM_StrokeEndToEnd)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

void BM_StrokeOverFrames(benchmark::State& state)
{
    const int width = int(state.range(0));
    const Brush brush = defaultBrush(float(width));
    auto* gl = QOpenGLContext::currentContext()->extraFunctions();
    std::vector<double> frames;
    double strokeMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        startRun();
        state.ResumeTiming();
        StrokePath stroke{float(width)};
        StrokeArgs args;
        args.path = &stroke.path;
        args.brush = &brush;
        double sum = 0;
        for (int i = 1; i < kPoints;) {
            const auto t0 = std::chrono::steady_clock::now();
            for (const int end = std::min(kPoints, i + kPointsPerFrame); i < end; ++i)
                stroke.add(i);
            const OrvRect rect = g_canvas->drawStroke(args, {});
            benchmark::DoNotOptimize(rect);
            gl->glFinish();
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            frames.push_back(ms);
            sum += ms;
        }
        strokeMs = strokeMs == 0 ? sum : std::min(strokeMs, sum);
    }
    state.counters["frames"] = double(frames.size()) / double(std::max<int64_t>(1, state.iterations()));
    state.counters["frame_median_ms"] = percentile(frames, 0.5);
    state.counters["frame_p95_ms"] = percentile(frames, 0.95);
    state.counters["frame_max_ms"] = percentile(frames, 1.0);
    const auto whole = g_wholeMs.find(width);
    if (whole != g_wholeMs.end() && whole->second > 0)
        state.counters["x_one_call"] = strokeMs / whole->second;
    state.SetItemsProcessed(int64_t(state.iterations()) * kPoints);
}
BENCHMARK(BM_StrokeOverFrames)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();

// GIMP's paintbrush along the same 2,000 points on a layer of the same
// size, with a brush as wide; the stroke alone is timed, inside GIMP.
void BM_GimpPaintbrush(benchmark::State& state)
{
    const int width = int(state.range(0));
    orv::test::GimpFolder folder;
    if (orv::test::gimpConsoleProgram().isEmpty() || !folder.isValid()) {
        state.SkipWithError("no gimp-console");
        return;
    }
    const float margin = float(width);
    const float span = kSide - 2 * margin;
    QString points;
    for (int i = 0; i < kPoints; ++i) {
        const float t = float(i) / kPoints;
        const float x = i == 0 ? margin : margin + span * (0.5f + 0.5f * std::sin(t * 12));
        const float y = margin + span * t;
        points += QStringLiteral(" %1 %2").arg(double(x), 0, 'f', 2).arg(double(y), 0, 'f', 2);
    }
    const QString script =
        QStringLiteral("(let* ((img (car (gimp-image-new %1 %1 RGB)))"
                       " (l (car (gimp-layer-new img %1 %1 RGBA-IMAGE \"l\" 100 LAYER-MODE-NORMAL)))"
                       " (path (list->vector (list%2))))"
                       " (gimp-image-insert-layer img l 0 0)"
                       " (gimp-context-set-brush-size %3)"
                       " (let* ((t0 (gettimeofday)) (done (gimp-paintbrush-default l %4 path)) (t1 (gettimeofday)))"
                       " (gimp-message (string-append \"stroke-us \" (number->string (+ (* 1000000 (- (car t1) (car t0))) "
                       "(- (cadr t1) (cadr t0))))))))")
            .arg(kSide)
            .arg(points)
            .arg(width)
            .arg(kPoints * 2);
    const QRegularExpression stroked(QStringLiteral("stroke-us (\\d+)"));
    double best = 0;
    for (auto _ : state) {
        const orv::test::GimpRun run = orv::test::runGimpBatch(folder, {script}, 600000);
        const QRegularExpressionMatch m = stroked.match(run.output);
        if (!run.finished || run.exitCode != 0 || !m.hasMatch()) {
            state.SkipWithError("GIMP did not paint the stroke");
            return;
        }
        const double ms = m.captured(1).toDouble() / 1000;
        state.SetIterationTime(ms / 1000);
        best = best == 0 ? ms : std::min(best, ms);
    }
    state.counters["gimp_ms"] = best;
    const auto whole = g_wholeMs.find(width);
    if (whole != g_wholeMs.end() && best > 0)
        state.counters["ours_x_gimp"] = whole->second / best;
}
BENCHMARK(BM_GimpPaintbrush)->Arg(64)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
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

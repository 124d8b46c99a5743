// Composing a 4096 x 4096 tree of 20 layers with mixed blend modes and two
// clipping chains: the whole canvas, and a small dirty region as during a
// stroke. The region's ratio to the whole is taken from the two composed
// one after the other, pair by pair, so that both meet the same load of a
// shared machine. The peer of the whole composition: GIMP merging 20 layers
// of the same size, opacity and modes, timed inside GIMP. Needs a display
// (xvfb-run on machines without one).
#include "CommonHelpers.h"
#include "Layer.h"
#include "LayerItemRegistry.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PaintContextLinks.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "ViewTransform.h"
#include "gimp_console.h"

#include "bench_paint_context.h"
#include "gl_bench_main.h"

#include <benchmark/benchmark.h>

#include <QOpenGLContext>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include <sys/resource.h>

namespace {
constexpr int kSide = 4096;
constexpr int kLayers = 20;
// Our blend modes of the tree, and GIMP's of the same name.
const int kModes[] = {0, 1, 2, 0, 7, 0, 8, 3, 0, 24};
const char* const kGimpModes[] = {"LAYER-MODE-NORMAL",  "LAYER-MODE-MULTIPLY",    "LAYER-MODE-SCREEN",
                                  "LAYER-MODE-NORMAL",  "LAYER-MODE-OVERLAY",     "LAYER-MODE-NORMAL",
                                  "LAYER-MODE-HARDLIGHT", "LAYER-MODE-DARKEN-ONLY", "LAYER-MODE-NORMAL",
                                  "LAYER-MODE-DIFFERENCE"};

// The benchmark thread stands in for the render thread; no jobs are queued.
class BenchView : public PaintViewLink {
public:
    uint32_t renderThreadId() const override { return thread; }
    void queueEvent(const std::function<void()>&, const QString&, bool) override {}
    LayerOrGroupItem* activeItem() override { return nullptr; }
    void activateAncestor(LayerOrGroupItem*) override {}
    uint32_t thread = 0;
};

struct Scene {
    BenchView view;
    std::unique_ptr<PaintContext> context;
    std::unique_ptr<ViewTransform> transform;
    std::unique_ptr<LayerManager> manager;
    std::unique_ptr<PaintParams> params;
    std::unique_ptr<OrvCanvas> work1, work2;
    std::unique_ptr<Layer> target;

    Scene()
    {
        view.thread = currentThreadId();
        context = std::make_unique<PaintContext>();
        orv::bench::makeTexturesAsTheProgram(*context);
        context->view = &view;
        transform = std::make_unique<ViewTransform>(context.get());
        transform->init(kSide, kSide, kSide, kSide, 0, 0);
        context->viewTransform = transform.get();
        manager = std::make_unique<LayerManager>(context.get());
        manager->canvasState = [] { return LayerCanvasState{kSide, kSide, 0}; };
        context->layerManager = manager.get();
        params = std::make_unique<PaintParams>(context.get());
        context->params = params.get();
        params->canvasWidth = kSide;
        params->canvasHeight = kSide;
        work1 = canvas();
        work2 = canvas();
        params->workFramebuffer1 = work1.get();
        params->workFramebuffer2 = work2.get();
        target.reset(Layer::create(context.get(), false));
        target->resize(kSide, kSide, 0);
        params->mainLayer = target.get();
        params->assists.insert(0, new RenderAssist);
        buildTree();
    }

    ~Scene()
    {
        qDeleteAll(params->assists);
        params->assists.clear();
        params->mainLayer = nullptr;
        context->params = nullptr;
        params.reset();
        manager.reset();
        LayerItemRegistry::clearLayerItemRegistry(context.get());
        context->viewTransform = nullptr;
        context->view = nullptr;
    }

    std::unique_ptr<OrvCanvas> canvas()
    {
        auto c = std::make_unique<OrvCanvas>(context.get());
        c->resize(kSide, kSide, 0);
        return c;
    }

    // Plain layers in mixed modes, a group, and two chains of a base with
    // two clipped layers each.
    void buildTree()
    {
        LayerOrGroupItem* group = nullptr;
        for (int i = 0; i < kLayers; ++i) {
            NewLayerParams p;
            p.id = QStringLiteral("layer%1").arg(i);
            p.parent = i >= 14 ? group : nullptr;
            LayerOrGroupItem* item = manager->createLayer(p);
            item->setBlendMode(kModes[i % 10]);
            item->layer->canvas->fillColor(0x80000000u | uint32_t(i * 0x0a0b0c));
            item->layer->canvas->setContentRect(0, 0, kSide, kSide);
            const int inChain = i % 7;
            if (i < 14 && inChain >= 4) {
                item->setClipMaskType(inChain == 4 ? 3 : inChain == 5 ? 2 : 1);
                item->setClipMaskGroupId(1 + i / 7);
            }
            if (i == 13) {
                NewGroupParams g;
                g.id = QStringLiteral("group");
                group = manager->createGroup(g);
            }
        }
    }

    void compose(const OrvRect& region)
    {
        params->assists.value(0)->updateRect = region;
        manager->composeTrees();
        QOpenGLContext::currentContext()->functions()->glFinish();
    }
};

std::unique_ptr<Scene> g_scene;
double g_gimpMergeMs = 0;
double g_wholeMs = 0;
std::map<int, double> g_regionRatio; // median ratio of a region to the whole, by side

double msSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

const OrvRect kWhole(0, 0, kSide, kSide);

// The CPU time of every thread of the process and its context switches:
// what a region costs the renderer's threads, which a loaded machine's
// wall time hides.
struct Usage {
    double cpuMs = 0;
    double switches = 0;
};

Usage usage()
{
    rusage r {};
    getrusage(RUSAGE_SELF, &r);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000 + double(t.tv_usec) / 1000; };
    return {ms(r.ru_utime) + ms(r.ru_stime), double(r.ru_nvcsw + r.ru_nivcsw)};
}
} // namespace

static void BM_ComposeTwentyLayersWhole(benchmark::State& state)
{
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        g_scene->compose(kWhole);
        times.push_back(msSince(t0));
    }
    g_wholeMs = median(times);
    if (g_gimpMergeMs > 0)
        state.counters["x_gimp_merge"] = g_wholeMs / g_gimpMergeMs;
    state.SetItemsProcessed(int64_t(state.iterations()) * kLayers);
}

// A region and the whole canvas in turn; the time is the region's, the
// counters give the median and the lowest of the region's share of the
// whole composed next to it.
static void BM_ComposeTwentyLayersDirtyRegion(benchmark::State& state)
{
    const float side = float(state.range(0));
    const OrvRect region(1000, 1000, 1000 + side, 1000 + side);
    std::vector<double> ratios, regions, wholes, cpus, switches;
    for (auto _ : state) {
        const Usage u0 = usage();
        const auto t0 = std::chrono::steady_clock::now();
        g_scene->compose(region);
        const double regionMs = msSince(t0);
        const Usage u1 = usage();
        cpus.push_back(u1.cpuMs - u0.cpuMs);
        switches.push_back(u1.switches - u0.switches);
        state.SetIterationTime(regionMs / 1000);
        state.PauseTiming();
        const auto t1 = std::chrono::steady_clock::now();
        g_scene->compose(kWhole);
        const double wholeMs = msSince(t1);
        state.ResumeTiming();
        regions.push_back(regionMs);
        wholes.push_back(wholeMs);
        ratios.push_back(regionMs / wholeMs);
    }
    const double ratio = median(ratios);
    g_regionRatio[int(side)] = ratio;
    state.counters["region_ms"] = median(regions);
    state.counters["whole_ms"] = median(wholes);
    state.counters["share_median"] = ratio;
    state.counters["share_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["region_cpu_ms"] = median(cpus);
    state.counters["region_switches"] = median(switches);
    state.SetItemsProcessed(int64_t(state.iterations()) * kLayers);
}

// GIMP on an image of 20 layers of the tree's size, half opacity and modes,
// each filled with a colour, merging the visible layers; the merge alone is
// timed, inside GIMP.
static void BM_GimpMergeTwentyLayers(benchmark::State& state)
{
    orv::test::GimpFolder folder;
    if (orv::test::gimpConsoleProgram().isEmpty() || !folder.isValid()) {
        state.SkipWithError("no gimp-console");
        return;
    }
    QString script = QStringLiteral("(let* ((img (car (gimp-image-new %1 %1 RGB))))").arg(kSide);
    for (int i = 0; i < kLayers; ++i) {
        script += QStringLiteral(" (let ((l (car (gimp-layer-new img %1 %1 RGBA-IMAGE \"l%2\" 50 %3))))"
                                 " (gimp-image-insert-layer img l 0 0)"
                                 " (gimp-context-set-foreground (list %4 %5 %6))"
                                 " (gimp-drawable-fill l FILL-FOREGROUND))")
                      .arg(kSide)
                      .arg(i)
                      .arg(QLatin1String(kGimpModes[i % 10]))
                      .arg(i * 10 % 256)
                      .arg(i * 11 % 256)
                      .arg(i * 12 % 256);
    }
    script += QStringLiteral(
        " (let* ((t0 (gettimeofday)) (m (gimp-image-merge-visible-layers img CLIP-TO-IMAGE)) (t1 (gettimeofday)))"
        " (gimp-message (string-append \"merge-us \" (number->string (+ (* 1000000 (- (car t1) (car t0)))"
        " (- (cadr t1) (cadr t0))))))))");
    const QRegularExpression merged(QStringLiteral("merge-us (\\d+)"));
    std::vector<double> times;
    for (auto _ : state) {
        const orv::test::GimpRun run = orv::test::runGimpBatch(folder, {script}, 1800000);
        const QRegularExpressionMatch m = merged.match(run.output);
        if (!run.finished || run.exitCode != 0 || !m.hasMatch()) {
            state.SkipWithError("GIMP did not merge the layers");
            return;
        }
        times.push_back(m.captured(1).toDouble() / 1000);
        state.SetIterationTime(times.back() / 1000);
    }
    g_gimpMergeMs = median(times);
    state.counters["merge_ms"] = g_gimpMergeMs;
}

BENCHMARK(BM_GimpMergeTwentyLayers)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_ComposeTwentyLayersWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposeTwentyLayersDirtyRegion)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

int main(int argc, char** argv)
{
    return orv::bench::runWithGLContext(
        argc, argv, [] { g_scene = std::make_unique<Scene>(); },
        [] {
            std::printf("\n20 layers of %dx%d: whole %.1f ms", kSide, kSide, g_wholeMs);
            if (g_gimpMergeMs > 0)
                std::printf(" (%.2fx GIMP merging the same, %.1f ms)", g_wholeMs / g_gimpMergeMs, g_gimpMergeMs);
            std::printf("\n");
            for (const auto& [side, ratio] : g_regionRatio)
                std::printf("  a %d px region: %.2f%% of the whole composed beside it (median)\n", side, ratio * 100);
            g_scene.reset();
        });
}

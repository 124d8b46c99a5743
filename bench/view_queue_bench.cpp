// The canvas view on a real Qt Quick render thread: throughput of its job
// queue (no-op jobs posted from the GUI thread) and one render pass of a
// 4096 x 4096 canvas of 20 layers. Run under Xvfb.
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvGLView.h"
#include "view_bench_host.h"
#include "OrvPaintCallback.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "ViewTransform.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <atomic>

namespace {

using namespace orv::bench;

BenchHost* g_host = nullptr;


void BM_ViewJobThroughput(benchmark::State& state)
{
    OrvGLView* view = g_host->view.load();
    const int jobs = int(state.range(0));
    std::atomic<int> ran{0};
    for (auto _ : state) {
        ran = 0;
        for (int i = 0; i < jobs; ++i)
            view->queueEvent([&ran] { ++ran; }, QStringLiteral("bench-noop"), false);
        if (!waitFor([&] { return ran.load() == jobs; }, 30000)) {
            state.SkipWithError("jobs did not run");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * jobs);
}
BENCHMARK(BM_ViewJobThroughput)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kSide = 4096;
constexpr int kLayers = 20;


// A canvas as an opened draft leaves it: main layer, work targets, the
// assist of key 0 and a tree of translucent layers in a few blend modes.
void openBenchCanvas(OrvGLView* view)
{
    PaintContext* context = view->context;
    PaintParams* params = context->params;
    view->canvasWidth = kSide;
    view->canvasHeight = kSide;
    context->viewTransform->init(kSide, kSide, float(view->glWidth), float(view->glHeight), 0, 0);
    auto canvas = [context] {
        auto* c = new OrvCanvas(context);
        c->resize(kSide, kSide, 0);
        return c;
    };
    params->workFramebuffer1 = canvas();
    params->workFramebuffer2 = canvas();
    params->mainLayer = Layer::create(context, false);
    params->mainLayer->resize(kSide, kSide, 0);
    view->getRenderAssist(0);
    static const int modes[] = {0, 1, 2, 0, 7, 0, 8, 3, 0, 24};
    for (int i = 0; i < kLayers; ++i) {
        NewLayerParams p;
        p.id = QStringLiteral("layer%1").arg(i);
        LayerOrGroupItem* item = context->layerManager->createLayer(p);
        item->setBlendMode(modes[i % 10]);
        item->layer->canvas->fillColor(0x80000000u | uint32_t(i * 0x0a0b0c));
        item->layer->canvas->setContentRect(0, 0, kSide, kSide);
    }
    view->draftLoaded = true;
}

void BM_ViewRenderPass(benchmark::State& state)
{
    OrvGLView* view = g_host->view.load();
    for (auto _ : state) {
        runJob(view, [view] {
            view->setRenderAssistRect(nullptr, -1);
            view->renderFrame(nullptr, nullptr);
            view->glFinish();
        });
    }
}
BENCHMARK(BM_ViewRenderPass)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    orv::bench::useTheProgramsRenderSetup(argv);
    QGuiApplication app(argc, argv);
    QQuickWindow window;
    window.resize(256, 256);
    BenchHost host;
    host.setParentItem(window.contentItem());
    host.setSize(QSizeF(256, 256));
    window.show();
    g_host = &host;
    if (!waitFor([&] { return host.view.load() && host.view.load()->asyncThread.load() != 0; }, 10000))
        return 1;
    if (!runJob(host.view.load(), [&] { openBenchCanvas(host.view.load()); }))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    host.setParentItem(nullptr);
    return 0;
}

// Stepping through the frames of an animation draft on a real Qt Quick
// render thread: each step makes the next frame active, composes the
// timeline's frame (with or without the onion skin) and draws the canvas.
// 1920 x 1080, one track of 200 frames whose lists hold five layers each,
// a second track under it; onion two before and one after. Frames per
// second in the "fps" counter. Run under Xvfb.
#include "ActionManager.h"
#include "AnimController.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "LayersFrameContentList.h"
#include "OrvCanvas.h"
#include "OrvFrameRender.h"
#include "OrvGLView.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "Track.h"
#include "ViewTransform.h"
#include "view_bench_host.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <memory>

namespace {

using namespace orv::bench;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrames = 200;
constexpr int kLayersPerFrame = 5;
// Lists span several frames each, so that the draft's layers fit in the
// memory of a test machine; the onion neighbours change with every list.
constexpr int kFramesPerList = 10;

BenchHost* g_host = nullptr;
std::shared_ptr<AnimController> g_controller;
// The canvas is composed into a layer of its own: the window's pass draws
// nothing without a brush, which the benchmark has none of.
std::unique_ptr<Layer> g_canvas;
Track* g_track = nullptr;

LayersFrameContentList* frameOfLayers(PaintContext* context, int index, int size)
{
    QList<LayerOrGroupItem*> items;
    for (int i = 0; i < kLayersPerFrame; ++i) {
        LayerOrGroupItem* item = context->createFrameLayerItem(false, true, QString());
        if (!item)
            return nullptr;
        // A translucent stripe per layer, shifted with the frame.
        OrvCanvas* canvas = item->layer->getCanvas(false);
        canvas->fillColor(0x40000000u | uint32_t((index * 37 + i * 53) & 0xffffff));
        canvas->setContentRect(0, 0, kWidth, kHeight);
        items.append(item);
    }
    return g_controller->getOrCreateLayersFrameContentList(QString(), &items, QString(), QString(), size);
}

bool openAnimationCanvas(OrvGLView* view)
{
    PaintContext* context = view->context;
    PaintParams* params = context->params;
    view->canvasWidth = kWidth;
    view->canvasHeight = kHeight;
    context->viewTransform->init(kWidth, kHeight, float(view->glWidth), float(view->glHeight), 0, 0);
    auto canvas = [context] {
        auto* c = new OrvCanvas(context);
        c->resize(kWidth, kHeight, 0);
        return c;
    };
    params->workFramebuffer1 = canvas();
    params->workFramebuffer2 = canvas();
    params->mainLayer = Layer::create(context, false);
    params->mainLayer->resize(kWidth, kHeight, 0);
    view->getRenderAssist(0);
    view->draftLoaded = true;
    g_canvas.reset(Layer::create(context, false));
    if (!g_canvas->resize(kWidth, kHeight, 0))
        return false;

    ActionManager* actions = context->actionManager;
    if (actions)
        actions->suspendUndo = true;
    g_controller = std::make_shared<AnimController>(context);
    AnimController* c = g_controller.get();
    context->timeline = c;
    auto* render = dynamic_cast<OrvFrameRender*>(c->frameRender);
    context->layerManager->setFrameMode(c, 0, true, render->frameItemList());
    c->setFrameRateAndLength(float(kFrames) / 10.0f, 10);
    c->setOnionSkin(true, 2, 1, 0xff006cffu, 0xffff0000u, 0.5f, 0.2f, false);

    Track* background = c->getOrCreateTrack(QString());
    c->insertTrackAfter(background, QString());
    LayersFrameContentList* still = frameOfLayers(context, -1, kFrames);
    if (!still || !c->insertFrameContentListAt(background, 0, still).inserted)
        return false;

    g_track = c->getOrCreateTrack(QString());
    c->insertTrackAfter(g_track, background->id);
    for (int start = 0; start < kFrames; start += kFramesPerList) {
        LayersFrameContentList* list = frameOfLayers(context, start, kFramesPerList);
        if (!list || !c->insertFrameContentListAt(g_track, start, list).inserted)
            return false;
    }
    if (actions)
        actions->suspendUndo = false;
    c->setActiveTrackAndFrame(g_track, 0, true, false);
    return true;
}

void BM_StepThroughFrames(benchmark::State& state)
{
    OrvGLView* view = g_host->view.load();
    const bool onion = state.range(0) != 0;
    for (auto _ : state) {
        for (int frame = 0; frame < kFrames; ++frame) {
            const bool ran = runJob(view, [view, frame, onion] {
                AnimController* c = g_controller.get();
                c->setActiveTrackAndFrame(g_track, frame, true, false);
                c->renderPlaybackFrame(!onion);
                view->renderFrame(g_canvas.get(), nullptr);
                view->glFinish();
            });
            if (!ran) {
                state.SkipWithError("a step did not run");
                return;
            }
        }
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()) * kFrames, benchmark::Counter::kIsRate);
    state.SetLabel(onion ? "onion on" : "onion off");
}
// One pass through the 200 frames each: a pass with the onion takes minutes
// on a software renderer.
BENCHMARK(BM_StepThroughFrames)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    orv::bench::useTheProgramsRenderSetup(argv);
    QGuiApplication app(argc, argv);
    QQuickWindow window;
    window.resize(640, 360);
    BenchHost host;
    host.setParentItem(window.contentItem());
    host.setSize(QSizeF(640, 360));
    window.show();
    g_host = &host;
    if (!waitFor([&] { return host.view.load() && host.view.load()->asyncThread.load() != 0; }, 10000))
        return 1;
    bool opened = false;
    if (!runJob(host.view.load(), [&] { opened = openAnimationCanvas(host.view.load()); }) || !opened)
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    runJob(host.view.load(), [&] {
        host.view.load()->animController = std::move(g_controller);
        host.view.load()->releaseAnimController();
        g_canvas.reset();
    });
    host.setParentItem(nullptr);
    return 0;
}

// A pen stroke through the canvas view as the host feeds it, and the undo
// and redo of that stroke, on a 4096 x 4096 layer rendered by a real Qt
// Quick render thread. Run under Xvfb.
#include "ActionManager.h"
#include "AutoSaveManager.h"
#include "BrushModel.pb.h"
#include "DrawModel.pb.h"
#include "EngineServices.h"
#include "KeyActionLists.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvGLView.h"
#include "view_bench_host.h"
#include "bench_brush_library.h"
#include "fake_services.h"
#include "stroke_test_brush.h"
#include "OrvInputEvents.h"
#include "OrvPaintCallback.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "ViewTransform.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>
#include <map>
#include <vector>

namespace {

constexpr int kSide = 4096;
constexpr int kStrokePoints = 200; // press, moves, release

// Round, hard, every jitter off, so each run paints the same pixels.
Brush roundBrush(float width)
{
    Brush b = orv::test::roundBrush(width);
    b.set_color(int32_t(0xFF00FF00u));
    return b;
}

using namespace orv::bench;

BenchHost* g_host = nullptr;
LayerOrGroupItem* g_item = nullptr;
std::atomic<int64_t> g_swaps{0}; // frames swapped by the render thread
std::vector<OrvPoint> g_strokeView; // the stroke's points in view pixels
QTemporaryDir* g_undoDir = nullptr;



size_t undoSteps(OrvGLView* view)
{
    const KeyActionLists* lists = view->context->actionManager->listsOf(0);
    return lists ? lists->undo.size() : 0;
}

// Undo refuses while a step's data is still being written.
bool waitUntilSaved(OrvGLView* view)
{
    ActionManager* manager = view->context->actionManager;
    return waitFor([&] { return manager->unSavedActionCount->load() == 0; }, 60000);
}

// Render thread: the layer of key 0, recording into a temporary undo folder.
void openCanvas(OrvGLView* view)
{
    PaintContext* c = view->context;
    c->actionManager = new ActionManager(c);
    c->autoSaveManager = new AutoSaveManager(c->ioThread, c->actionManager, g_undoDir->path());
    if (!view->setCanvasTargetsSize(kSide, kSide))
        return;
    NewLayerParams p;
    p.key = 0;
    g_item = c->layerManager->createLayer(p);
    if (!g_item)
        return;
    OrvCanvas* canvas = g_item->layer->getCanvas(false);
    canvas->fillColor(0xFFE0D0C0u);
    canvas->setContentRect(OrvRect(0, 0, float(kSide), float(kSide)), true);
    c->layerManager->setActiveItem(0, g_item);
    view->addRenderAssist(0, QStringLiteral("main"), 0);
    c->viewTransform->init(float(kSide), float(kSide), float(view->glWidth), float(view->glHeight), 0, 0);
    view->currentToolId = TOOL_ID_Brush;
    view->draftLoaded = true;
    view->draftReady = true;
    // A wavy line over half the canvas, as a pen would send it.
    for (int i = 0; i < kStrokePoints; ++i) {
        const float t = float(i) / float(kStrokePoints - 1);
        const float cx = 1024 + 2048 * t;
        const float cy = 2048 + 300 * std::sin(t * 6.2832f * 2);
        g_strokeView.push_back(c->viewTransform->canvasToView(cx, cy));
    }
}

std::vector<OrvTouchEvent*> makeStrokeEvents()
{
    std::vector<OrvTouchEvent*> events;
    events.reserve(g_strokeView.size());
    for (size_t i = 0; i < g_strokeView.size(); ++i) {
        auto* e = new OrvTouchEvent();
        e->action = i == 0 ? ORV_ACTION_PRESS : i + 1 == g_strokeView.size() ? ORV_ACTION_RELEASE : ORV_ACTION_MOVE;
        e->source = EVENT_SOURCE_LEFT;
        e->pointCount = 1;
        e->points[0].x = g_strokeView[i].x;
        e->points[0].y = g_strokeView[i].y;
        const float t = float(i) / float(g_strokeView.size() - 1);
        e->points[0].pressure = 0.3f + 0.7f * std::sin(t * 3.14159f);
        e->points[0].toolType = 2;
        events.push_back(e);
    }
    return events;
}

// Posts one stroke as the host does and waits for the first frame swapped
// after the stroke reached its layer. False when no step was filed.
bool postStrokeAndWaitForFrame(OrvGLView* view, size_t stepsBefore)
{
    std::vector<OrvTouchEvent*> events = makeStrokeEvents();
    struct Mark {
        std::atomic<bool> merged{false};
        std::atomic<int64_t> swaps{0};
        std::atomic<size_t> steps{0};
    };
    auto mark = std::make_shared<Mark>(); // outlives a timed-out wait
    for (OrvTouchEvent* e : events)
        view->handleAllocatedEvent(e);
    // Jobs run in order: this one follows the release's.
    view->queueEvent([view, mark] {
        mark->steps = undoSteps(view);
        mark->swaps = g_swaps.load();
        mark->merged = true;
        view->updateView();
    }, QStringLiteral("bench-merged"), false);
    if (!waitFor([&] { return mark->merged.load() && g_swaps.load() > mark->swaps.load(); }, 60000))
        return false;
    return mark->steps.load() == stepsBefore + 1;
}

// One command on the render thread, waited for until its step has been
// applied (a load of its data runs on the IO thread first).
bool runCommand(OrvGLView* view, bool isUndo)
{
    bool ok = false;
    if (!runJob(view, [&] { ok = isUndo ? view->undo(0, false, false, false, false)
                                        : view->redo(0, false, false, false, false); }))
        return false;
    if (!ok || !waitFor([&] { return view->mNormalUndoRedoCount.load() == 0; }, 60000))
        return false;
    return runJob(view, [view] { view->glFinish(); });
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

void BM_PostedStrokeToFrame(benchmark::State& state)
{
    OrvGLView* view = g_host->view.load();
    size_t steps = 0;
    runJob(view, [&] { steps = undoSteps(view); });
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (!postStrokeAndWaitForFrame(view, steps)) {
            state.SkipWithError("stroke not filed or no frame after it");
            break;
        }
        state.SetIterationTime(secondsSince(t0));
        // Back to the untouched layer so every run paints the same pixels
        // and the undo folder does not grow.
        if (!waitUntilSaved(view) || !runCommand(view, true)) {
            state.SkipWithError("undo of the stroke failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kStrokePoints);
}
BENCHMARK(BM_PostedStrokeToFrame)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_UndoRedoStroke(benchmark::State& state)
{
    OrvGLView* view = g_host->view.load();
    size_t steps = 0;
    runJob(view, [&] { steps = undoSteps(view); });
    if (!postStrokeAndWaitForFrame(view, steps)) {
        state.SkipWithError("stroke not filed");
        return;
    }
    double undoSeconds = 0;
    double redoSeconds = 0;
    for (auto _ : state) {
        // Writing the step's data is not part of the command.
        if (!waitUntilSaved(view)) {
            state.SkipWithError("step data never written");
            break;
        }
        auto t0 = Clock::now();
        if (!runCommand(view, true)) {
            state.SkipWithError("undo failed");
            break;
        }
        const double undo = secondsSince(t0);
        if (!waitUntilSaved(view)) {
            state.SkipWithError("step data never written");
            break;
        }
        t0 = Clock::now();
        if (!runCommand(view, false)) {
            state.SkipWithError("redo failed");
            break;
        }
        const double redo = secondsSince(t0);
        undoSeconds += undo;
        redoSeconds += redo;
        state.SetIterationTime(undo + redo);
    }
    size_t after = 0;
    runJob(view, [&] { after = undoSteps(view); });
    if (after != steps + 1)
        state.SkipWithError("history does not hold the stroke after redo");
    const double n = double(std::max<int64_t>(1, state.iterations()));
    state.counters["undo_ms"] = undoSeconds * 1000 / n;
    state.counters["redo_ms"] = redoSeconds * 1000 / n;
}
BENCHMARK(BM_UndoRedoStroke)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QSG_RENDER_LOOP", "threaded");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QTemporaryDir undoDir;
    if (!undoDir.isValid())
        return 1;
    g_undoDir = &undoDir;

    InstalledBenchBrush brush(roundBrush(24));

    QQuickWindow window;
    window.resize(1024, 768);
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [] { ++g_swaps; }, Qt::DirectConnection);
    BenchHost host;
    host.setParentItem(window.contentItem());
    host.setSize(QSizeF(1024, 768));
    window.show();
    g_host = &host;
    if (!waitFor([&] { return host.view.load() && host.view.load()->asyncThread.load() != 0; }, 10000))
        return 1;
    BenchView* view = host.view.load();
    if (!runJob(view, [view] { openCanvas(view); }) || !g_item)
        return 1;
    // First use compiles programs and loads the brush: not what is measured.
    size_t steps = 0;
    runJob(view, [&] { steps = undoSteps(view); });
    if (!postStrokeAndWaitForFrame(view, steps))
        return 1;
    // The stroke's middle must be paint, or the numbers measure nothing.
    uchar px[4] = {};
    runJob(view, [&] { g_item->layer->getCanvas(false)->getTextureData(px, 4, kSide / 2, kSide - 1 - kSide / 2, 1, 1); });
    if (!(px[1] > 230 && px[0] < 20 && px[2] < 20)) {
        qWarning("stroke did not paint: rgba(%d,%d,%d,%d)", px[0], px[1], px[2], px[3]);
        return 1;
    }
    if (!waitUntilSaved(view) || !runCommand(view, true))
        return 1;
    runJob(view, [&] { g_item->layer->getCanvas(false)->getTextureData(px, 4, kSide / 2, kSide - 1 - kSide / 2, 1, 1); });
    if (px[0] != 0xE0 || px[1] != 0xD0 || px[2] != 0xC0) {
        qWarning("undo did not restore: rgba(%d,%d,%d,%d)", px[0], px[1], px[2], px[3]);
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    runJob(view, [view] {
        PaintContext* c = view->context;
        c->autoSaveManager->stop();
        delete c->autoSaveManager;
        c->autoSaveManager = nullptr;
        delete c->actionManager;
        c->actionManager = nullptr;
    });
    host.setParentItem(nullptr);
    return 0;
}

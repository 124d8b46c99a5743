// Pen strokes through the canvas view as the host feeds it, on a 4096 x 4096
// layer rendered by a real Qt Quick render thread, with a round brush 16, 64
// and 256 px across:
//  - input to frame: the events of the stroke handed over at a 240 Hz pen's
//    pace, and for every frame that shows new input, the time from the last
//    event it shows to its swap; also the render thread's time for such a
//    frame. Beside it, the round trip with no input (a marker job and the
//    frame after it): what the host and the render loop cost by themselves.
//  - the whole stroke posted at once, up to the frame after its merge;
//  - the undo and redo of that stroke.
// Run under Xvfb.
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
#include "TaskThread.h"
#include "ViewTransform.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kSide = 4096;
constexpr int kStrokePoints = 200; // press, moves, release
constexpr uint32_t kPaint = 0xFF00FF00u;
constexpr uint32_t kBackground = 0xFFE0D0C0u;
constexpr int kWaitMs = 60000;

// Round, hard, every jitter off, so each run paints the same pixels.
Brush roundBrush(float width)
{
    Brush b = orv::test::roundBrush(width);
    b.set_color(int32_t(kPaint));
    return b;
}

using namespace orv::bench;

BenchHost* g_host = nullptr;
LayerOrGroupItem* g_item = nullptr;
std::unique_ptr<InstalledBenchBrush> g_brush;
std::vector<OrvPoint> g_strokeView; // the stroke's points in view pixels
QTemporaryDir* g_undoDir = nullptr;

// Frames swapped by the render thread, and when each was swapped (steady
// clock), by its number modulo the ring's size.
std::atomic<int64_t> g_swaps{0};
std::array<std::atomic<int64_t>, 4096> g_swapNs{};

void onFrameSwapped()
{
    const int64_t number = g_swaps.load() + 1;
    g_swapNs[size_t(number) % g_swapNs.size()] = TaskThread::steadyNowNs();
    g_swaps = number;
    wakeHost();
}

int64_t swapNs(int64_t number) { return g_swapNs[size_t(number) % g_swapNs.size()].load(); }

void useBrush(float width)
{
    g_brush.reset();
    g_brush = std::make_unique<InstalledBenchBrush>(roundBrush(width));
}

size_t undoSteps(OrvGLView* view)
{
    const KeyActionLists* lists = view->context->actionManager->listsOf(0);
    return lists ? lists->undo.size() : 0;
}

// Undo refuses while a step's data is still being written.
bool waitUntilSaved(OrvGLView* view)
{
    ActionManager* manager = view->context->actionManager;
    return waitFor([&] { return manager->unSavedActionCount->load() == 0; }, kWaitMs);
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
    canvas->fillColor(kBackground);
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

OrvTouchEvent* strokeEvent(size_t i)
{
    auto* e = new OrvTouchEvent();
    e->action = i == 0 ? ORV_ACTION_PRESS : i + 1 == g_strokeView.size() ? ORV_ACTION_RELEASE : ORV_ACTION_MOVE;
    e->source = EVENT_SOURCE_LEFT;
    e->pointCount = 1;
    e->points[0].x = g_strokeView[i].x;
    e->points[0].y = g_strokeView[i].y;
    const float t = float(i) / float(g_strokeView.size() - 1);
    e->points[0].pressure = 0.3f + 0.7f * std::sin(t * 3.14159f);
    e->points[0].toolType = 2;
    return e;
}

// What the render thread saw when it ran a marker job queued after input.
struct Mark {
    std::atomic<bool> ran{false};
    std::atomic<int64_t> swaps{0};
    std::atomic<size_t> steps{0};
};

// Queues a job after everything queued so far; the first frame swapped
// after it shows what the jobs before it drew. The mark outlives a wait
// that timed out.
std::shared_ptr<Mark> queueMark(OrvGLView* view)
{
    auto mark = std::make_shared<Mark>();
    view->queueEvent([view, mark] {
        mark->steps = undoSteps(view);
        mark->swaps = g_swaps.load();
        mark->ran = true;
        view->updateView();
        wakeHost();
    }, QStringLiteral("bench-mark"), false);
    return mark;
}

// The swap time of the first frame after the mark's job; 0 on a timeout.
int64_t frameAfter(const std::shared_ptr<Mark>& mark)
{
    if (!waitFor([&] { return mark->ran.load() && g_swaps.load() > mark->swaps.load(); }, kWaitMs))
        return 0;
    return swapNs(mark->swaps.load() + 1);
}

// Posts one stroke at once as the host does and waits for the first frame
// swapped after the stroke reached its layer. False when no step was filed.
bool postStrokeAndWaitForFrame(OrvGLView* view, size_t stepsBefore)
{
    for (size_t i = 0; i < g_strokeView.size(); ++i)
        view->handleAllocatedEvent(strokeEvent(i));
    // Jobs run in order: the mark follows the release's.
    const std::shared_ptr<Mark> mark = queueMark(view);
    return frameAfter(mark) != 0 && mark->steps.load() == stepsBefore + 1;
}

// One command on the render thread, waited for until its step has been
// applied (a load of its data runs on the IO thread first).
bool runCommand(OrvGLView* view, bool isUndo)
{
    bool ok = false;
    if (!runJob(view, [&] { ok = isUndo ? view->undo(0, false, false, false, false)
                                        : view->redo(0, false, false, false, false); }))
        return false;
    if (!ok || !waitFor([&] { return view->mNormalUndoRedoCount.load() == 0; }, kWaitMs))
        return false;
    return runJob(view, [view] { view->glFinish(); });
}

// The layer's pixel at canvas (x, y) as 0xAARRGGBB.
uint32_t layerPixel(OrvGLView* view, int x, int y)
{
    uint32_t argb = 0;
    runJob(view, [&] { argb = g_item->layer->getCanvas(false)->pixelAt(x, y, false); });
    return argb;
}

// Paint within a little of the pen's colour: the middle of a hard stroke.
bool isPaint(uint32_t argb)
{
    const int r = int(argb >> 16 & 255), g = int(argb >> 8 & 255), b = int(argb & 255);
    return (argb >> 24) == 255 && g > 230 && r < 20 && b < 20;
}

// Back to the untouched layer, so every run paints the same pixels and the
// undo folder does not grow.
bool undoStroke(OrvGLView* view) { return waitUntilSaved(view) && runCommand(view, true); }

double ms(int64_t ns) { return double(ns) / 1e6; }

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

// Our own straight path: the host's round trip through the job queue and
// one frame, with nothing drawn.
double idleRoundTripMs(OrvGLView* view, int samples)
{
    std::vector<double> times;
    for (int i = 0; i < samples; ++i) {
        const int64_t t0 = TaskThread::steadyNowNs();
        const int64_t swapped = frameAfter(queueMark(view));
        if (swapped == 0)
            return 0;
        times.push_back(ms(swapped - t0));
    }
    return percentile(times, 0.5);
}

struct InputFigures {
    double medianMs = 0;
    double p95Ms = 0;
    double maxMs = 0;
    double renderMs = 0;
    double idleMs = 0;
    double frames = 0;
};
std::map<int, InputFigures> g_inputFigures;

// The input of one paced stroke as the render thread sees it: the last
// event handled so far, the last one a frame showed, and per frame showing
// new input its latency and render time. Render thread, but for the post
// times, written before each event is handed over.
struct PacedStroke {
    std::vector<int64_t> postedNs;
    std::atomic<int> handled{-1};
    int inFrame = -1; // the last event handled when the frame began
    std::atomic<int> shown{-1};
    int64_t frameStartNs = 0;
    std::vector<double> latencies;
    std::vector<double> renders;
};
std::atomic<PacedStroke*> g_paced{nullptr};

void onBeforeRendering()
{
    if (PacedStroke* p = g_paced.load()) {
        p->inFrame = p->handled.load();
        p->frameStartNs = TaskThread::steadyNowNs();
    }
}

void onPacedFrameSwapped()
{
    PacedStroke* p = g_paced.load();
    if (!p || p->inFrame <= p->shown.load())
        return;
    const int64_t now = TaskThread::steadyNowNs();
    p->latencies.push_back(ms(now - p->postedNs[size_t(p->inFrame)]));
    p->renders.push_back(ms(now - p->frameStartNs));
    p->shown = p->inFrame;
}

// Sleeps in the GUI thread's event loop until the steady clock reaches due.
void sleepUntil(int64_t due)
{
    const int64_t left = due - TaskThread::steadyNowNs();
    if (left <= 0)
        return;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(int((left + 999999) / 1000000));
    waitFor([&] { return TaskThread::steadyNowNs() >= due; }, kWaitMs);
}

// Hands the stroke's events over at a pen's pace, each followed by a marker
// job that tells the render thread it was handled, and waits for the frame
// that shows the last one.
bool postPacedStroke(OrvGLView* view, PacedStroke& paced)
{
    constexpr int64_t kPenIntervalNs = 1000000000 / 240;
    paced.postedNs.assign(g_strokeView.size(), 0);
    g_paced = &paced;
    const int64_t start = TaskThread::steadyNowNs();
    for (size_t i = 0; i < g_strokeView.size(); ++i) {
        sleepUntil(start + int64_t(i) * kPenIntervalNs);
        paced.postedNs[i] = TaskThread::steadyNowNs();
        view->handleAllocatedEvent(strokeEvent(i));
        view->queueEvent([&paced, i] { paced.handled = int(i); }, QStringLiteral("bench-handled"), false);
    }
    // The frame after the mark began with every event handled.
    const bool shown = frameAfter(queueMark(view)) != 0 && paced.shown.load() == int(g_strokeView.size()) - 1;
    runJob(view, [] { g_paced = nullptr; });
    return shown;
}

void BM_InputToFrame(benchmark::State& state)
{
    const int width = int(state.range(0));
    useBrush(float(width));
    OrvGLView* view = g_host->view.load();
    std::vector<double> latencies, renders, idle;
    double frames = 0;
    for (auto _ : state) {
        idle.push_back(idleRoundTripMs(view, 10));
        PacedStroke paced;
        if (!postPacedStroke(view, paced)) {
            state.SkipWithError("no frame showed the end of the stroke");
            return;
        }
        latencies.insert(latencies.end(), paced.latencies.begin(), paced.latencies.end());
        renders.insert(renders.end(), paced.renders.begin(), paced.renders.end());
        frames += double(paced.latencies.size());
        if (!isPaint(layerPixel(view, kSide / 2, kSide / 2))) {
            state.SkipWithError("stroke did not paint");
            return;
        }
        if (!undoStroke(view) || layerPixel(view, kSide / 2, kSide / 2) != kBackground) {
            state.SkipWithError("undo of the stroke failed");
            return;
        }
    }
    InputFigures& f = g_inputFigures[width];
    f.medianMs = percentile(latencies, 0.5);
    f.p95Ms = percentile(latencies, 0.95);
    f.maxMs = percentile(latencies, 1.0);
    f.renderMs = percentile(renders, 0.5);
    f.idleMs = percentile(idle, 0.5);
    f.frames = frames / double(std::max<int64_t>(1, state.iterations()));
    state.counters["median_ms"] = f.medianMs;
    state.counters["p95_ms"] = f.p95Ms;
    state.counters["max_ms"] = f.maxMs;
    state.counters["render_ms"] = f.renderMs;
    state.counters["frames"] = f.frames;
    state.counters["idle_ms"] = f.idleMs;
    state.counters["x_idle"] = f.idleMs > 0 ? f.medianMs / f.idleMs : 0;
    state.SetItemsProcessed(state.iterations() * kStrokePoints);
}
BENCHMARK(BM_InputToFrame)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PostedStrokeToFrame(benchmark::State& state)
{
    useBrush(float(state.range(0)));
    OrvGLView* view = g_host->view.load();
    size_t steps = 0;
    runJob(view, [&] { steps = undoSteps(view); });
    for (auto _ : state) {
        const int64_t t0 = TaskThread::steadyNowNs();
        if (!postStrokeAndWaitForFrame(view, steps)) {
            state.SkipWithError("stroke not filed or no frame after it");
            break;
        }
        state.SetIterationTime(double(TaskThread::steadyNowNs() - t0) / 1e9);
        if (!undoStroke(view)) {
            state.SkipWithError("undo of the stroke failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kStrokePoints);
}
BENCHMARK(BM_PostedStrokeToFrame)->Arg(64)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_UndoRedoStroke(benchmark::State& state)
{
    useBrush(float(state.range(0)));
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
        int64_t t0 = TaskThread::steadyNowNs();
        if (!runCommand(view, true)) {
            state.SkipWithError("undo failed");
            break;
        }
        const double undo = double(TaskThread::steadyNowNs() - t0) / 1e9;
        if (!waitUntilSaved(view)) {
            state.SkipWithError("step data never written");
            break;
        }
        t0 = TaskThread::steadyNowNs();
        if (!runCommand(view, false)) {
            state.SkipWithError("redo failed");
            break;
        }
        const double redo = double(TaskThread::steadyNowNs() - t0) / 1e9;
        undoSeconds += undo;
        redoSeconds += redo;
        state.SetIterationTime(undo + redo);
    }
    size_t after = 0;
    runJob(view, [&] { after = undoSteps(view); });
    if (after != steps + 1)
        state.SkipWithError("history does not hold the stroke after redo");
    else if (!undoStroke(view))
        state.SkipWithError("undo of the stroke failed");
    const double n = double(std::max<int64_t>(1, state.iterations()));
    state.counters["undo_ms"] = undoSeconds * 1000 / n;
    state.counters["redo_ms"] = redoSeconds * 1000 / n;
}
BENCHMARK(BM_UndoRedoStroke)->Arg(64)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    orv::bench::useTheProgramsRenderSetup(argv);
    QGuiApplication app(argc, argv);
    QTemporaryDir undoDir;
    if (!undoDir.isValid())
        return 1;
    g_undoDir = &undoDir;

    // The colour the colour panel gives the pen.
    PaintEngine::getInstance()->foreColor = kPaint;
    PaintEngine::getInstance()->useForeColor = true;
    useBrush(24);

    QQuickWindow window;
    window.resize(1024, 768);
    QObject::connect(&window, &QQuickWindow::beforeRendering, &window, onBeforeRendering, Qt::DirectConnection);
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, onPacedFrameSwapped, Qt::DirectConnection);
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, onFrameSwapped, Qt::DirectConnection);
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
    uint32_t argb = layerPixel(view, kSide / 2, kSide / 2);
    if (!isPaint(argb)) {
        std::fprintf(stderr, "stroke did not paint: 0x%08x\n", argb);
        return 1;
    }
    if (!undoStroke(view))
        return 1;
    argb = layerPixel(view, kSide / 2, kSide / 2);
    if (argb != kBackground) {
        std::fprintf(stderr, "undo did not restore: 0x%08x\n", argb);
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (!g_inputFigures.empty()) {
        std::printf("\ninput to frame on %dx%d, %d events a stroke at 240 Hz: from the last event a frame shows to "
                    "its swap (median / p95 / max), the frame's render time (median), and the host's round trip "
                    "with no input:\n",
                    kSide, kSide, kStrokePoints);
        for (const auto& [width, f] : g_inputFigures)
            std::printf("  %3d px  %6.1f / %6.1f / %6.1f ms  render %5.1f ms  %4.0f frames  idle %5.1f ms  "
                        "(%.2fx)\n",
                        width, f.medianMs, f.p95Ms, f.maxMs, f.renderMs, f.frames, f.idleMs,
                        f.idleMs > 0 ? f.medianMs / f.idleMs : 0.0);
    }

    runJob(view, [view] {
        PaintContext* c = view->context;
        c->autoSaveManager->stop();
        delete c->autoSaveManager;
        c->autoSaveManager = nullptr;
        delete c->actionManager;
        c->actionManager = nullptr;
    });
    host.setParentItem(nullptr);
    g_brush.reset();
    return 0;
}

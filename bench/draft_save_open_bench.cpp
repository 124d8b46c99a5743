// Saving and opening a draft of 20 layers at 4096 x 4096 through the canvas
// view, as the view interface does it: the full save on the IO thread, then
// the opening of the stored draft in a fresh view. Reports the time of each
// and the process's peak resident memory; for the opening also the time to
// its first composed frame on screen, the time until everything is loaded,
// and the view's own account of where the time went; and how fast an opening
// ends when the user goes back while the layers go up or once they show.
// Run under Xvfb.
#include "Database.h"
#include "DraftEntity.h"
#include "DraftOpenTimes.h"
#include "EnginePaths.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "TaskQueueThread.h"
#include "TaskThread.h"
#include "draft_bench_helpers.h"
#include "view_bench_host.h"
#include "bench_brush_library.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace orv::bench;

constexpr int kSide = 4096;
constexpr int kLayers = 20;

QQuickWindow* g_window = nullptr;
DraftEntity* g_draft = nullptr;

double peakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

std::unique_ptr<BenchHost> newHost() { return newDraftBenchHost(g_window); }

// A fresh view for one iteration; without one the benchmark stops with an error.
std::unique_ptr<BenchHost> newHostOrSkip(benchmark::State& state)
{
    auto host = newHost();
    if (!host)
        state.SkipWithError("no view");
    return host;
}

bool onIoThread(OrvGLView* view, const std::function<void()>& fn) { return onViewIoThread(view, fn, 600000); }

bool openDraft(OrvGLView* view, DraftEntity* draft) { return openBenchDraft(view, draft, 600000); }

bool paintLayers(OrvGLView* view) { return paintBenchLayers(view, kSide, kLayers); }

void markEveryLayerModified(OrvGLView* view)
{
    for (Layer* layer : view->context->layerManager->getLayers(0))
        if (OrvCanvas* canvas = layer->getCanvas(false))
            canvas->setModified(true);
}

void BM_SaveDraft20Layers4096(benchmark::State& state)
{
    auto host = newHost();
    if (!host || !openDraft(host->view.load(), g_draft)) {
        state.SkipWithError("the draft does not open");
        return;
    }
    OrvGLView* view = host->view.load();
    for (auto _ : state) {
        state.PauseTiming();
        runJob(view, [view] { markEveryLayerModified(view); });
        state.ResumeTiming();
        bool ok = false;
        if (!onIoThread(view, [&] { ok = view->saveDraft_called_by_iothread(false, true, false); }) || !ok) {
            state.SkipWithError("the save failed");
            break;
        }
    }
    state.counters["peakMiB"] = peakResidentMiB();
}
BENCHMARK(BM_SaveDraft20Layers4096)->Unit(benchmark::kSecond)->Iterations(3);

// The moment the first frame composed after the opening reached the screen:
// the swap that follows the view's first composition.
class FirstFrameWatch {
public:
    explicit FirstFrameWatch(OrvGLView* view)
        : m_view(view)
    {
        m_connection = QObject::connect(g_window, &QQuickWindow::frameSwapped, g_window, [this] {
            int64_t unset = 0;
            if (m_view->openTimes->firstFrameNs() > 0)
                m_swappedNs.compare_exchange_strong(unset, TaskThread::steadyNowNs());
        }, Qt::DirectConnection);
    }
    ~FirstFrameWatch() { QObject::disconnect(m_connection); }
    int64_t swappedNs() const { return m_swappedNs.load(); }

private:
    OrvGLView* m_view;
    QMetaObject::Connection m_connection;
    std::atomic<int64_t> m_swappedNs{0};
};

double seconds(int64_t ns) { return double(ns) / 1e9; }

void BM_OpenDraft20Layers4096(benchmark::State& state)
{
    double firstFrame = 0;
    double loaded = 0;
    std::array<double, DraftOpenTimes::StepCount> steps{};
    for (auto _ : state) {
        state.PauseTiming();
        auto host = newHostOrSkip(state);
        if (!host)
            break;
        OrvGLView* view = host->view.load();
        auto watch = std::make_unique<FirstFrameWatch>(view);
        state.ResumeTiming();
        const int64_t start = TaskThread::steadyNowNs();
        const bool opened = openDraft(view, g_draft);
        const int64_t loadedAt = TaskThread::steadyNowNs();
        const bool shown = opened && waitFor([&] { return watch->swappedNs() != 0; }, 600000);
        state.PauseTiming();
        firstFrame += seconds(watch->swappedNs() - start);
        loaded += seconds(loadedAt - start);
        for (int step = 0; step < DraftOpenTimes::StepCount; ++step)
            steps[size_t(step)] += seconds(view->openTimes->total(step));
        const int layers = opened ? int(view->context->layerManager->getLayers(0).size()) : 0;
        watch.reset();
        host.reset();
        state.ResumeTiming();
        if (!opened || !shown || layers != kLayers) {
            state.SkipWithError("the draft did not open with every layer and show it");
            break;
        }
    }
    const auto average = [](double value) { return benchmark::Counter(value, benchmark::Counter::kAvgIterations); };
    state.counters["firstFrame_s"] = average(firstFrame);
    state.counters["loaded_s"] = average(loaded);
    for (int step = 0; step < DraftOpenTimes::StepCount; ++step)
        state.counters[std::string(DraftOpenTimes::stepName(step)) + "_s"] = average(steps[size_t(step)]);
    state.counters["peakMiB"] = peakResidentMiB();
}
BENCHMARK(BM_OpenDraft20Layers4096)->Unit(benchmark::kSecond)->Iterations(3);

// The user goes back while the draft loads: the time from the cancel to the
// end of the opening, the cancel given once a few layers are in (range 0) or
// once the layers show and the rest is still being made (range 1).
void BM_CancelOpenDraft20Layers4096(benchmark::State& state)
{
    const bool afterShown = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        auto host = newHostOrSkip(state);
        if (!host)
            break;
        OrvGLView* view = host->view.load();
        view->context->draft = g_draft;
        g_draft->paintContext = view->context;
        auto done = std::make_shared<std::atomic<bool>>(false);
        view->context->ioThread->post([view, done] {
            view->initDraft_called_by_iothread();
            *done = true;
        });
        const bool started = waitFor(
            [&] {
                return (afterShown ? view->openTimes->shownNs() > 0 : view->openTimes->total(DraftOpenTimes::Upload) > 0)
                    || *done;
            },
            600000);
        state.ResumeTiming();
        view->context->cancelLoad = true;
        const bool ended = waitFor([&] { return done->load(); }, 600000);
        state.PauseTiming();
        const bool cancelled = !view->draftLoaded.load();
        host.reset();
        state.ResumeTiming();
        if (!started || !ended || !cancelled) {
            state.SkipWithError("the opening did not stop on the cancel");
            break;
        }
    }
}
BENCHMARK(BM_CancelOpenDraft20Layers4096)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QSG_RENDER_LOOP", "threaded");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QTemporaryDir root;
    if (!root.isValid())
        return 1;
    orv::paths::setWorkRoot(root.path());
    orv::paths::createWorkFolders();
    Database::getInstance()->onInit();

    InstalledBenchBrush brush{Brush()};

    QQuickWindow window;
    window.resize(1024, 768);
    window.show();
    g_window = &window;

    // The stored draft every benchmark uses: a new one, opened, painted and
    // saved once.
    NewDraftParams params;
    params.width = kSide;
    params.height = kSide;
    std::unique_ptr<DraftEntity> draft(DraftEntity::createNew(params));
    if (!draft)
        return 1;
    {
        auto host = newHost();
        if (!host || !openDraft(host->view.load(), draft.get()))
            return 1;
        OrvGLView* view = host->view.load();
        bool painted = false;
        if (!runJob(view, [&] { painted = paintLayers(view); }, 600000) || !painted)
            return 1;
        bool saved = false;
        if (!onIoThread(view, [&] { saved = view->saveDraft_called_by_iothread(false, true, false); }) || !saved)
            return 1;
    }
    draft->openMode = 2;
    g_draft = draft.get();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_draft = nullptr;
    return 0;
}

// Saving and opening a draft of 20 layers at 4096 x 4096 through the canvas
// view, as the view interface does it: the full save on the IO thread, then
// the opening of the stored draft in a fresh view. Reports the time of each
// and the process's peak resident memory. Run under Xvfb.
#include "Database.h"
#include "DraftEntity.h"
#include "EnginePaths.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "TaskQueueThread.h"
#include "draft_bench_helpers.h"
#include "view_bench_host.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <chrono>
#include <memory>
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

void BM_OpenDraft20Layers4096(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto host = newHost();
        if (!host) {
            state.SkipWithError("no view");
            break;
        }
        state.ResumeTiming();
        const bool opened = openDraft(host->view.load(), g_draft);
        state.PauseTiming();
        const int layers = opened ? int(host->view.load()->context->layerManager->getLayers(0).size()) : 0;
        host.reset();
        state.ResumeTiming();
        if (!opened || layers != kLayers) {
            state.SkipWithError("the draft did not open with every layer");
            break;
        }
    }
    state.counters["peakMiB"] = peakResidentMiB();
}
BENCHMARK(BM_OpenDraft20Layers4096)->Unit(benchmark::kSecond)->Iterations(3);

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

// Writing a draft of 20 layers at 4096 x 4096 as a PSD file and opening that
// file again as a new draft, as the export and the PSD import do it, against
// GIMP opening the same file in batch mode. Reports seconds of each and the
// ratio of ours to GIMP's at the end. Run under Xvfb.
#include "Database.h"
#include "DraftEntity.h"
#include "EnginePaths.h"
#include "Layer.h"
#include "LayerManager.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PsdHelper.h"
#include "TaskQueueThread.h"
#include "draft_bench_helpers.h"
#include "view_bench_host.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace orv::bench;

constexpr int kPsdBenchSide = 4096;
constexpr int kPsdBenchLayers = 20;

QQuickWindow* g_psdWindow = nullptr;
DraftEntity* g_psdDraft = nullptr;
QString g_psdFile;
QString g_psdRoot;
double g_exportSeconds = 0;
double g_importSeconds = 0;
double g_gimpSeconds = 0;

std::unique_ptr<BenchHost> newPsdHost() { return newDraftBenchHost(g_psdWindow); }

bool onPsdIoThread(OrvGLView* view, const std::function<void()>& fn) { return onViewIoThread(view, fn, 1800000); }

bool openPsdBenchDraft(OrvGLView* view, DraftEntity* draft) { return openBenchDraft(view, draft, 1800000); }

bool paintPsdBenchLayers(OrvGLView* view) { return paintBenchLayers(view, kPsdBenchSide, kPsdBenchLayers); }

// The capture and the write, as the export's IO job does them.
bool exportPsd(OrvGLView* view, const QString& path)
{
    bool ok = false;
    onPsdIoThread(view, [&] {
        QImage capture = view->captureBitmap(0, kPsdBenchSide, kPsdBenchSide, 1.0f, false, false);
        if (capture.isNull())
            return;
        PsdHelper helper(view->context, path);
        ok = helper.write(-1, capture, view->compositeCanvas);
        if (!ok)
            std::fprintf(stderr, "PSD export failed: %s\n", qPrintable(helper.message()));
    });
    return ok;
}

void BM_ExportPsd20Layers4096(benchmark::State& state)
{
    auto host = newPsdHost();
    if (!host || !openPsdBenchDraft(host->view.load(), g_psdDraft)) {
        state.SkipWithError("the draft does not open");
        return;
    }
    OrvGLView* view = host->view.load();
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        if (!exportPsd(view, g_psdFile)) {
            state.SkipWithError("the export failed");
            break;
        }
        g_exportSeconds = double(timer.nsecsElapsed()) / 1e9;
    }
    state.counters["MiB"] = double(QFileInfo(g_psdFile).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ExportPsd20Layers4096)->Unit(benchmark::kSecond)->Iterations(2);

void BM_ImportPsd20Layers4096(benchmark::State& state)
{
    QElapsedTimer timer;
    for (auto _ : state) {
        state.PauseTiming();
        auto host = newPsdHost();
        NewDraftParams params;
        params.createFromPsd = g_psdFile;
        std::unique_ptr<DraftEntity> draft(DraftEntity::createNew(params));
        if (!host || !draft) {
            state.SkipWithError("no view or draft");
            break;
        }
        state.ResumeTiming();
        timer.start();
        const bool opened = openPsdBenchDraft(host->view.load(), draft.get());
        g_importSeconds = double(timer.nsecsElapsed()) / 1e9;
        state.PauseTiming();
        const QString error = host->view.load()->context->errorMessage;
        const int layers = opened ? int(host->view.load()->context->layerManager->getLayers(0).size()) : 0;
        host.reset();
        draft.reset();
        state.ResumeTiming();
        if (!opened || layers != kPsdBenchLayers) {
            std::fprintf(stderr, "PSD import: %d layers, %s\n", layers, qPrintable(error));
            state.SkipWithError("the PSD did not open with every layer");
            break;
        }
    }
}
BENCHMARK(BM_ImportPsd20Layers4096)->Unit(benchmark::kSecond)->Iterations(2);

void BM_GimpOpensPsd20Layers4096(benchmark::State& state)
{
    const QString load = QStringLiteral("(gimp-file-load RUN-NONINTERACTIVE \"%1\" \"%1\")").arg(g_psdFile);
    QElapsedTimer timer;
    for (auto _ : state) {
        QProcess gimp;
        gimp.setProcessChannelMode(QProcess::MergedChannels);
        timer.start();
        gimp.start(QStringLiteral("gimp-console-2.10"), {"-i", "-d", "-f", "-b", load, "-b", "(gimp-quit 0)"});
        if (!gimp.waitForFinished(1800000) || gimp.exitCode() != 0) {
            state.SkipWithError("GIMP did not open the file");
            break;
        }
        g_gimpSeconds = double(timer.nsecsElapsed()) / 1e9;
    }
}
BENCHMARK(BM_GimpOpensPsd20Layers4096)->Unit(benchmark::kSecond)->Iterations(2);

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
    g_psdRoot = root.path();
    g_psdFile = root.filePath(QStringLiteral("bench.psd"));
    orv::paths::setWorkRoot(root.path());
    orv::paths::createWorkFolders();
    Database::getInstance()->onInit();

    QQuickWindow window;
    window.resize(1024, 768);
    window.show();
    g_psdWindow = &window;

    // The draft every benchmark uses: painted and saved once, background
    // hidden so that the file holds the 20 layers only.
    NewDraftParams params;
    params.width = kPsdBenchSide;
    params.height = kPsdBenchSide;
    std::unique_ptr<DraftEntity> draft(DraftEntity::createNew(params));
    if (!draft)
        return 1;
    {
        auto host = newPsdHost();
        if (!host || !openPsdBenchDraft(host->view.load(), draft.get()))
            return 1;
        OrvGLView* view = host->view.load();
        bool painted = false;
        if (!runJob(view, [&] { painted = paintPsdBenchLayers(view); }, 600000) || !painted)
            return 1;
        {
            std::lock_guard<std::mutex> lock(draft->infoMutex);
            draft->currentDrawData().set_bgishide(true);
        }
        bool saved = false;
        if (!onPsdIoThread(view, [&] { saved = view->saveDraft_called_by_iothread(false, true, false); }) || !saved)
            return 1;
    }
    draft->openMode = 2;
    g_psdDraft = draft.get();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_gimpSeconds > 0)
        std::printf("PSD 20 x 4096^2: export %.2f s (%.2f x GIMP), import %.2f s (%.2f x GIMP), GIMP open %.2f s\n",
                    g_exportSeconds, g_exportSeconds / g_gimpSeconds, g_importSeconds,
                    g_importSeconds / g_gimpSeconds, g_gimpSeconds);
    g_psdDraft = nullptr;
    return 0;
}

// Saving and opening drafts of 5, 10, 20 and 40 layers at 4096 x 4096
// through the canvas view, as the view interface does it: the full save on
// the IO thread, then the opening of the stored draft in a fresh view. For
// the opening: the time to its first composed frame on screen, the time
// until everything is loaded, the view's own account of where the time
// went, and the memory it took, in a process that opened a small draft and
// then opens this one: the peak resident size during the opening and the
// size once it shows, above what the process held before it, against the
// layers' raw size and against what GIMP holds with the same layers.
// The peers, in the same run on the same pixels: the zstd command line
// decompressing each layer's pixels (compressed at the files' level), one
// process for all the layers of the draft, to /dev/null, and into files in
// memory (tmpfs), which hold the pixels as the opening does.
// Each opening and the peer that holds its pixels start from the same state
// of the memory they take (see MemoryState). And how fast an opening ends
// when the user goes back while the layers go up or once they show. Run
// under Xvfb.
#include "Database.h"
#include "DraftEntity.h"
#include "DraftIOHelpder.h"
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
#include "gimp_console.h"
#include "program_env.h"

#include <benchmark/benchmark.h>
#include <zstd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace orv::bench;

constexpr int kSide = 4096;
constexpr int64_t kLayerBytes = int64_t(kSide) * kSide * 4;
constexpr int kWaitMs = 600000;

QQuickWindow* g_window = nullptr;
QTemporaryDir* g_root = nullptr;

// A stored draft of a number of painted layers, and the same layers' pixels
// as zstd files for the peer.
struct StoredDraft {
    std::unique_ptr<DraftEntity> draft;
    QStringList zstdFiles;
};
std::map<int, StoredDraft> g_drafts;

// What the openings came to, by layer count, for the summary: medians,
// and the least of each.
struct OpenFigures {
    double firstFrame = 0;
    double loaded = 0;
    double zstd = 0;
    double zstdHeld = 0; // into memory
    double peakMiB = 0;
    double heldMiB = 0; // once loaded and shown
    double rawMiB = 0;
    double minFirstFrame = 0;
    double minLoaded = 0;
    double minZstd = 0;
    double minZstdHeld = 0;
    double minPeakMiB = 0;
    double minHeldMiB = 0;
};
// A virtual machine that hands its free memory back to its host does so
// for blocks free for a couple of seconds, and the first touch of a huge
// page from one costs some twenty times that of one still the guest's. An
// opening that followed a longer pause paid it, one right after memory was
// let go did not; the peer to /dev/null takes no fresh memory at all. So
// the opening and the peer holding its output each start from a state set
// on purpose: Warm, right after the bench touched and let go as many bytes
// as the opening holds, whose pages the next one takes; Cold, after a
// pause in which freed memory goes back. Where memory is not handed back,
// or the program takes no huge pages there, the two are alike.
enum MemoryState { Warm = 0, Cold = 1 };
const char* memoryStateName(int state) { return state == Cold ? "cold" : "warm"; }
constexpr int kColdPauseMs = 5000;

// By layer count and memory state.
std::map<std::pair<int, int>, OpenFigures> g_open;

void prepareMemory(int state, int64_t bytes)
{
    if (state == Cold) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kColdPauseMs));
        return;
    }
    // Asked as huge pages: their blocks, let go, serve faults of either size.
    void* at = mmap(nullptr, size_t(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED)
        return;
    madvise(at, size_t(bytes), MADV_HUGEPAGE);
    const unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    const int64_t share = (bytes / threads + 4095) & ~int64_t(4095);
    std::vector<std::thread> touching;
    for (unsigned i = 0; i < threads; ++i) {
        const int64_t begin = std::min(bytes, int64_t(i) * share);
        const int64_t length = std::min(bytes - begin, share);
        touching.emplace_back([at, begin, length] { std::memset(static_cast<char*>(at) + begin, 1, size_t(length)); });
    }
    for (std::thread& t : touching)
        t.join();
    munmap(at, size_t(bytes));
}

// /proc/self/status fields in MiB.
double statusMiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(key.size())) / 1024.0; // kB
    }
    return 0;
}

std::unique_ptr<BenchHost> newHost() { return newDraftBenchHost(g_window); }

// Lets the host go and waits until its view, which the render thread
// deletes after the item, is gone with its textures.
bool dropHost(std::unique_ptr<BenchHost>& host)
{
    if (!host)
        return true;
    const std::shared_ptr<BenchCallback> callback = host->callback;
    host.reset();
    return waitFor([&] { return callback->viewGone.load(); }, kWaitMs);
}

bool onIoThread(OrvGLView* view, const std::function<void()>& fn) { return onViewIoThread(view, fn, kWaitMs); }

bool openDraft(OrvGLView* view, DraftEntity* draft) { return openBenchDraft(view, draft, kWaitMs); }

// The layers' pixels, each a zstd frame at the layer files' level.
QStringList writeZstdLayers(int layers, const QString& folder)
{
    QStringList files;
    std::vector<uint8_t> pixels;
    std::vector<char> packed(ZSTD_compressBound(size_t(kLayerBytes)));
    for (int i = 0; i < layers; ++i) {
        benchLayerPixels(kSide, i, pixels);
        const size_t size =
            ZSTD_compress(packed.data(), packed.size(), pixels.data(), pixels.size(), DraftIOHelpder::kZstdLevel);
        QFile file(QStringLiteral("%1/layer%2.zst").arg(folder).arg(i));
        if (ZSTD_isError(size) || !file.open(QIODevice::WriteOnly) || file.write(packed.data(), qint64(size)) != qint64(size))
            return {};
        files << file.fileName();
    }
    return files;
}

// A new draft of that many layers, opened, painted and saved once.
// A new draft of side x side and that many layers, painted and saved once.
std::unique_ptr<DraftEntity> paintedDraft(int side, int layers)
{
    NewDraftParams params;
    params.width = side;
    params.height = side;
    std::unique_ptr<DraftEntity> draft(DraftEntity::createNew(params));
    if (!draft)
        return nullptr;
    auto host = newHost();
    if (!host || !openDraft(host->view.load(), draft.get()))
        return nullptr;
    OrvGLView* view = host->view.load();
    bool painted = false;
    if (!runJob(view, [&] { painted = paintBenchLayers(view, side, layers); }, kWaitMs) || !painted)
        return nullptr;
    bool saved = false;
    if (!onIoThread(view, [&] { saved = view->saveDraft_called_by_iothread(false, true, false); }) || !saved)
        return nullptr;
    if (!dropHost(host))
        return nullptr;
    draft->openMode = 2;
    return draft;
}

// The small draft a fresh process opens first, so that what it measures of
// the next opening is that opening's, not the first use of the programs.
std::unique_ptr<DraftEntity> g_warmUp;

StoredDraft* storedDraft(int layers)
{
    auto found = g_drafts.find(layers);
    if (found != g_drafts.end())
        return found->second.draft ? &found->second : nullptr;
    StoredDraft& stored = g_drafts[layers];
    std::unique_ptr<DraftEntity> draft = paintedDraft(kSide, layers);
    if (!draft)
        return nullptr;
    const QString folder = g_root->filePath(QStringLiteral("zstd%1").arg(layers));
    if (!QDir().mkpath(folder))
        return nullptr;
    stored.zstdFiles = writeZstdLayers(layers, folder);
    if (stored.zstdFiles.isEmpty())
        return nullptr;
    stored.draft = std::move(draft);
    return &stored;
}

// The peer: one zstd process decompressing every layer, its seconds or -1.
double timedZstd(const QStringList& arguments)
{
    QProcess zstd;
    zstd.setStandardOutputFile(QProcess::nullDevice());
    const auto begin = std::chrono::steady_clock::now();
    zstd.start(QStringLiteral("zstd"), arguments);
    if (!zstd.waitForFinished(kWaitMs) || zstd.exitStatus() != QProcess::NormalExit || zstd.exitCode() != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// To /dev/null.
double zstdSeconds(const QStringList& files) { return timedZstd(QStringList{"-d", "-q", "-c"} + files); }

// Holding its output, as the opening does: each layer to a file in memory.
// The files go once timed, so that their pages are free again before the
// next state is set.
double zstdHeldSeconds(const QStringList& files)
{
    QTemporaryDir out(QStringLiteral("/dev/shm/orv-bench-XXXXXX"));
    if (!out.isValid())
        return -1;
    const double took = timedZstd(QStringList{"-d", "-q", "-f", "--output-dir-flat", out.path()} + files);
    return took >= 0 && out.remove() ? took : -1;
}

// The moment the first frame composed after the opening reached the screen:
// the swap that follows the view's first composition.
class FirstFrameWatch {
public:
    explicit FirstFrameWatch(OrvGLView* view)
        : m_view(view)
    {
        m_connection = QObject::connect(g_window, &QQuickWindow::frameSwapped, g_window, [this] {
            int64_t unset = 0;
            if (m_view->openTimes->firstFrameNs() > 0 && m_swappedNs.compare_exchange_strong(unset, TaskThread::steadyNowNs()))
                wakeHost();
        }, Qt::DirectConnection);
    }
    ~FirstFrameWatch() { QObject::disconnect(m_connection); }
    int64_t swappedNs() const { return m_swappedNs.load(); }

private:
    OrvGLView* m_view;
    QMetaObject::Connection m_connection;
    std::atomic<int64_t> m_swappedNs{0};
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double least(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

// GIMP holding the same layers: the layers as PNG files, loaded as the
// layers of one image. What GIMP holds is its resident size once they are
// in (read while it waits), above what it holds with an empty image: its
// peak comes from its start, not from the layers.
double gimpHeldMiB(const QString& loadCommands)
{
    orv::test::GimpFolder folder({QStringLiteral("file-png")});
    if (!folder.isValid())
        return -1;
    const QString script = QStringLiteral("(let* ((img (car (gimp-image-new %1 %1 RGB)))) %2 (gimp-message \"held\") "
                                          "(usleep 5000000))")
                               .arg(kSide)
                               .arg(loadCommands);
    QProcess gimp;
    gimp.setProcessEnvironment(folder.environment());
    gimp.setProcessChannelMode(QProcess::MergedChannels);
    gimp.start(orv::test::gimpConsoleProgram(), {QStringLiteral("-i"), QStringLiteral("-d"), QStringLiteral("-f"),
                                                 QStringLiteral("-b"), script, QStringLiteral("-b"),
                                                 QStringLiteral("(gimp-quit 0)")});
    QByteArray output;
    double held = -1;
    const bool seen = waitFor(
        [&] {
            output += gimp.readAll();
            if (!output.contains("held"))
                return gimp.state() == QProcess::NotRunning;
            std::ifstream status(QStringLiteral("/proc/%1/status").arg(gimp.processId()).toStdString());
            std::string line;
            while (std::getline(status, line))
                if (line.rfind("VmRSS:", 0) == 0)
                    held = std::stod(line.substr(6)) / 1024.0;
            return true;
        },
        kWaitMs);
    gimp.waitForFinished(kWaitMs);
    return seen ? held : -1;
}

std::map<int, double> g_gimpMiB; // by layer count

void BM_GimpHoldsTheLayers(benchmark::State& state)
{
    const int layers = int(state.range(0));
    if (orv::test::gimpConsoleProgram().isEmpty()) {
        state.SkipWithError("no gimp-console");
        return;
    }
    const QString folder = g_root->filePath(QStringLiteral("png%1").arg(layers));
    QDir().mkpath(folder);
    std::vector<uint8_t> pixels;
    QString load;
    for (int i = 0; i < layers; ++i) {
        const QString png = QStringLiteral("%1/layer%2.png").arg(folder).arg(i);
        if (!QFileInfo::exists(png)) {
            benchLayerPixels(kSide, i, pixels);
            // Rows bottom-up: the picture is the texture turned upright.
            QImage image(pixels.data(), kSide, kSide, QImage::Format_RGBA8888_Premultiplied);
            if (!image.mirrored().save(png, "PNG", 90)) {
                state.SkipWithError("could not write the layers as PNG");
                return;
            }
        }
        load += QStringLiteral(" (gimp-image-insert-layer img (car (gimp-file-load-layer RUN-NONINTERACTIVE img \"%1\")) 0 0)")
                    .arg(png);
    }
    std::vector<double> peaks;
    for (auto _ : state) {
        const double empty = gimpHeldMiB({});
        const double loaded = gimpHeldMiB(load);
        if (empty < 0 || loaded < 0) {
            state.SkipWithError("GIMP did not load the layers");
            return;
        }
        peaks.push_back(loaded - empty);
    }
    g_gimpMiB[layers] = median(peaks);
    state.counters["gimpMiB"] = g_gimpMiB[layers];
}
BENCHMARK(BM_GimpHoldsTheLayers)->Arg(5)->Arg(20)->Unit(benchmark::kSecond)->Iterations(2);

// Memory is measured in a process of its own that opens the draft once: in
// this one, textures of views already gone are let go only as later frames
// run, which would blur what one opening needs. The child reports its peak
// and its resident size once the draft shows, each above what it held with
// its window and empty view up, before the opening.
constexpr char kOpenOnce[] = "--open-once";

// Writes the draft's info record beside the drafts, for a child to find it.
QString writeInfo(DraftEntity& draft)
{
    const QString info = g_root->filePath(draft.getId() + QStringLiteral(".info"));
    QFile file(info);
    if (!file.open(QIODevice::WriteOnly) || file.write(draft.infoToBytes()) < 0)
        return {};
    return info;
}

bool measureOpenInFreshProcess(const StoredDraft& stored, double& peakMiB, double& heldMiB)
{
    if (!g_warmUp)
        g_warmUp = paintedDraft(512, 1);
    const QString warmUpInfo = g_warmUp ? writeInfo(*g_warmUp) : QString();
    const QString info = writeInfo(*stored.draft);
    if (warmUpInfo.isEmpty() || info.isEmpty())
        return false;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(kOpenOnce), g_root->path(), g_warmUp->getId(),
                                                          warmUpInfo, stored.draft->getId(), info});
    if (!child.waitForFinished(kWaitMs) || child.exitCode() != 0)
        return false;
    const QStringList words = QString::fromLatin1(child.readAllStandardOutput()).split(QLatin1Char(' '));
    const int at = words.indexOf(QStringLiteral("memory"));
    if (at < 0 || at + 2 >= words.size())
        return false;
    peakMiB = words[at + 1].toDouble();
    heldMiB = words[at + 2].toDouble();
    return true;
}

// The child: opens the warm-up draft and lets it go, then opens the draft
// measured once, prints "memory <peak MiB> <held MiB>" and exits.
std::unique_ptr<DraftEntity> draftOf(const QString& id, const QString& infoPath)
{
    QFile infoFile(infoPath);
    ExportDraftInfo info;
    if (!infoFile.open(QIODevice::ReadOnly) || !info.ParseFromString(infoFile.readAll().toStdString()))
        return nullptr;
    std::unique_ptr<DraftEntity> draft(DraftEntity::fromFolderInfo(id, info));
    if (draft)
        draft->openMode = 2;
    return draft;
}

int openOnce(const QString& root, const QString& warmUpId, const QString& warmUpInfo, const QString& id,
             const QString& infoPath)
{
    orv::paths::setWorkRoot(root);
    Database::getInstance()->onInit();
    std::unique_ptr<DraftEntity> warmUp = draftOf(warmUpId, warmUpInfo);
    std::unique_ptr<DraftEntity> draft = draftOf(id, infoPath);
    if (!warmUp || !draft)
        return 2;
    {
        auto first = newHost();
        if (!first || !openDraft(first->view.load(), warmUp.get()) || !dropHost(first))
            return 3;
    }
    auto host = newHost();
    if (!host)
        return 4;
    OrvGLView* view = host->view.load();
    FirstFrameWatch watch(view);
    malloc_trim(0);
    const double before = statusMiB("VmRSS");
    std::ofstream("/proc/self/clear_refs") << "5";
    if (!openDraft(view, draft.get()) || !waitFor([&] { return watch.swappedNs() != 0; }, kWaitMs))
        return 5;
    std::printf("memory %.1f %.1f\n", statusMiB("VmHWM") - before, statusMiB("VmRSS") - before);
    std::fflush(stdout);
    // The process ends here: its teardown is not what is measured.
    std::_Exit(0);
}

void markEveryLayerModified(OrvGLView* view)
{
    for (Layer* layer : view->context->layerManager->getLayers(0))
        if (OrvCanvas* canvas = layer->getCanvas(false))
            canvas->setModified(true);
}

void BM_SaveDraft(benchmark::State& state)
{
    const int layers = int(state.range(0));
    StoredDraft* stored = storedDraft(layers);
    auto host = newHost();
    if (!stored || !host || !openDraft(host->view.load(), stored->draft.get())) {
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
    dropHost(host);
}
BENCHMARK(BM_SaveDraft)->Arg(20)->Unit(benchmark::kSecond)->Iterations(3);

double seconds(int64_t ns) { return double(ns) / 1e9; }

void BM_OpenDraft(benchmark::State& state)
{
    const int layers = int(state.range(0));
    const int memory = int(state.range(1));
    StoredDraft* stored = storedDraft(layers);
    if (!stored) {
        state.SkipWithError("no stored draft");
        return;
    }
    // The layers, the composite and the work canvases.
    const int64_t openingBytes = (layers + 4) * kLayerBytes;
    std::vector<double> firstFrames, loadedTimes, zstdTimes, zstdHeldTimes, peaks, helds;
    std::array<double, DraftOpenTimes::StepCount> steps{};
    for (auto _ : state) {
        state.PauseTiming();
        const double zstd = zstdSeconds(stored->zstdFiles);
        prepareMemory(memory, openingBytes);
        const double zstdHeld = zstdHeldSeconds(stored->zstdFiles);
        if (zstd < 0 || zstdHeld < 0) {
            state.SkipWithError("zstd failed");
            break;
        }
        zstdTimes.push_back(zstd);
        zstdHeldTimes.push_back(zstdHeld);
        auto host = newHost();
        if (!host) {
            state.SkipWithError("no view");
            break;
        }
        OrvGLView* view = host->view.load();
        auto watch = std::make_unique<FirstFrameWatch>(view);
        prepareMemory(memory, openingBytes);
        state.ResumeTiming();
        const int64_t start = TaskThread::steadyNowNs();
        const bool opened = openDraft(view, stored->draft.get());
        const int64_t loadedAt = TaskThread::steadyNowNs();
        const bool shown = opened && waitFor([&] { return watch->swappedNs() != 0; }, kWaitMs);
        state.PauseTiming();
        firstFrames.push_back(seconds(watch->swappedNs() - start));
        loadedTimes.push_back(seconds(loadedAt - start));
        for (int step = 0; step < DraftOpenTimes::StepCount; ++step)
            steps[size_t(step)] += seconds(view->openTimes->total(step));
        const int count = opened ? int(view->context->layerManager->getLayers(0).size()) : 0;
        watch.reset();
        dropHost(host);
        state.ResumeTiming();
        if (!opened || !shown || count != layers) {
            state.SkipWithError("the draft did not open with every layer and show it");
            break;
        }
        // What the opening holds does not depend on how fast its pages come.
        if (memory == Cold)
            continue;
        double peak = 0, held = 0;
        if (!measureOpenInFreshProcess(*stored, peak, held)) {
            state.SkipWithError("the opening in a fresh process did not report its memory");
            break;
        }
        peaks.push_back(peak);
        helds.push_back(held);
    }
    const auto average = [](double value) { return benchmark::Counter(value, benchmark::Counter::kAvgIterations); };
    OpenFigures& f = g_open[{layers, memory}];
    f.firstFrame = median(firstFrames);
    f.loaded = median(loadedTimes);
    f.zstd = median(zstdTimes);
    f.zstdHeld = median(zstdHeldTimes);
    f.peakMiB = median(peaks);
    f.heldMiB = median(helds);
    f.rawMiB = double(kLayerBytes) * layers / (1024.0 * 1024.0);
    f.minFirstFrame = least(firstFrames);
    f.minLoaded = least(loadedTimes);
    f.minZstd = least(zstdTimes);
    f.minZstdHeld = least(zstdHeldTimes);
    f.minPeakMiB = least(peaks);
    f.minHeldMiB = least(helds);
    state.counters["firstFrame_s"] = f.firstFrame;
    state.counters["loaded_s"] = f.loaded;
    state.counters["zstd_s"] = f.zstd;
    state.counters["zstdHeld_s"] = f.zstdHeld;
    state.counters["firstFrame_x_zstd"] = f.zstd > 0 ? f.firstFrame / f.zstd : 0;
    state.counters["loaded_x_zstd"] = f.zstd > 0 ? f.loaded / f.zstd : 0;
    state.counters["firstFrame_x_zstdHeld"] = f.zstdHeld > 0 ? f.firstFrame / f.zstdHeld : 0;
    state.counters["loaded_x_zstdHeld"] = f.zstdHeld > 0 ? f.loaded / f.zstdHeld : 0;
    if (memory == Warm) {
        state.counters["peakMiB"] = f.peakMiB;
        state.counters["peak_x_raw"] = f.peakMiB / f.rawMiB;
        state.counters["heldMiB"] = f.heldMiB;
    }
    for (int step = 0; step < DraftOpenTimes::StepCount; ++step)
        state.counters[std::string(DraftOpenTimes::stepName(step)) + "_s"] = average(steps[size_t(step)]);
}
BENCHMARK(BM_OpenDraft)
    ->ArgNames({"layers", "cold"})
    ->ArgsProduct({{5, 10, 20, 40}, {Warm, Cold}})
    ->Unit(benchmark::kSecond)
    ->Iterations(3);

// The user goes back while the draft loads: the time from the cancel to the
// end of the opening, the cancel given once a few layers are in (range 0) or
// once the layers show and the rest is still being made (range 1).
void BM_CancelOpenDraft20Layers(benchmark::State& state)
{
    const bool afterShown = state.range(0) == 1;
    StoredDraft* stored = storedDraft(20);
    if (!stored) {
        state.SkipWithError("no stored draft");
        return;
    }
    DraftEntity* draft = stored->draft.get();
    for (auto _ : state) {
        state.PauseTiming();
        auto host = newHost();
        if (!host) {
            state.SkipWithError("no view");
            break;
        }
        OrvGLView* view = host->view.load();
        view->context->draft = draft;
        draft->paintContext = view->context;
        auto done = std::make_shared<std::atomic<bool>>(false);
        view->context->ioThread->post([view, done] {
            view->initDraft_called_by_iothread();
            *done = true;
            wakeHost();
        });
        const bool started = waitFor(
            [&] {
                return (afterShown ? view->openTimes->shownNs() > 0 : view->openTimes->total(DraftOpenTimes::Upload) > 0)
                    || *done;
            },
            kWaitMs);
        state.ResumeTiming();
        view->context->cancelLoad = true;
        const bool ended = waitFor([&] { return done->load(); }, kWaitMs);
        state.PauseTiming();
        const bool cancelled = !view->draftLoaded.load();
        dropHost(host);
        state.ResumeTiming();
        if (!started || !ended || !cancelled) {
            state.SkipWithError("the opening did not stop on the cancel");
            break;
        }
    }
}
BENCHMARK(BM_CancelOpenDraft20Layers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    orv::bench::useTheProgramsRenderSetup(argv);
    QGuiApplication app(argc, argv);
    QQuickWindow window;
    window.resize(1024, 768);
    window.show();
    g_window = &window;
    if (argc == 7 && QLatin1String(argv[1]) == QLatin1String(kOpenOnce)) {
        InstalledBenchBrush brush{Brush()};
        return openOnce(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                        QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]),
                        QString::fromLocal8Bit(argv[6]));
    }

    QTemporaryDir root;
    if (!root.isValid())
        return 1;
    g_root = &root;
    orv::paths::setWorkRoot(root.path());
    orv::paths::createWorkFolders();
    Database::getInstance()->onInit();

    InstalledBenchBrush brush{Brush()};

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (!g_open.empty()) {
        const QByteArray tunables = orv::test::runningTunables(::getpid());
        std::printf("\nopening %dx%d drafts (median), against zstd -d of the same layers in the same run, to /dev/null "
                    "and into memory; huge pages %s (GLIBC_TUNABLES \"%s\"):\n",
                    kSide, kSide, tunables.contains("glibc.malloc.hugetlb=1") ? "asked for" : "not asked for",
                    tunables.constData());
        for (const auto& [key, f] : g_open) {
            const auto [layers, memory] = key;
            std::printf("  %2d layers, %s  first frame %.2f s (%.2fx zstd, %.2fx zstd into memory)  loaded %.2f s "
                        "(%.2fx, %.2fx)  zstd %.2f s, into memory %.2f s\n",
                        layers, memoryStateName(memory), f.firstFrame, f.firstFrame / f.zstd,
                        f.firstFrame / f.zstdHeld, f.loaded, f.loaded / f.zstd, f.loaded / f.zstdHeld, f.zstd,
                        f.zstdHeld);
            std::printf("             least: first frame %.2f s  loaded %.2f s  zstd %.2f s, into memory %.2f s\n",
                        f.minFirstFrame, f.minLoaded, f.minZstd, f.minZstdHeld);
            if (memory != Warm)
                continue;
            std::printf("             peak +%.0f MiB (%.2fx the raw %.0f MiB, least %.2fx), held +%.0f MiB once open (least +%.0f)",
                        f.peakMiB, f.peakMiB / f.rawMiB, f.rawMiB, f.minPeakMiB / f.rawMiB, f.heldMiB, f.minHeldMiB);
            if (const auto gimp = g_gimpMiB.find(layers); gimp != g_gimpMiB.end())
                std::printf("; GIMP holds +%.0f MiB (ours %.2fx at peak, %.2fx held)", gimp->second,
                            f.peakMiB / gimp->second, f.heldMiB / gimp->second);
            std::printf("\n");
        }
    }
    g_drafts.clear();
    g_warmUp.reset();
    g_window = nullptr;
    return 0;
}

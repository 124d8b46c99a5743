// Saving and loading a 4096 x 4096 RGBA8 layer through its layer pixel
// file, for painting-like content (strokes over an empty layer) and for
// noisy content, against plain zstd at the file's level on the same bytes,
// one call on one thread, and against zstd with as many worker threads as
// our pool has (zstd -T); the figures are our throughput as a multiple of
// each.
// The save runs the whole path: chunked read-back, compression on the
// worker pool, the file write on the IO thread and its move into place; a
// whole draft of several layers shows the layers' compression overlapping.
//
// Needs a display (xvfb-run -a). ORV_BENCH_DIR picks the folder the draft
// lives in (default: a temporary folder; /dev/shm leaves the disk out).
#include "DraftEntity.h"
#include "DraftIOHelpder.h"
#include "GLTexture.h"
#include "Layer.h"
#include "LayerFilePool.h"
#include "LayerFilePrefetch.h"
#include "LayerItemRegistry.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "PaintContext.h"
#include "PaintContextLinks.h"
#include "SaveDraftLayersDataUtil.h"
#include "TaskQueueThread.h"
#include "common/CommonHelpers.h"

#include "bench_paint_context.h"
#include "gl_bench_main.h"

#include <benchmark/benchmark.h>
#include <zstd.h>

#include <QDir>
#include <QThreadPool>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <future>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {
constexpr int kSide = 4096;
constexpr int64_t kBytes = int64_t(kSide) * kSide * 4;
constexpr int kDraftLayers = 4;
enum Content { Painting = 0, Noise = 1 };
const char* const kContentNames[] = {"painting", "noise"};

// The benchmark thread stands in for the render thread.
class BenchView : public PaintViewLink {
public:
    uint32_t renderThreadId() const override { return thread; }
    void queueEvent(const std::function<void()>&, const QString&, bool) override {}
    LayerOrGroupItem* activeItem() override { return nullptr; }
    void activateAncestor(LayerOrGroupItem*) override {}
    uint32_t thread = currentThreadId();
};

// Strokes of round, soft-edged dabs along wandering paths, composited
// premultiplied over a transparent layer.
std::vector<uint8_t> paintingPixels(uint32_t seed)
{
    std::vector<uint8_t> px(size_t(kBytes), 0);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int stroke = 0; stroke < 60; ++stroke) {
        float x = unit(gen) * kSide;
        float y = unit(gen) * kSide;
        float angle = unit(gen) * 6.283f;
        const float radius = 4.0f + unit(gen) * 48.0f;
        const float colour[3] = {unit(gen), unit(gen), unit(gen)};
        const float opacity = 0.4f + 0.6f * unit(gen);
        for (int dab = 0; dab < 400; ++dab) {
            angle += (unit(gen) - 0.5f) * 0.3f;
            x += std::cos(angle) * radius * 0.35f;
            y += std::sin(angle) * radius * 0.35f;
            const int x0 = std::max(0, int(x - radius)), x1 = std::min(kSide - 1, int(x + radius));
            const int y0 = std::max(0, int(y - radius)), y1 = std::min(kSide - 1, int(y + radius));
            for (int py = y0; py <= y1; ++py) {
                for (int px_ = x0; px_ <= x1; ++px_) {
                    const float d = std::hypot(px_ - x, py - y) / radius;
                    if (d >= 1.0f)
                        continue;
                    const float a = opacity * std::min(1.0f, (1.0f - d) * 3.0f) * 0.25f;
                    uint8_t* p = &px[(size_t(py) * kSide + px_) * 4];
                    for (int c = 0; c < 3; ++c)
                        p[c] = uint8_t(std::lround(colour[c] * a * 255.0f + p[c] * (1.0f - a)));
                    p[3] = uint8_t(std::lround(a * 255.0f + p[3] * (1.0f - a)));
                }
            }
        }
    }
    return px;
}

// A gradient under fine grain: every pixel differs a little.
std::vector<uint8_t> noisyPixels(uint32_t seed)
{
    std::vector<uint8_t> px(static_cast<size_t>(kBytes));
    std::mt19937 gen(seed);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            uint8_t* p = &px[(size_t(y) * kSide + x) * 4];
            const uint32_t r = gen();
            p[0] = uint8_t((x * 255 / kSide + (r & 31)) & 255);
            p[1] = uint8_t((y * 255 / kSide + ((r >> 5) & 31)) & 255);
            p[2] = uint8_t((128 + ((r >> 10) & 31)) & 255);
            p[3] = 255;
        }
    }
    return px;
}

struct Fixture {
    QString folder;
    std::unique_ptr<QTemporaryDir> temporary;
    BenchView view;
    std::unique_ptr<PaintContext> context;
    std::unique_ptr<LayerManager> manager;
    DraftEntity draft;
    std::unique_ptr<SaveDraftLayersDataUtil> util;
    std::vector<uint8_t> pixels[2];
    std::unique_ptr<OrvCanvas> canvases[2];
    std::vector<LayerOrGroupItem*> draftLayers;
};
Fixture* g = nullptr;

// Mean wall time per iteration of each benchmark, for the ratios.
std::map<std::string, double> g_seconds;
std::map<std::string, std::string> g_ratios;

void waitForIo()
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ran = done->get_future();
    g->context->ioThread->post([done] { done->set_value(); });
    ran.wait();
}

void setUp()
{
    g = new Fixture;
    const QByteArray chosen = qgetenv("ORV_BENCH_DIR");
    if (chosen.isEmpty()) {
        g->temporary = std::make_unique<QTemporaryDir>();
        g->folder = g->temporary->path();
    } else {
        g->temporary = std::make_unique<QTemporaryDir>(QString::fromLocal8Bit(chosen) + "/orv-bench-XXXXXX");
        g->folder = g->temporary->path();
    }
    g->context = std::make_unique<PaintContext>();
    orv::bench::makeTexturesAsTheProgram(*g->context);
    g->context->view = &g->view;
    g->manager = std::make_unique<LayerManager>(g->context.get());
    g->manager->canvasState = [] { return LayerCanvasState{kSide, kSide, 0}; };
    g->context->layerManager = g->manager.get();
    g->draft.folderPath = g->folder + "/draft";
    QDir().mkpath(g->draft.folderPath);
    g->context->draft = &g->draft;
    g->util = std::make_unique<SaveDraftLayersDataUtil>(g->context.get());
    g->pixels[Painting] = paintingPixels(1);
    g->pixels[Noise] = noisyPixels(2);
    for (int content : {Painting, Noise}) {
        g->canvases[content] = std::make_unique<OrvCanvas>(g->context.get());
        g->canvases[content]->resize(kSide, kSide, RGBA8);
        g->canvases[content]->setTextureData(g->pixels[content].data(), kBytes, 0, 0, kSide, kSide);
    }
    for (int i = 0; i < kDraftLayers; ++i) {
        NewLayerParams p;
        p.id = QStringLiteral("layer%1").arg(i);
        LayerOrGroupItem* item = g->manager->createLayer(p);
        const std::vector<uint8_t> pixels = paintingPixels(10 + i);
        item->getLayerCanvas(false)->setTextureData(pixels.data(), kBytes, 0, 0, kSide, kSide);
        item->layer->setContentRect(OrvRect(0, 0, kSide, kSide));
        g->draftLayers.push_back(item);
    }
    waitForIo();
}

void tearDown()
{
    waitForIo();
    g->util.reset();
    for (auto& canvas : g->canvases)
        canvas.reset();
    g->manager.reset();
    LayerItemRegistry::clearLayerItemRegistry(g->context.get());
    g->context->view = nullptr;
    g->context.reset();
    delete g;
    g = nullptr;
}

double meanSeconds(const benchmark::State& state, std::chrono::steady_clock::duration total)
{
    return std::chrono::duration<double>(total).count() / double(std::max<int64_t>(1, state.iterations()));
}

// The threads of our pool, and so of the zstd peer that may use as many.
int poolThreads() { return layerFilePool().maxThreadCount(); }

// The zstd peer of a figure that uses as many threads as our pool:
// "zstd_compress/x" -> "zstd_compress_T/x".
std::string threadedPeer(const std::string& baseline)
{
    const size_t slash = baseline.find('/');
    return slash == std::string::npos ? std::string() : baseline.substr(0, slash) + "_T" + baseline.substr(slash);
}

void report(benchmark::State& state, const std::string& name, const std::string& baseline, double seconds,
            int64_t bytes)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    // With repetitions the fastest run of each stands: the machine's other
    // work only ever adds time.
    const auto own = g_seconds.find(name);
    if (own != g_seconds.end())
        seconds = std::min(seconds, own->second);
    g_seconds[name] = seconds;
    const auto found = g_seconds.find(baseline);
    if (found == g_seconds.end() || baseline.empty())
        return;
    // Our throughput as a multiple of one zstd thread's, and of zstd's with
    // the pool's threads where zstd can use them.
    const double ratio = found->second / seconds;
    state.counters["x_zstd_throughput"] = ratio;
    char text[320];
    int used = std::snprintf(text, sizeof text, "%8.1f MB/s  %.2fx zstd's throughput (%s: %.1f ms vs %.1f ms)",
                             double(bytes) / seconds / 1e6, ratio, baseline.c_str(), seconds * 1e3,
                             found->second * 1e3);
    const auto threaded = g_seconds.find(threadedPeer(baseline));
    if (threaded != g_seconds.end() && used > 0 && used < int(sizeof text)) {
        state.counters["x_zstd_T_throughput"] = threaded->second / seconds;
        std::snprintf(text + used, sizeof text - size_t(used), "; %.2fx zstd -T%d's (%.1f ms)",
                      threaded->second / seconds, poolThreads(), threaded->second * 1e3);
    }
    g_ratios[name] = text;
}
} // namespace

// Plain zstd on the same bytes, one call on one thread, at the file's level,
// into a buffer kept across iterations.
static void BM_ZstdCompress(benchmark::State& state)
{
    const int content = int(state.range(0));
    const std::vector<uint8_t>& src = g->pixels[content];
    std::vector<char> dst(ZSTD_compressBound(src.size()));
    size_t packed = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        packed = ZSTD_compress(dst.data(), dst.size(), src.data(), src.size(), DraftIOHelpder::kZstdLevel);
        benchmark::DoNotOptimize(packed);
    }
    state.counters["ratio"] = double(src.size()) / double(packed);
    report(state, std::string("zstd_compress/") + kContentNames[content], {},
           meanSeconds(state, std::chrono::steady_clock::now() - begin), kBytes);
}
BENCHMARK(BM_ZstdCompress)->Arg(Painting)->Arg(Noise)->Unit(benchmark::kMillisecond)->UseRealTime();

// zstd with as many worker threads as our pool has (zstd -T), on the same
// bytes at the same level.
static void BM_ZstdCompressThreads(benchmark::State& state)
{
    const int content = int(state.range(0));
    const std::vector<uint8_t>& src = g->pixels[content];
    std::vector<char> dst(ZSTD_compressBound(src.size()));
    std::unique_ptr<ZSTD_CCtx, size_t (*)(ZSTD_CCtx*)> cctx(ZSTD_createCCtx(), ZSTD_freeCCtx);
    ZSTD_CCtx_setParameter(cctx.get(), ZSTD_c_compressionLevel, DraftIOHelpder::kZstdLevel);
    if (ZSTD_isError(ZSTD_CCtx_setParameter(cctx.get(), ZSTD_c_nbWorkers, poolThreads()))) {
        state.SkipWithError("this zstd has no worker threads");
        return;
    }
    size_t packed = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        packed = ZSTD_compress2(cctx.get(), dst.data(), dst.size(), src.data(), src.size());
        if (ZSTD_isError(packed)) {
            state.SkipWithError("zstd failed");
            break;
        }
        benchmark::DoNotOptimize(packed);
    }
    state.counters["threads"] = poolThreads();
    state.counters["ratio"] = double(src.size()) / double(std::max<size_t>(1, packed));
    report(state, std::string("zstd_compress_T/") + kContentNames[content], {},
           meanSeconds(state, std::chrono::steady_clock::now() - begin), kBytes);
}
BENCHMARK(BM_ZstdCompressThreads)->Arg(Painting)->Arg(Noise)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_ZstdDecompress(benchmark::State& state)
{
    const int content = int(state.range(0));
    const std::vector<uint8_t>& src = g->pixels[content];
    std::vector<char> packed(ZSTD_compressBound(src.size()));
    packed.resize(ZSTD_compress(packed.data(), packed.size(), src.data(), src.size(), DraftIOHelpder::kZstdLevel));
    std::vector<char> out(src.size());
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(ZSTD_decompress(out.data(), out.size(), packed.data(), packed.size()));
    report(state, std::string("zstd_decompress/") + kContentNames[content], {},
           meanSeconds(state, std::chrono::steady_clock::now() - begin), kBytes);
}
BENCHMARK(BM_ZstdDecompress)->Arg(Painting)->Arg(Noise)->Unit(benchmark::kMillisecond)->UseRealTime();

// Read-back, compression, file write and move, until the IO thread is done.
static void BM_SaveLayer(benchmark::State& state)
{
    const int content = int(state.range(0));
    OrvCanvas* canvas = g->canvases[content].get();
    LayerInfo record;
    record.set_id(kContentNames[content]);
    const QString path = g->draft.getLayersDirPath() + '/' + kContentNames[content];
    const int64_t budget = SaveDraftLayersDataUtil::stripByteBudget(kSide, kSide);
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        canvas->setModified(true);
        const int code = g->util->saveDraftLayer_run_on_gl_thread(&record, canvas, path, OrvRect(0, 0, kSide, kSide),
                                                                  budget, true, nullptr);
        waitForIo();
        if (code != 0)
            state.SkipWithError("save failed");
    }
    const std::string name = std::string("save/") + kContentNames[content];
    report(state, name, std::string("zstd_compress/") + kContentNames[content],
           meanSeconds(state, std::chrono::steady_clock::now() - begin), kBytes);
}
BENCHMARK(BM_SaveLayer)->Arg(Painting)->Arg(Noise)->Unit(benchmark::kMillisecond)->UseRealTime();

// The layer pixel file read whole with its sections decompressed, as the
// canvas view's loader reads it (before the upload), into blocks kept from
// one file to the next as the loader keeps them.
static void BM_LoadLayer(benchmark::State& state)
{
    const int content = int(state.range(0));
    const QString path = g->draft.getLayersDirPath() + '/' + kContentNames[content];
    RecycledBlocks blocks;
    int64_t total = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::unique_ptr<DecodedLayerFile> file = DecodedLayerFile::read(path, nullptr, &blocks);
        if (file->magic != QLatin1String("orv") || file->damaged || file->sections.empty()) {
            state.SkipWithError("no layer file; run the save first");
            break;
        }
        for (const DraftSection& s : file->sections)
            total += s.rawSize;
    }
    benchmark::DoNotOptimize(total);
    const std::string name = std::string("load/") + kContentNames[content];
    report(state, name, std::string("zstd_decompress/") + kContentNames[content],
           meanSeconds(state, std::chrono::steady_clock::now() - begin), kBytes);
}
BENCHMARK(BM_LoadLayer)->Arg(Painting)->Arg(Noise)->Unit(benchmark::kMillisecond)->UseRealTime();

// Saving a draft of several painted layers: every layer's strips compress
// on the pool at once; the IO thread writes the files one after another.
static void BM_SaveDraft(benchmark::State& state)
{
    OrvRect selection;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (LayerOrGroupItem* item : g->draftLayers)
            item->getLayerCanvas(false)->setModified(true);
        const SaveLayerDataResult result =
            g->util->saveDraftLayers_run_on_gl_thread(nullptr, selection, kSide, kSide, nullptr, false);
        waitForIo();
        if (result.saved != kDraftLayers)
            state.SkipWithError("draft save failed");
    }
    // Against zstd on one layer's bytes, times the number of layers.
    const double seconds = meanSeconds(state, std::chrono::steady_clock::now() - begin);
    if (const auto one = g_seconds.find("zstd_compress/painting"); one != g_seconds.end())
        g_seconds["zstd_compress/draft"] = one->second * kDraftLayers;
    if (const auto one = g_seconds.find("zstd_compress_T/painting"); one != g_seconds.end())
        g_seconds["zstd_compress_T/draft"] = one->second * kDraftLayers;
    report(state, "save_draft/painting x4", "zstd_compress/draft", seconds, kBytes * kDraftLayers);
}
BENCHMARK(BM_SaveDraft)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    const int code = orv::bench::runWithGLContext(argc, argv, setUp, [] {
        std::printf("\nlayer pixel file, %dx%d RGBA8, zstd level %d; our throughput against one zstd thread on the "
                    "same bytes, and against zstd with our pool's %d threads (-T%d) where it compresses; zstd "
                    "decompresses a frame on one thread whatever -T says:\n",
                    kSide, kSide, DraftIOHelpder::kZstdLevel, poolThreads(), poolThreads());
        for (const auto& [name, text] : g_ratios)
            std::printf("  %-24s %s\n", name.c_str(), text.c_str());
        tearDown();
    });
    return code;
}

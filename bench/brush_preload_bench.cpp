// Start-up of the most used brushes: the time until 20 pen brushes, each with
// a 1024 x 1024 shape image of its own and switches that need a brush program
// of its own, are ready to draw, with and without the start-up preload.
//
// Built programs and textures stay for the life of a process, so each case
// runs in a fresh process of its own: started without arguments' extra
// environment, this binary runs itself once per case. Reported:
//   strokeReadyMs   from the draft being open to every brush being ready;
//   firstStrokesMs  render-thread time the first stroke of each brush waits;
//   prepareMs       (with preload) selection and image reads, off the render thread;
//   jobMs           (with preload) the render-thread job: uploads and program builds.
// Needs a display (xvfb-run -a).
#include "BrushPreloadManager.h"
#include "BrushRules.h"
#include "BrushWraper.h"
#include "CorePaintContext.h"
#include "Database.h"
#include "EnginePaths.h"
#include "GLCapabilities.h"
#include "OrvCanvas.h"
#include "OrvTextureManager.h"
#include "PaintEngine.h"

#include "bench_paint_context.h"
#include "gl_bench_main.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace {

constexpr int kBrushes = 20;
constexpr int kImageSide = 1024;
constexpr int kLineVersion = 38;
constexpr const char* kCaseVariable = "ORV_BRUSH_PRELOAD_BENCH_CASE";

struct Fixture {
    QTemporaryDir root;
    orv::bench::BenchPaintContext context;
    std::unique_ptr<OrvTextureManager> textures;
    std::map<QString, BrushWraper*> brushes;
    int blendImageMode = 0;
};
Fixture* g_fixture = nullptr;

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

QImage noiseImage(int seed)
{
    QImage image(kImageSide, kImageSide, QImage::Format_RGBA8888);
    QRandomGenerator random(uint32_t(seed + 1));
    for (int y = 0; y < kImageSide; ++y) {
        auto* line = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < kImageSide; ++x)
            line[x] = random.generate();
    }
    return image;
}

// Each brush differs in the switches that choose its brush program.
BrushWraper* makeBrush(int i, const QString& texturesDir)
{
    BrushWraper* w = BrushWraper::createNew();
    Brush& b = *w->brush;
    b.set_id(QString("bench%1").arg(i).toStdString());
    b.set_width(40.0f);
    b.set_spacing(0.1f);
    b.set_alpha(1.0f);
    b.set_useshape(true);
    b.set_masktexpath(QString("shape%1").arg(i).toStdString());
    noiseImage(i).save(texturesDir + QString("/shape%1").arg(i), "PNG");
    b.set_usetex(i & 1);
    if (i & 1) {
        b.set_texpath(QString("grain%1").arg(i).toStdString());
        noiseImage(100 + i).save(texturesDir + QString("/grain%1").arg(i), "PNG");
    }
    b.set_shapecolor(i & 2);
    b.set_brushflowsmooth(i & 4);
    b.set_holalpind(i & 8);
    b.set_hollowval(i & 16 ? 0.5f : 0.0f);
    return w;
}

// What a brush's first stroke does on the render thread before its first dab.
void makeStrokeReady(Fixture& f)
{
    for (const auto& [id, w] : f.brushes) {
        const Brush& b = *w->brush;
        f.textures->loadTexture(getBrushMaskTexturePath(&b), true, true, b.shapefiltertype(), false);
        if (b.usetex())
            f.textures->loadTexture(getBrushTexturePath(&b), false, false, 0, false);
        prepareBrushShader(&b, needSmearRender(0, &b, false, true), 0, kLineVersion, false, false,
                           f.blendImageMode);
    }
    QOpenGLContext::currentContext()->functions()->glFinish();
}

std::unique_ptr<BrushPreloadManager> newManager(Fixture& f)
{
    auto m = std::make_unique<BrushPreloadManager>(BrushPreloadSettings{});
    m->links().findBrush = [&f](const QString& id) -> BrushWraper* {
        const auto it = f.brushes.find(id);
        return it == f.brushes.end() ? nullptr : it->second;
    };
    m->links().shapePath = [](const Brush& b) { return getBrushMaskTexturePath(&b); };
    m->links().texturePath = [](const Brush& b) { return getBrushTexturePath(&b); };
    return m;
}

void setUp()
{
    auto* f = new Fixture;
    g_fixture = f;
    orv::paths::setWorkRoot(f->root.path());
    orv::paths::createWorkFolders();
    Database::getInstance()->onInit();
    probeGLCapabilities(QOpenGLContext::currentContext()->extraFunctions());
    const GLCapabilities& caps = glCapabilities();
    f->blendImageMode = caps.loadStore && !caps.extFetch && !caps.armFetch ? 1 : 0;
    f->textures = std::make_unique<OrvTextureManager>();
    f->textures->setContext(&f->context);
    PaintEngine::getInstance()->textureManager = f->textures.get();
    const QString textures = orv::paths::underWorkRoot(QStringLiteral("textures"));
    for (int i = 0; i < kBrushes; ++i) {
        BrushWraper* w = makeBrush(i, textures);
        f->brushes[QString::fromStdString(w->brush->id())] = w;
    }
    // The uses of the previous run, as its views left them in the database.
    auto previous = newManager(*f);
    int64_t now = 1700000000000;
    for (int round = 0; round < 3; ++round) {
        for (const auto& entry : f->brushes) {
            previous->recordBrushUse(entry.first, 1, now);
            now += 11000;
        }
    }
    previous->saveUsage();
}

void tearDown()
{
    PaintEngine::getInstance()->textureManager = nullptr;
    for (auto& entry : g_fixture->brushes)
        delete entry.second;
    delete g_fixture;
    g_fixture = nullptr;
}

void BM_StrokeReadyWithoutPreload(benchmark::State& state)
{
    Fixture& f = *g_fixture;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        makeStrokeReady(f);
        const double ms = msSince(start);
        state.SetIterationTime(ms / 1000.0);
        state.counters["strokeReadyMs"] = ms;
        state.counters["firstStrokesMs"] = ms;
    }
}

void BM_StrokeReadyWithPreload(benchmark::State& state)
{
    Fixture& f = *g_fixture;
    for (auto _ : state) {
        auto manager = newManager(f);
        auto start = std::chrono::steady_clock::now();
        const int prepared = manager->startPreload();
        const double prepareMs = msSince(start);
        if (prepared != kBrushes) {
            state.SkipWithError("the preload did not prepare every brush");
            break;
        }
        start = std::chrono::steady_clock::now();
        manager->runPreloadJobInGLThread(kLineVersion, false, f.blendImageMode);
        QOpenGLContext::currentContext()->functions()->glFinish();
        const double jobMs = msSince(start);
        start = std::chrono::steady_clock::now();
        makeStrokeReady(f);
        const double strokesMs = msSince(start);
        const double total = prepareMs + jobMs + strokesMs;
        state.SetIterationTime(total / 1000.0);
        state.counters["strokeReadyMs"] = total;
        state.counters["firstStrokesMs"] = strokesMs;
        state.counters["prepareMs"] = prepareMs;
        state.counters["jobMs"] = jobMs;
    }
}

// Runs this binary once per case, each in a fresh process.
int runEachCaseAlone(char** argv)
{
    int status = 0;
    for (const char* name : {"without", "with"}) {
        const pid_t child = fork();
        if (child < 0)
            return 1;
        if (child == 0) {
            setenv(kCaseVariable, name, 1);
            execv("/proc/self/exe", argv);
            _exit(127);
        }
        int childStatus = 0;
        if (waitpid(child, &childStatus, 0) < 0 || !WIFEXITED(childStatus) || WEXITSTATUS(childStatus) != 0)
            status = 1;
    }
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    const char* which = std::getenv(kCaseVariable);
    if (!which)
        return runEachCaseAlone(argv);
    const bool with = std::strcmp(which, "with") == 0;
    benchmark::RegisterBenchmark(with ? "BM_StrokeReadyWithPreload" : "BM_StrokeReadyWithoutPreload",
                                 with ? BM_StrokeReadyWithPreload : BM_StrokeReadyWithoutPreload)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
    return orv::bench::runWithGLContext(argc, argv, setUp, tearDown);
}

// The time-lapse replay of a 2000-stroke draft on a 2048 x 2048 canvas,
// driven through the view interface as the host drives it: at the fastest
// pace (a render every few steps), and at that pace with a render after
// every step. Reports the recorded actions replayed per second.
// The draft is painted once through the view (a few dozen strokes of three
// widths and colours), saved, and its stroke records repeated up to 2000.
// Run under Xvfb.
#include "ActionManager.h"
#include "Database.h"
#include "DraftEntity.h"
#include "DraftManager.h"
#include "DrawModel.pb.h"
#include "EnginePaths.h"
#include "EngineServices.h"
#include "LayerAction.pb.h"
#include "OrvGLView.h"
#include "OrvInputEvents.h"
#include "OrvPaint.h"
#include "OrvPaintView.h"
#include "OrvReplayListener.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "ViewTransform.h"
#include "common/FileHelper.h"
#include "bench_brush_library.h"
#include "fake_services.h"
#include "paint_host_view_item.h"
#include "stroke_test_brush.h"
#include "view_bench_host.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

using namespace orv::bench;

constexpr int kSide = 2048;
constexpr int kPaintedStrokes = 40;
constexpr int kStrokes = 2000;
constexpr int kFastestSpeed = 32;
constexpr int kWaitMs = 600000;

class ReplayBenchCallback : public BenchCallback {
public:
    std::atomic<int> inits{0};
    std::atomic<int> initCode{-1};
    std::atomic<int> saves{0};
    std::atomic<bool> lastSaveOk{false};
    std::atomic<int> closes{0};
    void onInitDraft(const InitDraftResult& result) override
    {
        initCode = result.code;
        ++inits;
    }
    void onDraftSaveOver(bool ok, const QString&) override
    {
        lastSaveOk = ok;
        ++saves;
    }
    void onCloseOver(bool, const QString&) override { ++closes; }
    void releaseEvents(const QList<OrvEvent*>& events) override { qDeleteAll(events); }
};

QQuickWindow* g_window = nullptr;
BenchBrushLibrary g_library;
FakeBrushWraper g_pen;
DraftEntity* g_draft = nullptr;
int g_actions = 0;

// A view made by the engine's factory on the window, as the host makes it.
struct Host {
    std::shared_ptr<ReplayBenchCallback> callback = std::make_shared<ReplayBenchCallback>();
    std::unique_ptr<orv::test::PaintHostItem> item;
    OrvPaint* paint = nullptr;
    OrvPaintView* view = nullptr;

    bool start()
    {
        item = std::make_unique<orv::test::PaintHostItem>(callback.get());
        item->onCreated = [](OrvPaint* made) {
            static_cast<OrvGLView*>(made)->deviceFactsProvider = [] {
                DeviceFacts facts;
                facts.totalMemBytes = uint64_t(16) << 30;
                return facts;
            };
        };
        item->setParentItem(g_window->contentItem());
        item->setSize(QSizeF(1024, 768));
        if (!waitFor([&] { return item->view() != nullptr; }, 30000))
            return false;
        paint = item->view();
        view = static_cast<OrvPaintView*>(paint);
        return waitFor([&] { return view->asyncThread.load() != 0; }, 30000);
    }
    bool close()
    {
        const int before = callback->closes.load();
        paint->close();
        const bool closed = waitFor([&] { return callback->closes.load() > before; }, kWaitMs);
        item.reset();
        return closed;
    }
};

// A pen stroke across the canvas, as the host feeds it.
void stroke(OrvPaintView* view, float x0, float x1, float y)
{
    constexpr int kMoves = 24;
    auto send = [&](int action, float x, float yy, float pressure) {
        auto* e = new OrvTouchEvent();
        e->action = action;
        e->source = EVENT_SOURCE_LEFT;
        e->pointCount = 1;
        const OrvPoint v = view->context->viewTransform->canvasToView(x, yy);
        e->points[0].x = v.x;
        e->points[0].y = v.y;
        e->points[0].pressure = pressure;
        e->points[0].toolType = 2;
        view->handleAllocatedEvent(e);
    };
    send(ORV_ACTION_PRESS, x0, y, 0.4f);
    for (int i = 1; i <= kMoves; ++i) {
        const float t = float(i) / float(kMoves);
        send(ORV_ACTION_MOVE, x0 + (x1 - x0) * t, y + 80.0f * std::sin(t * 6.0f), 0.3f + 0.6f * t);
    }
    send(ORV_ACTION_RELEASE, x1, y, 0.5f);
}

bool isStroke(const google::protobuf::Any& action)
{
    if (action.Is<DrawLine>())
        return true;
    PaintMsg envelope;
    return action.Is<PaintMsg>() && action.UnpackTo(&envelope) && envelope.msg().Is<DrawLine>();
}

// The stored records' strokes repeated, in their order, after the saved
// actions and the undo list until the records hold kStrokes.
// The count of actions the replay then steps through, or -1.
int repeatStrokes(DraftEntity* draft)
{
    int total = -1;
    for (const char* name : {"paint.dat", "paint_as.dat"}) {
        const QString path = QDir(draft->getPath()).filePath(QLatin1String(name));
        if (!QFile::exists(path))
            continue;
        DrawData record;
        if (!draft->readPaintData(record, path, true))
            return -1;
        std::vector<google::protobuf::Any> strokes;
        for (const auto* list : {&record.allactions(), &record.redoundoactions()})
            for (const auto& action : *list)
                if (isStroke(action))
                    strokes.push_back(action);
        std::fprintf(stderr, "%s: %d saved actions, %d on the undo list, %d strokes\n", name,
                     record.allactions_size(), record.redoundoactions_size(), int(strokes.size()));
        if (strokes.empty())
            continue;
        // As in a long draft, the history is saved actions by now: the undo
        // list joins them, the repeats follow.
        for (const auto& action : record.redoundoactions())
            *record.add_allactions() = action;
        record.clear_redoundoactions();
        record.clear_afundoredo4reopen();
        for (size_t i = 0; int(strokes.size() + i) < kStrokes; ++i)
            *record.add_allactions() = strokes[i % strokes.size()];
        if (!FileHelper::writeToFile(path, &record))
            return -1;
        total = std::max(total, record.allactions_size());
    }
    return total;
}

struct Replayed {
    bool ok = false;
    double seconds = 0;
};

// Opens the draft for its replay, held at the start, then plays it at the
// fastest pace to its end and times it.
Replayed replayOnce(bool renderEveryStep)
{
    Replayed out;
    Host host;
    if (!host.start())
        return out;
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto error = std::make_shared<std::atomic<bool>>(false);
    OrvReplayListener listener;
    listener.onReplayComplete = [done, error](bool isError, QString) {
        *error = isError;
        *done = true;
    };
    host.paint->setReplayListener(&listener);
    if (!host.paint->openDraftForReplay(g_draft, false, QString(), true, false))
        return out;
    if (!waitFor([&] { return host.view->replayManager.load() != nullptr || done->load(); }, kWaitMs))
        return out;
    host.paint->pauseReplay();
    host.paint->setReplaySpeed(kFastestSpeed);
    if (renderEveryStep)
        runJob(host.view, [&] { host.view->replayRenderInterval = 1; });
    runJob(host.view, [] {});
    const auto t0 = std::chrono::steady_clock::now();
    host.paint->startReplay();
    out.ok = waitFor([&] { return done->load(); }, kWaitMs) && !error->load();
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    host.close();
    return out;
}

void runReplay(benchmark::State& state, bool renderEveryStep)
{
    for (auto _ : state) {
        const Replayed r = replayOnce(renderEveryStep);
        if (!r.ok) {
            state.SkipWithError("the replay did not end well");
            break;
        }
        state.SetIterationTime(r.seconds);
    }
    state.counters["actions_per_s"] =
        benchmark::Counter(double(g_actions) * double(state.iterations()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["actions"] = g_actions;
}

void BM_Replay2000StrokesFastest(benchmark::State& state) { runReplay(state, false); }
BENCHMARK(BM_Replay2000StrokesFastest)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

void BM_Replay2000StrokesRenderEveryStep(benchmark::State& state) { runReplay(state, true); }
BENCHMARK(BM_Replay2000StrokesRenderEveryStep)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

// Paints, saves and closes the draft every benchmark replays.
bool prepareDraft(DraftEntity* draft)
{
    Host host;
    if (!host.start())
        return false;
    if (!host.paint->openDraft(draft) || !waitFor([&] { return host.callback->inits.load() > 0; }, kWaitMs)
        || host.callback->initCode.load() != 0)
        return false;
    static Brush brushes[3] = {orv::test::roundBrush(12), orv::test::roundBrush(40), orv::test::roundBrush(4)};
    const uint32_t colours[3] = {0xFF2080E0u, 0xFFE03020u, 0xFF30C040u};
    PaintEngine* engine = PaintEngine::getInstance();
    engine->useForeColor = true;
    for (int i = 0; i < kPaintedStrokes; ++i) {
        const int kind = i % 3;
        // A brush change waits until the strokes before it are drawn.
        runJob(host.view, [] {});
        g_pen.brush = &brushes[kind];
        engine->brushByKey.clear();
        engine->foreColor = colours[kind];
        const float y = 100.0f + float(i) * (kSide - 200.0f) / kPaintedStrokes;
        stroke(host.view, 80.0f + 20.0f * kind, kSide - 80.0f, y);
    }
    runJob(host.view, [] {});
    const bool saved = waitFor([&] {
        return host.view->context->actionManager == nullptr
               || host.view->context->actionManager->unSavedActionCount->load() == 0;
    }, kWaitMs);
    const int before = host.callback->saves.load();
    host.paint->save();
    const bool ok = saved && waitFor([&] { return host.callback->saves.load() > before; }, kWaitMs)
                    && host.callback->lastSaveOk.load();
    const bool closed = host.close();
    engine->brushByKey.clear();
    g_pen.brush = &brushes[0];
    return ok && closed;
}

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
    orv::paths::setWorkRootPath(root.path());
    orv::paths::createWorkFolders();
    Database::getInstance()->onInit();
    DraftManager::getInstance()->forgetTree();
    DraftManager::getInstance()->getRootFolder();
    engineServices().brushManagerInitState = [] { return 1; };
    g_library.firstOfType[1] = &g_pen;
    engineServices().brushLibrary = [] { return &g_library; };

    QQuickWindow window;
    window.resize(1024, 768);
    window.show();
    g_window = &window;

    NewDraftParams params;
    params.title = QStringLiteral("replay bench");
    params.width = kSide;
    params.height = kSide;
    auto* draft = dynamic_cast<DraftEntity*>(DraftManager::getInstance()->createDraft(&params, nullptr));
    if (!draft || !prepareDraft(draft)) {
        std::fprintf(stderr, "the draft could not be painted and saved\n");
        return 1;
    }
    g_actions = repeatStrokes(draft);
    if (g_actions < kStrokes) {
        std::fprintf(stderr, "the draft's records hold no strokes to repeat\n");
        return 1;
    }
    g_draft = draft;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_draft = nullptr;
    return 0;
}

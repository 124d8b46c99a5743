#pragma once

// The long draft the replay benchmarks replay and repair, and their peer.
// The draft is painted once through the view as the host drives it (a few
// dozen pen strokes of three widths and colours on a 2048 x 2048 canvas),
// saved, and its stroke records repeated up to the count wanted. The peer
// draws the same strokes, in the same order, straight through the view on
// a new draft. Run under Xvfb.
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
#include "OrvCanvas.h"
#include "OrvPath.h"
#include "Layer.h"
#include "LayerManager.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "ViewTransform.h"
#include "common/FileHelper.h"
#include "bench_brush_library.h"
#include "fake_services.h"
#include "paint_host_view_item.h"
#include "stroke_test_brush.h"
#include "view_bench_host.h"

#include <QDir>
#include <QDirIterator>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QQuickWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace orv::bench {

constexpr int kReplaySide = 2048;
constexpr int kReplayPaintedStrokes = 40;
constexpr int kReplayWaitMs = 600000;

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
    // A repair shows its waiting note while it rebuilds and takes it away
    // once the canvas is rebuilt.
    std::atomic<int> waitingShown{0};
    std::atomic<int> waitingCleared{0};
    void showWaiting(const QString& text) override
    {
        ++(text.isEmpty() ? waitingCleared : waitingShown);
        wakeHost();
    }
    void releaseEvents(const QList<OrvEvent*>& events) override { qDeleteAll(events); }
};

// The window the views are made on, and the pen the host's brush library
// hands them.
inline QQuickWindow* g_window = nullptr;
inline BenchBrushLibrary g_library;
inline FakeBrushWraper g_pen;

// The engine on a work root of its own, its brushes from the bench's
// library; once, before any view.
inline void startReplayBenchEngine(const QString& workRoot)
{
    orv::paths::setWorkRootPath(workRoot);
    orv::paths::createWorkFolders();
    Database::getInstance()->onInit();
    DraftManager::getInstance()->forgetTree();
    DraftManager::getInstance()->getRootFolder();
    engineServices().brushManagerInitState = [] { return 1; };
    g_library.firstOfType[1] = &g_pen;
    engineServices().brushLibrary = [] { return &g_library; };
}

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
        const bool closed = waitFor([&] { return callback->closes.load() > before; }, kReplayWaitMs);
        item.reset();
        return closed;
    }
};

// A pen stroke across the canvas, as the host feeds it.
// The moves of a pen stroke between its press and its release.
constexpr int kPenMoves = 24;

inline void penStroke(OrvPaintView* view, float x0, float x1, float y)
{
    constexpr int kMoves = kPenMoves;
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

inline bool isStrokeRecord(const google::protobuf::Any& action)
{
    if (action.Is<DrawLine>())
        return true;
    PaintMsg envelope;
    return action.Is<PaintMsg>() && action.UnpackTo(&envelope) && envelope.msg().Is<DrawLine>();
}

// The stored records' strokes repeated, in their order, after the saved
// actions and the undo list until the records hold `strokes` of them.
// The count of actions the replay then steps through, or -1.
inline int repeatStrokes(DraftEntity* draft, int strokeCount)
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
                if (isStrokeRecord(action))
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
        for (size_t i = 0; int(strokes.size() + i) < strokeCount; ++i)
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

// The brushes and colours of the painted strokes, in their order.
inline Brush* paintedBrush(int kind)
{
    static Brush brushes[3] = {orv::test::roundBrush(12), orv::test::roundBrush(40), orv::test::roundBrush(4)};
    return &brushes[kind];
}
constexpr uint32_t kPaintedColours[3] = {0xFF2080E0u, 0xFFE03020u, 0xFF30C040u};

// Stroke i: its brush and colour, then the pen. Past the painted ones the
// strokes come round again as the repeated records do. The brush and colour
// change in a job on the render thread, queued behind the strokes before
// it as their input is, so the strokes go in back to back, as a hand gives
// them, with nothing waited for between them.
inline void paintStroke(OrvPaintView* view, int i)
{
    const int painted = i % kReplayPaintedStrokes;
    const int kind = painted % 3;
    view->queueEvent([kind] {
        PaintEngine* engine = PaintEngine::getInstance();
        g_pen.brush = paintedBrush(kind);
        engine->brushByKey.clear();
        engine->foreColor = kPaintedColours[kind];
    }, QStringLiteral("bench-brush"), false);
    const float y = 100.0f + float(painted) * (kReplaySide - 200.0f) / kReplayPaintedStrokes;
    penStroke(view, 80.0f + 20.0f * kind, kReplaySide - 80.0f, y);
}

// The peer: the replayed strokes drawn with the pen on a new draft of the
// same size, given back to back and waited for once at the end, timed from
// the first pen event to the last stroke drawn.
inline Replayed drawStraightOnce(int strokeCount)
{
    Replayed out;
    NewDraftParams params;
    params.title = QStringLiteral("straight drawing");
    params.width = kReplaySide;
    params.height = kReplaySide;
    auto* draft = dynamic_cast<DraftEntity*>(DraftManager::getInstance()->createDraft(&params, nullptr));
    Host host;
    if (!draft || !host.start())
        return out;
    if (!host.paint->openDraft(draft) || !waitFor([&] { return host.callback->inits.load() > 0; }, kReplayWaitMs)
        || host.callback->initCode.load() != 0)
        return out;
    PaintEngine::getInstance()->useForeColor = true;
    runJob(host.view, [] {});
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < strokeCount; ++i)
        paintStroke(host.view, i);
    out.ok = runJob(host.view, [] {}, kReplayWaitMs);
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    host.paint->discard();
    host.close();
    PaintEngine::getInstance()->brushByKey.clear();
    g_pen.brush = paintedBrush(0);
    return out;
}

// The strokes' own drawing cost, as bench_stroke_render measures a stroke:
// the path of each pen stroke built and drawn straight on the layer canvas
// of a new draft of the same size with its brush, the GL work finished
// before the next; the sum of their seconds, negative when it failed.
inline double strokesOwnCost(int strokeCount)
{
    NewDraftParams params;
    params.title = QStringLiteral("strokes alone");
    params.width = kReplaySide;
    params.height = kReplaySide;
    auto* draft = dynamic_cast<DraftEntity*>(DraftManager::getInstance()->createDraft(&params, nullptr));
    Host host;
    if (!draft || !host.start())
        return -1;
    if (!host.paint->openDraft(draft) || !waitFor([&] { return host.callback->inits.load() > 0; }, kReplayWaitMs)
        || host.callback->initCode.load() != 0)
        return -1;
    double seconds = -1;
    runJob(host.view, [&] {
        Layer* layer = host.view->context->layerManager->getActiveLayer(0);
        OrvCanvas* canvas = layer ? layer->canvas : nullptr;
        QOpenGLContext* gl = QOpenGLContext::currentContext();
        if (!canvas || !gl)
            return;
        std::chrono::steady_clock::duration total{};
        for (int i = 0; i < strokeCount; ++i) {
            const int painted = i % kReplayPaintedStrokes;
            const int kind = painted % 3;
            const float y = 100.0f + float(painted) * (kReplaySide - 200.0f) / kReplayPaintedStrokes;
            const float x0 = 80.0f + 20.0f * kind, x1 = kReplaySide - 80.0f;
            const auto t0 = std::chrono::steady_clock::now();
            OrvPath path;
            path.seed(11, false, 38);
            path.setStartPoint(x0, y, 40, 0, 1, 0, -1.0f);
            for (int m = 1; m <= kPenMoves; ++m) {
                const float t = float(m) / float(kPenMoves);
                path.addPoint(x0 + (x1 - x0) * t, y + 80.0f * std::sin(t * 6.0f), 0, 0, 30 + 60 * t, 0, -1.0f);
            }
            path.addPoint(x1, y, 0, 0, 50, 0, -1.0f);
            StrokeArgs args;
            args.path = &path;
            args.brush = paintedBrush(kind);
            canvas->drawStroke(args, {});
            gl->extraFunctions()->glFinish();
            total += std::chrono::steady_clock::now() - t0;
        }
        seconds = std::chrono::duration<double>(total).count();
    }, kReplayWaitMs);
    host.paint->discard();
    host.close();
    return seconds;
}

// A folder's files copied over a folder emptied first.
inline bool copyFolder(const QString& from, const QString& to)
{
    QDir(to).removeRecursively();
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    const QDir base(from);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = QDir(to).filePath(base.relativeFilePath(path));
        if (it.fileInfo().isDir() ? !QDir().mkpath(target) : !QFile::copy(path, target))
            return false;
    }
    return true;
}

// Paints, saves and closes the draft the benchmarks replay.
inline bool prepareDraft(DraftEntity* draft)
{
    Host host;
    if (!host.start())
        return false;
    if (!host.paint->openDraft(draft) || !waitFor([&] { return host.callback->inits.load() > 0; }, kReplayWaitMs)
        || host.callback->initCode.load() != 0)
        return false;
    PaintEngine* engine = PaintEngine::getInstance();
    engine->useForeColor = true;
    for (int i = 0; i < kReplayPaintedStrokes; ++i)
        paintStroke(host.view, i);
    runJob(host.view, [] {});
    const bool saved = waitFor([&] {
        return host.view->context->actionManager == nullptr
               || host.view->context->actionManager->unSavedActionCount->load() == 0;
    }, kReplayWaitMs);
    const int before = host.callback->saves.load();
    host.paint->save();
    const bool ok = saved && waitFor([&] { return host.callback->saves.load() > before; }, kReplayWaitMs)
                    && host.callback->lastSaveOk.load();
    const bool closed = host.close();
    engine->brushByKey.clear();
    g_pen.brush = paintedBrush(0);
    return ok && closed;
}

// A new draft painted and saved, its records holding `strokes` strokes;
// actions: the count the replay steps through. Null when it failed.
inline DraftEntity* makeReplayDraft(const QString& title, int strokeCount, int* actions)
{
    NewDraftParams params;
    params.title = title;
    params.width = kReplaySide;
    params.height = kReplaySide;
    auto* draft = dynamic_cast<DraftEntity*>(DraftManager::getInstance()->createDraft(&params, nullptr));
    if (!draft || !prepareDraft(draft)) {
        std::fprintf(stderr, "the draft could not be painted and saved\n");
        return nullptr;
    }
    *actions = repeatStrokes(draft, strokeCount);
    if (*actions < strokeCount) {
        std::fprintf(stderr, "the draft's records hold no strokes to repeat\n");
        return nullptr;
    }
    return draft;
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace orv::bench

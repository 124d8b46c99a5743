// Whole sessions as the main program drives them: the view comes from the
// engine's factory in a real window, and the host creates a draft, opens it,
// edits, saves, closes and reopens it through the view interface alone. The
// tests read the view's state only to compare it.
#include "paint_host_item.h"
#include "ActionManager.h"
#include "Database.h"
#include "DraftEntity.h"
#include "DraftManager.h"
#include "DraftPackage.h"
#include "EnginePaths.h"
#include "EngineServices.h"
#include "IOrvLayerOrGroup.h"
#include "KeyActionLists.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvInputEvents.h"
#include "OrvPaintView.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "RenderAssist.h"
#include "ShapeModule.h"
#include "UndoCacheFolders.h"
#include "ViewSeams.h"
#include "common/FileHelper.h"
#include "common/TaskQueueThread.h"
#include "fake_services.h"
#include "quick_fixture.h"
#include "stroke_test_brush.h"
#include "test_env.h"
#include "view_fixture.h"
#include "view_test_support.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QMetaObject>
#include <QMutex>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int64_t kExpiredAgeMs = 25920000000; // 300 days

// The host's callback: every call as "name:args", and the three lifecycle
// answers kept apart.
class SessionCallback : public OrvPaintCallback {
public:
    void postEvent(const std::function<void()>& fn) override
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), fn, Qt::QueuedConnection);
    }
    void onDraftProgress(const QString&, int) override {}
    void showRenderError(bool, const QString&) override {}
    void showInfo(const QString& text) override { record("showInfo:" + text); }
    void showAlert(const QString& text) override { record("showAlert:" + text); }
    void showWaiting(const QString& text) override { record("showWaiting:" + text); }
    bool canUndoRedoWhenReopen() override { return true; }
    bool canDiscardWhenExit() override { return true; }
    void releaseEvents(const QList<OrvEvent*>& events) override { qDeleteAll(events); }
    void onInitDraft(const InitDraftResult& result) override
    {
        record(QStringLiteral("onInitDraft:%1 %2").arg(result.code).arg(result.message));
    }
    void onDraftSaveOver(bool ok, const QString& message) override
    {
        record(QStringLiteral("onDraftSaveOver:%1 %2").arg(ok ? "true" : "false", message));
    }
    void onCloseOver(bool ok, const QString& message) override
    {
        record(QStringLiteral("onCloseOver:%1 %2").arg(ok ? "true" : "false", message));
    }

    QStringList calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }
    QStringList callsOf(const QString& name) const
    {
        QStringList out;
        for (const QString& call : calls()) {
            if (call.startsWith(name + ':'))
                out << call;
        }
        return out;
    }

private:
    void record(const QString& line)
    {
        QMutexLocker lock(&m_mutex);
        m_calls << line;
    }
    mutable QMutex m_mutex;
    QStringList m_calls;
};

// What one item of the layer tree holds: its record and its pixels.
struct ItemState {
    QString id;
    QString parentId;
    QByteArray record;
    QByteArray pixels;
    QByteArray maskPixels;
    bool operator==(const ItemState& o) const
    {
        return id == o.id && parentId == o.parentId && record == o.record && pixels == o.pixels
            && maskPixels == o.maskPixels;
    }
};
using TreeState = std::vector<ItemState>;

class ViewSessionTest : public orv::test::QuickTest {
protected:
    static constexpr int kW = 96;
    static constexpr int kH = 64;
    static constexpr int kWaitMs = 30000;

    void SetUp() override
    {
        PaintEngine::getInstance()->brushByKey.clear();
        savedLibrary = engineServices().brushLibrary;
        savedInitState = engineServices().brushManagerInitState;
        engineServices().brushLibrary = [this] { return &brushes; };
        engineServices().brushManagerInitState = [] { return 1; };
        brush = orv::test::roundBrush(8);
        brush.set_color(int32_t(0xFF2080E0u));
        pen.brush = &brush;
        brushes.firstOfType[1] = &pen;

        root = std::make_unique<QTemporaryDir>(orv::test::workDir() + QStringLiteral("/session-XXXXXX"));
        ASSERT_TRUE(root->isValid());
        orv::paths::setWorkRootPath(root->path());
        orv::paths::createWorkFolders();
        Database::getInstance()->onInit();
        // The CMYK proofing tables count as prepared: building them takes a
        // minute and is not what is tested here.
        savedStore = engineServices().keyValueStore;
        engineServices().keyValueStore = [this]() -> KeyValueStore* { return &store; };
        const QString cmyk = root->path() + QStringLiteral("/cms/cmyk");
        ASSERT_TRUE(QDir().mkpath(cmyk));
        for (const char* suffix : {".p3", ".srgb"}) {
            const QString marker = cmyk + QStringLiteral("/JapanColor2011Coated") + QLatin1String(suffix);
            QFile f(marker);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("prepared");
            f.close();
            store.setKeyValue(marker + QStringLiteral("_md5"), FileHelper::fileMd5(marker));
        }
        DraftManager::getInstance()->forgetTree();
        DraftManager::getInstance()->getRootFolder();

        QuickTest::SetUp();
        window()->resize(192, 128);
        ASSERT_TRUE(showAndWaitForFrame());
    }
    void TearDown() override
    {
        host.reset();
        QuickTest::TearDown();
        callbacks.clear();
        DraftManager::getInstance()->forgetTree();
        engineServices().brushLibrary = savedLibrary;
        engineServices().brushManagerInitState = savedInitState;
        engineServices().keyValueStore = savedStore;
        PaintEngine::getInstance()->brushByKey.clear();
    }

    // A new view in the window, with a callback of its own; the one before
    // it, if any, is gone first.
    void startView()
    {
        host.reset();
        callbacks.push_back(std::make_unique<SessionCallback>());
        callback = callbacks.back().get();
        host = std::make_unique<orv::test::PaintHostItem>(callback);
        // The test machine's free memory is not what is tested here.
        host->onCreated = [](OrvPaint* made) {
            static_cast<OrvGLView*>(made)->deviceFactsProvider = [] {
                DeviceFacts facts;
                facts.totalMemBytes = uint64_t(16) << 30;
                return facts;
            };
        };
        host->setParentItem(window()->contentItem());
        host->setSize(window()->size());
        ASSERT_TRUE(QTest::qWaitFor([&] { return host->view() != nullptr; }, kWaitMs));
        paint = host->view();
        view = static_cast<OrvPaintView*>(paint);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->asyncThread.load() != 0; }, kWaitMs));
    }

    DraftEntity* newDraft(const QString& title)
    {
        NewDraftParams p;
        p.title = title;
        p.width = kW;
        p.height = kH;
        return dynamic_cast<DraftEntity*>(DraftManager::getInstance()->createDraft(&p, nullptr));
    }

    bool waitForCall(const QString& name, int count = 1)
    {
        return QTest::qWaitFor([&] { return callback->callsOf(name).size() >= count; }, kWaitMs);
    }

    // Opens the draft and waits for the host to be told; the answer's code.
    int open(DraftEntity* draft)
    {
        if (!paint->openDraft(draft))
            return -1;
        if (!waitForCall("onInitDraft"))
            return -2;
        const QString answer = callback->callsOf("onInitDraft").constFirst();
        return answer.section(':', 1).section(' ', 0, 0).toInt();
    }

    // Saves and waits for the end of the save; its answer.
    bool save()
    {
        const int before = int(callback->callsOf("onDraftSaveOver").size());
        paint->save();
        if (!waitForCall("onDraftSaveOver", before + 1))
            return false;
        return callback->callsOf("onDraftSaveOver").at(before).startsWith("onDraftSaveOver:true");
    }

    // Closes, waits for the answer and lets the window drop the view.
    bool closeAndDrop()
    {
        const int before = int(callback->callsOf("onCloseOver").size());
        paint->close();
        const bool closed = waitForCall("onCloseOver", before + 1)
            && callback->callsOf("onCloseOver").at(before) == QStringLiteral("onCloseOver:true ");
        host.reset();
        paint = nullptr;
        view = nullptr;
        return closed;
    }

    // Holds the paint context's IO thread until the returned function runs.
    std::function<void()> holdIoThread()
    {
        auto gate = std::make_shared<QSemaphore>(0);
        auto started = std::make_shared<QSemaphore>(0);
        view->context->ioThread->post([gate, started] {
            started->release();
            gate->acquire();
        });
        EXPECT_TRUE(started->tryAcquire(1, kWaitMs));
        return [gate] { gate->release(); };
    }

    // Waits until the IO thread ran what was posted to it so far, then until
    // the host got what was posted to it so far.
    bool settleIo()
    {
        auto done = std::make_shared<std::atomic<bool>>(false);
        view->context->ioThread->post([done] { *done = true; });
        if (!QTest::qWaitFor([&] { return done->load(); }, kWaitMs))
            return false;
        auto delivered = std::make_shared<std::atomic<bool>>(false);
        callback->postEvent([delivered] { *delivered = true; });
        return QTest::qWaitFor([&] { return delivered->load(); }, kWaitMs);
    }

    // The layer tree, bottom first and depth first, through the interface.
    QList<IOrvLayerOrGroup*> items()
    {
        std::atomic<bool> answered{false};
        IOrvLayerOrGroup* top = nullptr;
        paint->getRootLayerGroup([&](IOrvLayerOrGroup* r, IOrvLayerOrGroup*) {
            top = r;
            answered = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered.load(); }, kWaitMs));
        QList<IOrvLayerOrGroup*> out;
        std::function<void(IOrvLayerOrGroup*)> walk = [&](IOrvLayerOrGroup* item) {
            for (IOrvLayerOrGroup* child : item->getSubLayerOrGroup()) {
                out << child;
                if (child->isGroup())
                    walk(child);
            }
        };
        if (top)
            walk(top);
        return out;
    }

    IOrvLayerOrGroup* activeItem()
    {
        std::atomic<bool> answered{false};
        IOrvLayerOrGroup* active = nullptr;
        paint->getActiveLayer([&](IOrvLayerOrGroup* a) {
            active = a;
            answered = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered.load(); }, kWaitMs));
        return active;
    }

    void activate(IOrvLayerOrGroup* item)
    {
        std::atomic<bool> done{false};
        paint->setActiveLayer(item, false, false, [&] { done = true; }, false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return done.load(); }, kWaitMs));
    }

    int undoCount()
    {
        int n = -1;
        orv::test::runOnRenderThread(view, [&] {
            const KeyActionLists* lists = view->context->actionManager->listsOf(0);
            n = lists ? int(lists->undo.size()) : 0;
        });
        return n;
    }

    // Waits until every job queued so far ran and what it posted arrived.
    bool settleJobs()
    {
        for (int i = 0; i < 2; ++i) {
            auto posted = std::make_shared<std::atomic<bool>>(false);
            if (!orv::test::runOnRenderThread(view, [this, posted] { view->postEvent([posted] { *posted = true; }); }))
                return false;
            if (!QTest::qWaitFor([&] { return posted->load(); }, kWaitMs))
                return false;
        }
        return true;
    }

    // One pen stroke on the active item through the input slot; waits until
    // the stroke's step is recorded.
    void stroke(float x0, float x1, float y)
    {
        const int before = undoCount();
        auto send = [&](int action, float x, float pressure) {
            paint->handleAllocatedEvent(orv::test::penEventAt(view, action, x, y, pressure));
        };
        send(ORV_ACTION_PRESS, x0, 0.4f);
        for (int i = 1; i <= 8; ++i)
            send(ORV_ACTION_MOVE, x0 + (x1 - x0) * float(i) / 8.0f, 0.5f + 0.05f * float(i));
        send(ORV_ACTION_RELEASE, x1, 0.5f);
        ASSERT_TRUE(QTest::qWaitFor([&] { return undoCount() == before + 1; }, kWaitMs)) << "stroke not recorded";
    }

    // Every item's record and pixels, read on the render thread.
    TreeState treeState()
    {
        TreeState out;
        orv::test::runOnRenderThread(view, [&] {
            LayerManager* lm = view->context->layerManager;
            std::function<void(LayerOrGroupItem*)> walk = [&](LayerOrGroupItem* item) {
                for (IOrvLayerOrGroup* handle : item->getSubLayerOrGroup()) {
                    auto* child = static_cast<LayerOrGroupItem*>(handle);
                    ItemState s;
                    s.id = child->getId();
                    s.parentId = child->getParentId();
                    s.record = QByteArray::fromStdString(child->getLayerInfo().SerializeAsString());
                    if (Layer* layer = child->layer) {
                        for (bool mask : {false, true}) {
                            OrvCanvas* canvas = layer->getCanvas(mask);
                            if (!canvas || !canvas->hasTexture())
                                continue;
                            QByteArray bytes(canvas->getDataSize(nullptr), Qt::Uninitialized);
                            if (!canvas->getRectData(bytes.data(), bytes.size(), nullptr))
                                bytes = "read failed";
                            (mask ? s.maskPixels : s.pixels) = bytes;
                        }
                    }
                    out.push_back(s);
                    if (child->isGroup())
                        walk(child);
                }
            };
            if (LayerOrGroupItem* top = lm->getRootItem(0))
                walk(top);
        });
        return out;
    }

    QByteArray composite() { return orv::test::composeFrame(view, kW, kH); }

    std::unique_ptr<QTemporaryDir> root;
    Brush brush;
    FakeBrushWraper pen;
    orv::test::PaintingBrushLibrary brushes;
    std::function<BrushLibrary*()> savedLibrary;
    std::function<int()> savedInitState;
    MemoryKeyValueStore store;
    std::function<KeyValueStore*()> savedStore;
    std::vector<std::unique_ptr<SessionCallback>> callbacks; // outlive the views
    SessionCallback* callback = nullptr;
    std::unique_ptr<orv::test::PaintHostItem> host;
    OrvPaint* paint = nullptr;
    OrvPaintView* view = nullptr;
};

QString describe(const TreeState& state)
{
    QStringList out;
    for (const ItemState& s : state)
        out << QStringLiteral("%1 in %2: record %3, pixels %4, mask %5")
                   .arg(s.id, s.parentId)
                   .arg(qHash(s.record))
                   .arg(qHash(s.pixels))
                   .arg(qHash(s.maskPixels));
    return out.join('\n');
}

TEST_F(ViewSessionTest, AWholeSessionSurvivesSaveCloseAndReopenWithItsUndoHistory)
{
    startView();
    DraftEntity* draft = newDraft(QStringLiteral("session"));
    ASSERT_NE(draft, nullptr);
    ASSERT_EQ(open(draft), 0) << callback->calls().join('\n').toStdString();

    // The tree: base, a group with a mask holding a layer and the layer
    // clipped to it, a hidden layer and a locked one; blend modes and
    // opacities on the way.
    QList<IOrvLayerOrGroup*> tree = items();
    ASSERT_EQ(tree.size(), 1);
    IOrvLayerOrGroup* base = tree[0];
    paint->createLayer();
    paint->createLayer();
    ASSERT_TRUE(settleJobs());
    tree = items();
    ASSERT_EQ(tree.size(), 3);
    IOrvLayerOrGroup* clipBase = tree[1];
    IOrvLayerOrGroup* clipped = tree[2];
    activate(clipBase);
    stroke(10, 60, 20);
    activate(clipped);
    stroke(20, 80, 24);
    paint->setLayerClipMask(clipped);
    paint->moveItemsToNewGroup({clipBase, clipped});
    ASSERT_TRUE(settleJobs());
    IOrvLayerOrGroup* group = clipped->getParent();
    ASSERT_NE(group, nullptr);
    ASSERT_TRUE(group->isGroup());
    paint->addLayerMask(group);
    paint->setLayerBlendMode(clipBase, Layer_BlendMode(2), false, true);
    paint->setLayerAlpha(clipped, 0.6f, true);
    paint->createLayer();
    ASSERT_TRUE(settleJobs());
    IOrvLayerOrGroup* hidden = activeItem();
    ASSERT_NE(hidden, nullptr);
    stroke(5, 50, 40);
    paint->setLayerVisible(hidden, false);
    paint->createLayer();
    ASSERT_TRUE(settleJobs());
    IOrvLayerOrGroup* locked = activeItem();
    stroke(30, 90, 50);
    paint->setLayerLock(locked, true);
    paint->setLayerAlpha(base, 0.8f, true);
    ASSERT_TRUE(settleJobs());
    ASSERT_TRUE(clipped->getClipMask() != 0);
    ASSERT_TRUE(group->getHasMask());
    ASSERT_FALSE(hidden->isVisible());
    ASSERT_TRUE(locked->isLock());

    // The last strokes, on several layers, each with the tree before it.
    std::vector<TreeState> before;
    for (auto [item, y] : {std::pair{base, 10.0f}, std::pair{clipBase, 30.0f}, std::pair{base, 56.0f}}) {
        activate(item);
        before.push_back(treeState());
        stroke(4, 92, y);
    }
    ASSERT_TRUE(settleJobs());
    const TreeState saved = treeState();
    const QByteArray savedComposite = composite();
    ASSERT_FALSE(savedComposite.isEmpty());

    ASSERT_TRUE(save());
    ASSERT_TRUE(closeAndDrop());

    startView();
    ASSERT_EQ(open(draft), 0) << callback->calls().join('\n').toStdString();
    ASSERT_TRUE(settleJobs());
    const TreeState reopened = treeState();
    EXPECT_TRUE(reopened == saved) << "saved:\n" << describe(saved).toStdString() << "\nreopened:\n"
                                   << describe(reopened).toStdString();
    EXPECT_EQ(composite(), savedComposite);

    // Undo steps back through the last strokes, redo comes forward again.
    // A step counts once a frame was rendered after it: the view refuses
    // the next one before that.
    auto step = [this](bool undo, const TreeState& expected) {
        // The view refuses a step while an edit's record is still being saved.
        if (!QTest::qWaitFor([&] { return view->context->actionManager->unSavedActionCount->load() == 0; }, 10000))
            return false;
        const int64_t previous = view->mLastUndoRedoNano.load();
        undo ? paint->undo() : paint->redo();
        return QTest::qWaitFor([&] {
            const int64_t at = view->mLastUndoRedoNano.load();
            return at != previous && view->lastRenderNs >= at && treeState() == expected;
        }, kWaitMs);
    };
    for (int i = int(before.size()) - 1; i >= 0; --i)
        EXPECT_TRUE(step(true, before[size_t(i)])) << "undo of stroke " << i;
    for (size_t i = 1; i < before.size(); ++i)
        EXPECT_TRUE(step(false, before[i])) << "redo to stroke " << i;
    EXPECT_TRUE(step(false, saved)) << "redo of the last stroke";
    EXPECT_EQ(composite(), savedComposite);
    ASSERT_TRUE(closeAndDrop());
}

// The draft outlives the view that had it open: once the view is gone the
// draft no longer names the view's paint context, and exporting it as a
// package (the home, the market and the cloud desk do) works.
TEST_F(ViewSessionTest, AClosedViewLetsGoOfItsDraftWhichStillExports)
{
    startView();
    DraftEntity* draft = newDraft(QStringLiteral("let go"));
    ASSERT_NE(draft, nullptr);
    ASSERT_EQ(open(draft), 0) << callback->calls().join('\n').toStdString();
    stroke(10, 60, 20);
    ASSERT_TRUE(settleJobs());
    ASSERT_TRUE(save());
    ASSERT_NE(draft->paintContext, nullptr);
    ASSERT_TRUE(closeAndDrop());
    EXPECT_EQ(draft->paintContext, nullptr);
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    EXPECT_TRUE(orv::package::exportDraft({draft}, out.filePath(QStringLiteral("let-go.orv")), false));
}

TEST_F(ViewSessionTest, ACanvasResizeIsSavedAndReopenedAtTheNewSize)
{
    constexpr int kNewW = 64;
    constexpr int kNewH = 48;
    startView();
    DraftEntity* draft = newDraft(QStringLiteral("resize"));
    ASSERT_NE(draft, nullptr);
    ASSERT_EQ(open(draft), 0);
    stroke(4, 90, 20);

    // The canvas-size slots of the tool mode are not built yet: the tool is
    // chosen through the interface, and the frame is applied as the end of
    // that mode applies it.
    paint->setCurrentToolId(TOOL_ID_Change_Canvas);
    ASSERT_TRUE(settleJobs());
    bool applied = false;
    ASSERT_TRUE(orv::test::runOnRenderThread(view, [&] {
        view->resizeRect[0] = 0;
        view->resizeRect[1] = 0;
        view->resizeRect[2] = float(kNewW);
        view->resizeRect[3] = float(kNewH);
        applied = view->applyChangeCanvas();
    }));
    ASSERT_TRUE(applied);
    paint->setCurrentToolId(TOOL_ID_Brush);
    ASSERT_TRUE(settleJobs());
    ASSERT_EQ(view->canvasWidth, kNewW);
    ASSERT_EQ(view->canvasHeight, kNewH);
    const TreeState resized = treeState();
    const QByteArray resizedComposite = composite();
    ASSERT_FALSE(resized.empty());
    EXPECT_EQ(resized.front().pixels.size(), kNewW * kNewH * 4);

    ASSERT_TRUE(save());
    ASSERT_TRUE(closeAndDrop());

    startView();
    ASSERT_EQ(open(draft), 0);
    EXPECT_EQ(draft->getCanvasWidth(), kNewW);
    EXPECT_EQ(draft->getCanvasHeight(), kNewH);
    EXPECT_EQ(view->canvasWidth, kNewW);
    EXPECT_EQ(view->canvasHeight, kNewH);
    ASSERT_TRUE(settleJobs());
    EXPECT_TRUE(treeState() == resized);
    EXPECT_EQ(composite(), resizedComposite);
    ASSERT_TRUE(closeAndDrop());
}

TEST_F(ViewSessionTest, AClonedDraftOpensWithThePixelsOfTheSavedOriginal)
{
    startView();
    DraftEntity* draft = newDraft(QStringLiteral("original"));
    ASSERT_EQ(open(draft), 0);
    stroke(4, 90, 20);
    stroke(10, 60, 44);
    ASSERT_TRUE(settleJobs());
    const TreeState original = treeState();
    const QByteArray originalComposite = composite();
    paint->cloneDraft(QStringLiteral("the copy"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return callback->calls().contains("showInfo:保存完毕"); }, kWaitMs))
        << callback->calls().join('\n').toStdString();
    EXPECT_TRUE(callback->calls().contains("showWaiting:正在另存草稿!"));
    ASSERT_TRUE(closeAndDrop());

    DraftEntity* copy = nullptr;
    for (OrvDraft* d : DraftManager::getInstance()->getRootFolder()->subDrafts()) {
        if (d->getName() == QStringLiteral("the copy"))
            copy = dynamic_cast<DraftEntity*>(d);
    }
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->getId(), draft->getId());
    startView();
    ASSERT_EQ(open(copy), 0);
    ASSERT_TRUE(settleJobs());
    const TreeState cloned = treeState();
    ASSERT_EQ(cloned.size(), original.size());
    for (size_t i = 0; i < cloned.size(); ++i) {
        EXPECT_EQ(cloned[i].pixels, original[i].pixels) << "item " << i;
        EXPECT_EQ(cloned[i].maskPixels, original[i].maskPixels) << "item " << i;
    }
    EXPECT_EQ(composite(), originalComposite);
    ASSERT_TRUE(closeAndDrop());
}

// A shape still open when the draft is saved under another name goes into
// the copy, as it would on leaving the shape tool.
TEST_F(ViewSessionTest, ACloneTakesTheShapeLeftOpen)
{
    startView();
    DraftEntity* draft = newDraft(QStringLiteral("open shape"));
    ASSERT_EQ(open(draft), 0);
    ASSERT_TRUE(settleJobs());
    const TreeState blank = treeState();
    ASSERT_FALSE(blank.empty());
    paint->setCurrentToolId(TOOL_ID_Shape);
    paint->setShapeParams(ShapeType(Line), -1);
    ASSERT_TRUE(settleJobs());
    auto send = [&](int action, float x, float y) {
        paint->handleAllocatedEvent(orv::test::penEventAt(view, action, x, y, 0.6f));
    };
    send(ORV_ACTION_PRESS, 10, 20);
    for (int i = 1; i <= 8; ++i)
        send(ORV_ACTION_MOVE, 10 + 7.5f * float(i), 20 + 3.0f * float(i));
    send(ORV_ACTION_RELEASE, 70, 44);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        bool open = false;
        orv::test::runOnRenderThread(view, [&] {
            open = view->getRenderAssist(0)->mode == RenderAssist::ModeShapeEditing
                && view->shapeModuleState()->isShapeOpen();
        });
        return open;
    }, kWaitMs));

    paint->cloneDraft(QStringLiteral("the shape's copy"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return callback->calls().contains("showInfo:保存完毕"); }, kWaitMs))
        << callback->calls().join('\n').toStdString();
    ASSERT_TRUE(closeAndDrop());

    DraftEntity* copy = nullptr;
    for (OrvDraft* d : DraftManager::getInstance()->getRootFolder()->subDrafts()) {
        if (d->getName() == QStringLiteral("the shape's copy"))
            copy = dynamic_cast<DraftEntity*>(d);
    }
    ASSERT_NE(copy, nullptr);
    startView();
    ASSERT_EQ(open(copy), 0);
    ASSERT_TRUE(settleJobs());
    const TreeState cloned = treeState();
    ASSERT_EQ(cloned.size(), blank.size());
    EXPECT_NE(cloned.front().pixels, blank.front().pixels) << "the line is missing from the copy";
    ASSERT_TRUE(closeAndDrop());
}

// A draft whose records cannot be read tells the host that its layer files
// are left to rescue it from; with none left, or after another failure,
// there is nothing to restore.
TEST_F(ViewSessionTest, AFailedOpeningSaysWhetherTheDraftCanBeRescued)
{
    struct Case {
        const char* name;
        bool garbleRecords;
        bool removeLayers;
        int code;
    };
    const Case cases[] = {
        {"records unreadable, layers kept", true, false, 3},
        {"records unreadable, no layer left", true, true, 5},
        {"no memory for the canvas", false, false, 5},
    };
    const auto savedReserve = OrvGLView::reserveMemory;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startView();
        DraftEntity* draft = newDraft(QString::fromLatin1(c.name));
        ASSERT_EQ(open(draft), 0);
        stroke(4, 90, 20);
        ASSERT_TRUE(save());
        ASSERT_TRUE(closeAndDrop());
        const QString layers = draft->getFilePath(QStringLiteral("layers"));
        ASSERT_FALSE(QDir(layers).entryList(QDir::Files).isEmpty());
        if (c.garbleRecords) {
            for (const char* name : {"paint.dat", "paint_as.dat"}) {
                QFile file(draft->getFilePath(QString::fromLatin1(name)));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write("\xff\xff\xff\xff not a record");
            }
        } else {
            OrvGLView::reserveMemory = [](int64_t, int) { return false; };
        }
        if (c.removeLayers)
            ASSERT_TRUE(QDir(layers).removeRecursively());
        startView();
        const int code = open(draft);
        OrvGLView::reserveMemory = savedReserve;
        EXPECT_EQ(code, c.code) << callback->callsOf("onInitDraft").join('\n').toStdString();
    }
}

// Which ending each tool state gets, and whether the brush is chosen after.
TEST_F(ViewSessionTest, EndSpecialStateEndsEachStateItsOwnWay)
{
    startView();
    DraftEntity* draft = newDraft(QStringLiteral("states"));
    ASSERT_EQ(open(draft), 0);
    struct Case {
        int mode;
        bool installed;
        const char* ending; // the seam expected to run, empty for none
        bool brushAfter;
    };
    const Case cases[] = {
        {RenderAssist::ModeLayerSelection, true, "", true}, // left by the view itself
        {RenderAssist::ModeLiquefy, true, "liquefy", true},
        {RenderAssist::ModeShapeEditing, true, "shapeEdit", true},
        {RenderAssist::ModeLayerFilter, true, "", true},
        {RenderAssist::ModeGradientEditing, true, "gradientFill", false},
        {RenderAssist::ModeNormal, true, "", false}, // no transform open: nothing to end
        {RenderAssist::ModeLiquefy, false, "", false}, // no liquefy tool to end it: nothing changes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        SCOPED_TRACE(c.installed);
        QStringList ran;
        int toolAfter = -1;
        ASSERT_TRUE(orv::test::runOnRenderThread(view, [&] {
            view->resetToolId(TOOL_ID_Eraser);
            OrvPaintView::SpecialStateEnds& ends = view->specialStateEnds;
            ends = {};
            if (c.installed) {
                auto note = [&ran](const char* name) {
                    return [&ran, name](int key) {
                        EXPECT_EQ(key, 0);
                        ran << QLatin1String(name);
                    };
                };
                ends.liquefy = note("liquefy");
                ends.shapeEdit = note("shapeEdit");
                ends.gradientFill = note("gradientFill");
            }
            view->getRenderAssist(0)->mode = c.mode;
            view->endSpecialState();
            toolAfter = view->currentToolId;
            if (c.mode == RenderAssist::ModeLayerSelection)
                EXPECT_EQ(view->getRenderAssist(0)->mode, RenderAssist::ModeNormal);
            view->getRenderAssist(0)->mode = RenderAssist::ModeNormal;
            ends = {};
        }));
        EXPECT_EQ(ran, *c.ending ? QStringList{QLatin1String(c.ending)} : QStringList{});
        EXPECT_EQ(toolAfter, c.brushAfter ? int(TOOL_ID_Brush) : int(TOOL_ID_Eraser));
    }
    ASSERT_TRUE(closeAndDrop());
}

// --- The slots' edge cases ---

TEST_F(ViewSessionTest, ASecondOpenDraftIsRefusedAndChangesNothing)
{
    startView();
    DraftEntity* draft = newDraft(QStringLiteral("twice"));
    DraftEntity* other = newDraft(QStringLiteral("other"));
    ASSERT_TRUE(draft && other);
    ASSERT_TRUE(paint->openDraft(draft));
    EXPECT_FALSE(paint->openDraft(other)); // while the first is loading
    ASSERT_TRUE(waitForCall("onInitDraft"));
    ASSERT_EQ(callback->callsOf("onInitDraft").constFirst(), QStringLiteral("onInitDraft:0 "));
    const TreeState opened = treeState();

    EXPECT_FALSE(paint->openDraft(other)); // once it is open
    EXPECT_FALSE(paint->openDraft(draft));
    ASSERT_TRUE(settleIo());
    EXPECT_EQ(callback->callsOf("onInitDraft").size(), 1);
    EXPECT_EQ(view->context->draft, draft);
    EXPECT_TRUE(treeState() == opened);
    EXPECT_EQ(other->paintContext, nullptr);
    // What the opening installs is in place.
    int checked = 0;
    ASSERT_TRUE(orv::test::runOnRenderThread(view, [&] {
        for (const orv::seams::Seam& seam : orv::seams::kSeams) {
            if (seam.installer == orv::seams::kPaintViewOpenDraft) {
                EXPECT_TRUE(orv::seams::isInstalled(*view, seam.name)) << std::string(seam.name);
                ++checked;
            }
        }
    }));
    EXPECT_GT(checked, 0);
}

TEST_F(ViewSessionTest, TwoSavesInQuickSuccessionRunOneSave)
{
    startView();
    DraftEntity* draft = newDraft(QStringLiteral("save twice"));
    ASSERT_EQ(open(draft), 0);
    stroke(4, 90, 20);
    const std::function<void()> release = holdIoThread();
    paint->save();
    paint->save();
    EXPECT_TRUE(view->mSaving.load());
    release();
    ASSERT_TRUE(waitForCall("onDraftSaveOver"));
    ASSERT_TRUE(settleIo());
    EXPECT_EQ(callback->callsOf("onDraftSaveOver"), QStringList({"onDraftSaveOver:true "}));
    EXPECT_EQ(callback->calls().count("showWaiting:正在保存"), 1);
    EXPECT_TRUE(callback->calls().contains("showInfo:保存完毕"));
    EXPECT_FALSE(view->mSaving.load());
}

TEST_F(ViewSessionTest, CloseDuringASaveIsRefusedAndTheViewStaysUsable)
{
    startView();
    DraftEntity* draft = newDraft(QStringLiteral("close during save"));
    ASSERT_EQ(open(draft), 0);
    stroke(4, 90, 20);
    const std::function<void()> release = holdIoThread();
    paint->save();
    paint->close();
    ASSERT_TRUE(waitForCall("onCloseOver"));
    EXPECT_EQ(callback->callsOf("onCloseOver"), QStringList({"onCloseOver:false 当前状态不可以关闭草稿"}));
    EXPECT_FALSE(view->closing.load());
    release();
    ASSERT_TRUE(waitForCall("onDraftSaveOver"));
    EXPECT_EQ(callback->callsOf("onDraftSaveOver"), QStringList({"onDraftSaveOver:true "}));
    stroke(4, 90, 40); // still usable
    EXPECT_TRUE(closeAndDrop());
}

TEST_F(ViewSessionTest, CloseBeforeOpeningFinishedCancelsAndRecyclesTheNewDraft)
{
    startView();
    DraftEntity* draft = newDraft(QStringLiteral("cancelled"));
    ASSERT_NE(draft, nullptr);
    const std::function<void()> release = holdIoThread();
    const int64_t before = QDateTime::currentMSecsSinceEpoch();
    ASSERT_TRUE(paint->openDraft(draft));
    paint->close();
    EXPECT_FALSE(view->closing.load());
    release();
    ASSERT_TRUE(waitForCall("onInitDraft"));
    ASSERT_TRUE(settleIo());
    EXPECT_EQ(callback->callsOf("onInitDraft"), QStringList({"onInitDraft:2 "}));
    EXPECT_TRUE(callback->callsOf("onCloseOver").isEmpty());
    const int64_t recycled = draft->getRecycleTime();
    EXPECT_GE(recycled, before - kExpiredAgeMs);
    EXPECT_LE(recycled, QDateTime::currentMSecsSinceEpoch() - kExpiredAgeMs);
    EXPECT_EQ(draft->getParentFolder(), DraftManager::getInstance()->getRecyclebinRoot());
}

// A new draft closed with no action recorded since it opened is recycled;
// one with a stroke is kept.
TEST_F(ViewSessionTest, ClosingANewDraftRecyclesItOnlyWhenUntouched)
{
    for (bool touched : {false, true}) {
        SCOPED_TRACE(touched ? "touched" : "untouched");
        startView();
        DraftEntity* draft = newDraft(QStringLiteral("new"));
        ASSERT_EQ(open(draft), 0);
        if (touched) {
            stroke(4, 90, 20);
            ASSERT_TRUE(save());
        }
        const QString undoDir = orv::undo::getDraftUndoRedoDirPath(draft);
        ASSERT_TRUE(closeAndDrop());
        if (touched) {
            EXPECT_EQ(draft->getRecycleTime(), 0);
            EXPECT_TRUE(QFileInfo(draft->getPath()).isDir());
        } else {
            EXPECT_LE(draft->getRecycleTime(), QDateTime::currentMSecsSinceEpoch() - kExpiredAgeMs);
            EXPECT_FALSE(QFileInfo::exists(undoDir)) << undoDir.toStdString();
        }
        EXPECT_FALSE(draft->isNewDraft);
    }
}

QMap<QString, QByteArray> folderFiles(const QString& folder)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            out.insert(QDir(folder).relativeFilePath(path), f.readAll());
    }
    return out;
}

TEST_F(ViewSessionTest, DiscardPutsTheRestorePointBackAtClose)
{
    startView();
    DraftEntity* draft = newDraft(QStringLiteral("discard"));
    ASSERT_EQ(open(draft), 0);
    stroke(4, 90, 20);
    ASSERT_TRUE(save());
    ASSERT_TRUE(settleIo());
    const QMap<QString, QByteArray> atSave = folderFiles(draft->getPath());
    ASSERT_FALSE(atSave.isEmpty());

    // What a later auto-save would have written into the folder.
    stroke(4, 90, 40);
    QFile later(draft->getFilePath(QStringLiteral("layers/later")));
    ASSERT_TRUE(later.open(QIODevice::WriteOnly));
    later.write("later");
    later.close();
    QFile info(draft->getFilePath(QStringLiteral("info")));
    ASSERT_TRUE(info.open(QIODevice::Append));
    info.write("x");
    info.close();

    paint->discard();
    EXPECT_TRUE(view->mDiscardOnClose.load());
    ASSERT_TRUE(closeAndDrop());
    const QMap<QString, QByteArray> restored = folderFiles(draft->getPath());
    auto names = [](const QMap<QString, QByteArray>& files) {
        return QStringList(files.keys()).join(' ').toStdString();
    };
    EXPECT_EQ(names(restored), names(atSave));
    for (auto it = atSave.cbegin(); it != atSave.cend(); ++it)
        EXPECT_TRUE(restored.value(it.key()) == it.value()) << it.key().toStdString();
}

TEST_F(ViewSessionTest, ANewDraftFromAPsdFileNeedsSavingBeforeAnyEdit)
{
    startView();
    DraftEntity* draft = newDraft(QStringLiteral("psd"));
    ASSERT_EQ(open(draft), 0);
    ASSERT_TRUE(draft->isNewDraft);
    // The PSD import itself is not what is tested here: only the source.
    draft->createFromPsdPath = root->path() + QStringLiteral("/picture.psd");
    EXPECT_EQ(paint->needSave(), 1);
    draft->createFromPsdPath.clear();
    stroke(4, 90, 20);
    EXPECT_GE(paint->needSave(), 1);
    EXPECT_TRUE(closeAndDrop());
}

TEST_F(ViewSessionTest, RepeatedScrollCallsKeepOneWaitingJob)
{
    startView();
    DraftEntity* draft = newDraft(QStringLiteral("scroll"));
    ASSERT_EQ(open(draft), 0);
    ASSERT_TRUE(settleJobs());

    // The render thread is held inside a job, so nothing runs meanwhile; no
    // events are served until it is let go.
    auto gate = std::make_shared<QSemaphore>(0);
    auto started = std::make_shared<std::atomic<bool>>(false);
    view->queueEvent([gate, started] {
        *started = true;
        gate->acquire();
    }, QStringLiteral("hold"), false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (!started->load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_TRUE(started->load());
    const int waiting = view->jobCount();
    paint->setScrollValue(0.2f, 0.3f);
    paint->setScrollValue(0.8f, 0.9f);
    paint->setScrollValue(0.5f, 0.5f);
    const int after = view->jobCount();
    gate->release();
    EXPECT_EQ(after, waiting + 1);
    ASSERT_TRUE(settleJobs());
    EXPECT_EQ(view->jobCount(), 0);
    ASSERT_TRUE(closeAndDrop());
}

} // namespace

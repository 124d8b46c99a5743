#pragma once

// Whole sessions as the main program drives them: the view comes from the
// engine's factory in a real window, and the host creates a draft, opens it,
// edits, saves, closes and reopens it through the view interface alone.
// A child of a kill test names its work root in ORV_SESSION_ROOT.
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
    void onDraftProgress(const QString&, int percent) override
    {
        if (onProgress)
            onProgress(percent);
    }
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

    // Told each progress of an opening, on the host's thread.
    std::function<void(int percent)> onProgress;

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
        workRoot = qEnvironmentVariable("ORV_SESSION_ROOT");
        if (workRoot.isEmpty())
            workRoot = root->path();
        orv::paths::setWorkRootPath(workRoot);
        orv::paths::createWorkFolders();
        Database::getInstance()->onInit();
        // The CMYK proofing tables count as prepared: building them takes a
        // minute and is not what is tested here.
        savedStore = engineServices().keyValueStore;
        engineServices().keyValueStore = [this]() -> KeyValueStore* { return &store; };
        const QString cmyk = workRoot + QStringLiteral("/cms/cmyk");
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
    QString workRoot; // root's, or the parent's of a kill test's child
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

} // namespace

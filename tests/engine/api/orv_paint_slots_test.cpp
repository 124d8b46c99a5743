// The view interface as the host calls it: the slot order of the virtual
// table, the refusals of a view that is not ready, closed or handed an item
// it does not know, and the layer tree driven through the interface alone
// from a thread of its own.
#include "paint_interface_draft.h"
#include "quiet_host.h"
#include "view_api_test_util.h"
#include "api/OrvPaint.h"

#include "ActionManager.h"
#include "AutoSaveManager.h"
#include "EnginePaths.h"
#include "EngineServices.h"
#include "IOrvLayerOrGroup.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvGLView.h"
#include "OrvPaintCallback.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "UndoDataFiles.h"
#include "ViewTransform.h"
#include "../paint_engine/log_capture.h"
#include "common/FileHelper.h"
#include "common/TaskQueueThread.h"
#include "quick_fixture.h"
#include "test_env.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QMetaObject>
#include <QMutex>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace {

using orv::test::api::kDraftH;
using orv::test::api::kDraftW;
using orv::test::api::kViewWaitMs;

// --- Slot order ---

// Index in the virtual table of a virtual member function (Itanium ABI: the
// pointer holds one plus the byte offset of its entry).
template <class F>
long vtableIndex(F f)
{
    struct Raw {
        uintptr_t ptr;
        ptrdiff_t adj;
    } raw;
    static_assert(sizeof(F) == sizeof(Raw));
    std::memcpy(&raw, &f, sizeof raw);
    if ((raw.ptr & 1) == 0)
        return -1; // not virtual
    return long((raw.ptr - 1) / sizeof(void*));
}

// The destructor takes two entries (complete and deleting); slot n >= 1 is entry n + 1.
long entryOfSlot(int slot) { return slot + 1; }

TEST(PaintSlotOrder, EverySampledSlotSitsAtItsFixedPosition)
{
    struct Row {
        int slot;
        long index;
        const char* name;
    };
    const Row rows[] = {
        {1, vtableIndex(&OrvPaint::isSubtreeBlocked), "isSubtreeBlocked"},
        {2, vtableIndex(&OrvPaint::preprocess), "preprocess"},
        {3, vtableIndex(&OrvPaint::changedStates), "changedStates"},
        {4, vtableIndex(&OrvPaint::prepare), "prepare"},
        {5, vtableIndex(&OrvPaint::render), "render"},
        {6, vtableIndex(&OrvPaint::releaseResources), "releaseResources"},
        {7, vtableIndex(&OrvPaint::flags), "flags"},
        {8, vtableIndex(&OrvPaint::rect), "rect"},
        {9, vtableIndex(&OrvPaint::setQuickItem), "setQuickItem"},
        {10, vtableIndex(&OrvPaint::openDraft), "openDraft"},
        {14, vtableIndex(&OrvPaint::pickColorCursor), "pickColorCursor"},
        {21, vtableIndex(&OrvPaint::resizeGL), "resizeGL"},
        {22, vtableIndex(&OrvPaint::handleAllocatedEvent), "handleAllocatedEvent"},
        {28, vtableIndex(&OrvPaint::setScrollValue), "setScrollValue"},
        {29, vtableIndex(&OrvPaint::isLayerOrGroupValid), "isLayerOrGroupValid"},
        {34, vtableIndex(&OrvPaint::createLayer), "createLayer"},
        {39, vtableIndex(&OrvPaint::mergeLayerDown), "mergeLayerDown"},
        {52, vtableIndex(&OrvPaint::setLayerBlendMode), "setLayerBlendMode"},
        {56, vtableIndex(&OrvPaint::setLayerVisibleInAllFrames), "setLayerVisibleInAllFrames"},
        {57, vtableIndex(&OrvPaint::getBgVisible), "getBgVisible"},
        {64, vtableIndex(&OrvPaint::addLayerMask), "addLayerMask"},
        {69, vtableIndex(&OrvPaint::applyLayerMaskToLayer), "applyLayerMaskToLayer"},
        {70, vtableIndex(&OrvPaint::getLayerThumbImage), "getLayerThumbImage"},
        {71, vtableIndex(&OrvPaint::canUndoRedo), "canUndoRedo"},
        {72, vtableIndex(&OrvPaint::undo), "undo"},
        {77, vtableIndex(&OrvPaint::getCurrentToolId), "getCurrentToolId"},
        {82, vtableIndex(&OrvPaint::getLastTouchEndPos), "getLastTouchEndPos"},
        {88, vtableIndex(&OrvPaint::fillAtPosition), "fillAtPosition"},
        {104, vtableIndex(&OrvPaint::getAssistLineParams), "getAssistLineParams"},
        {119, vtableIndex(&OrvPaint::transDeform), "transDeform"},
        {132, vtableIndex(&OrvPaint::exportAs), "exportAs"},
        {137, vtableIndex(&OrvPaint::flipCanvas), "flipCanvas"},
        {139, vtableIndex(&OrvPaint::isMakeVideoOpened), "isMakeVideoOpened"},
        {143, vtableIndex(&OrvPaint::setLegacyFrameEventCallback), "setLegacyFrameEventCallback"},
        {153, vtableIndex(&OrvPaint::getAudioTrackSlices), "getAudioTrackSlices"},
        {167, vtableIndex(&OrvPaint::isPlayingGif), "isPlayingGif"},
        {173, vtableIndex(&OrvPaint::getTouguangtaiOpacity), "getTouguangtaiOpacity"},
        {174, vtableIndex(&OrvPaint::openDraftForReplay), "openDraftForReplay"},
        {186, vtableIndex(&OrvPaint::exportDraftFromReplay), "exportDraftFromReplay"},
        {187, vtableIndex(&OrvPaint::isAnimDraft), "isAnimDraft"},
        {212, vtableIndex(&OrvPaint::animGetTrackFrames), "animGetTrackFrames"},
        {235, vtableIndex(&OrvPaint::animSetPlayIntervalEndFrameIndex), "animSetPlayIntervalEndFrameIndex"},
        {239, vtableIndex(&OrvPaint::testGLThread), "testGLThread"},
        {240, vtableIndex(&OrvPaint::setViewTheme), "setViewTheme"},
        // The engine's own two, after the interface's last slot.
        {241, vtableIndex(&OrvGLView::resetToolId), "resetToolId"},
        {242, vtableIndex(&OrvGLView::backwardToolId), "backwardToolId"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.index, entryOfSlot(row.slot)) << "slot " << row.slot << " " << row.name;
}

// --- A host with one view ---

class RecordingHost : public orv::test::LoggingHost {
public:
    void showInfo(const QString& text) override { record("toast:" + text); }
    void onUpdateLayerList(IOrvLayerOrGroup*, IOrvLayerOrGroup*, bool, bool) override { record("list"); }
    void onUpdateLayerOrGroup(IOrvLayerOrGroup*) override { record("item"); }
    void onCurrentToolIdChanged(int toolId) override { record(QStringLiteral("tool:%1").arg(toolId)); }
};

class PaintSlots : public orv::test::PaintDraftTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(startDraftView(&callback));
    }

    // What a draft opener does: a kDraftW x kDraftH canvas with one layer on key 0,
    // the undo folder named, the draft loaded.
    void openBlankDraft()
    {
        orv::test::InterfaceDraft d{"paint-slots", "draft", kDraftW, kDraftH, {"base"}};
        d.paintLayer = [](LayerOrGroupItem* base, const QString&) {
            base->layer->getCanvas(false)->fillColor(0xff204060u);
            base->layer->setCanvasContentRect(OrvRect(0, 0, kDraftW, kDraftH), false);
        };
        d.toolId = TOOL_ID_Brush;
        openInterfaceDraft(d);
    }

    LogCapture log;
    RecordingHost callback;
};

// One call of a slot with what it must (not) do when refused.
struct RefusalCase {
    const char* name;
    std::function<void(OrvPaint&, IOrvLayerOrGroup*, int& answered)> call;
};

std::vector<RefusalCase> refusalCases()
{
    return {
        {"isLayerOrGroupValid", [](OrvPaint& p, IOrvLayerOrGroup* h, int&) { EXPECT_FALSE(p.isLayerOrGroupValid(h)); }},
        {"getRootLayerGroup", [](OrvPaint& p, IOrvLayerOrGroup*, int& n) {
             p.getRootLayerGroup([&n](IOrvLayerOrGroup* r, IOrvLayerOrGroup* a) { n += (!r && !a) ? 1 : 100; });
         }},
        {"getActiveLayer", [](OrvPaint& p, IOrvLayerOrGroup*, int& n) {
             p.getActiveLayer([&n](IOrvLayerOrGroup* a) { n += a ? 100 : 1; });
         }},
        {"setActiveLayer", [](OrvPaint& p, IOrvLayerOrGroup* h, int& n) {
             p.setActiveLayer(h, false, false, [&n] { n += 1; }, false);
         }},
        {"createLayer", [](OrvPaint& p, IOrvLayerOrGroup*, int&) { p.createLayer(); }},
        {"createGroup", [](OrvPaint& p, IOrvLayerOrGroup*, int&) { p.createGroup(); }},
        {"copyLayer", [](OrvPaint& p, IOrvLayerOrGroup* h, int&) { p.copyLayer(h); }},
        {"removeLayers", [](OrvPaint& p, IOrvLayerOrGroup* h, int&) { p.removeLayers({h}); }},
        {"moveLayer", [](OrvPaint& p, IOrvLayerOrGroup* h, int&) { p.moveLayer({h}, nullptr, 0); }},
        {"mergeLayerDown", [](OrvPaint& p, IOrvLayerOrGroup* h, int&) { p.mergeLayerDown(h); }},
        {"setLayerVisible", [](OrvPaint& p, IOrvLayerOrGroup* h, int&) { p.setLayerVisible(h, false); }},
        {"setLayerName", [](OrvPaint& p, IOrvLayerOrGroup* h, int&) { p.setLayerName(h, "x"); }},
        {"setLayerAlpha", [](OrvPaint& p, IOrvLayerOrGroup* h, int&) { p.setLayerAlpha(h, 0.5f, true); }},
        {"setLayerBlendMode", [](OrvPaint& p, IOrvLayerOrGroup* h, int&) {
             p.setLayerBlendMode(h, Layer_BlendMode(1), false, true);
         }},
        {"getReferLayer", [](OrvPaint& p, IOrvLayerOrGroup*, int& n) {
             p.getReferLayer([&n](IOrvLayerOrGroup*) { n += 100; });
         }},
        {"getBgVisible", [](OrvPaint& p, IOrvLayerOrGroup*, int&) { EXPECT_FALSE(p.getBgVisible()); }},
        {"getBgColor", [](OrvPaint& p, IOrvLayerOrGroup*, int&) { EXPECT_EQ(p.getBgColor(), 0u); }},
        {"setBgColor", [](OrvPaint& p, IOrvLayerOrGroup*, int&) { p.setBgColor(0xff00ff00u, true); }},
        {"addLayerMask", [](OrvPaint& p, IOrvLayerOrGroup* h, int&) { p.addLayerMask(h); }},
        {"deleteLayerMask", [](OrvPaint& p, IOrvLayerOrGroup* h, int&) { p.deleteLayerMask(h); }},
        {"clearLayerMask", [](OrvPaint& p, IOrvLayerOrGroup* h, int&) { p.clearLayerMask(h); }},
        {"applyLayerMaskToLayer", [](OrvPaint& p, IOrvLayerOrGroup* h, int&) { p.applyLayerMaskToLayer(h); }},
        {"getLayerThumbImage", [](OrvPaint& p, IOrvLayerOrGroup* h, int& n) {
             p.getLayerThumbImage(h, false, [&n](IOrvLayerOrGroup*, const QImage&, bool) { n += 100; });
         }},
        {"undo", [](OrvPaint& p, IOrvLayerOrGroup*, int&) { p.undo(); }},
        {"redo", [](OrvPaint& p, IOrvLayerOrGroup*, int&) { p.redo(); }},
        {"setCurrentToolId", [](OrvPaint& p, IOrvLayerOrGroup*, int&) { p.setCurrentToolId(TOOL_ID_Eraser); }},
        {"getCurrentToolId", [](OrvPaint& p, IOrvLayerOrGroup*, int&) {
             EXPECT_EQ(p.getCurrentToolId(), TOOL_ID_Brush);
         }},
        {"switchToolWithEraser", [](OrvPaint& p, IOrvLayerOrGroup*, int&) { p.switchToolWithEraser(); }},
        {"exportAs", [](OrvPaint& p, IOrvLayerOrGroup*, int&) {
             p.exportAs(*reinterpret_cast<const ExportParams*>(&p)); // not read by a refusal
         }},
        {"animGetTrackFrames", [](OrvPaint& p, IOrvLayerOrGroup*, int&) {
             EXPECT_TRUE(p.animGetTrackFrames("t").isEmpty());
         }},
        {"getFrameRate", [](OrvPaint& p, IOrvLayerOrGroup*, int&) { EXPECT_EQ(p.getFrameRate(), 0); }},
    };
}

// Callback getters that answer at once when refused, with the count of answers.
int expectedAnswers(const char* name)
{
    const QString n = QString::fromLatin1(name);
    return n == "getRootLayerGroup" || n == "getActiveLayer" || n == "setActiveLayer" ? 1 : 0;
}

TEST_F(PaintSlots, TheInterfaceIsTheSceneGraphNodeItself)
{
    static_assert(std::is_base_of_v<QSGRenderNode, OrvPaint>);
    EXPECT_EQ(static_cast<void*>(paint), static_cast<void*>(view));
    EXPECT_EQ(static_cast<void*>(static_cast<QSGNode*>(paint)), static_cast<void*>(view));
    EXPECT_EQ(OrvPaint::create(nullptr, nullptr), paint);
}

TEST_F(PaintSlots, SlotsOfAViewWithoutDraftAreRefusedWithALogLine)
{
    // What the view queued for itself at start runs first; a refusal queues nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->jobCount() == 0; }, kViewWaitMs));
    for (const RefusalCase& c : refusalCases()) {
        SCOPED_TRACE(c.name);
        const int before = LogCapture::lines().size();
        int answered = 0;
        c.call(*paint, nullptr, answered);
        EXPECT_EQ(answered, expectedAnswers(c.name));
        EXPECT_EQ(view->jobCount(), 0);
        bool logged = false;
        const QStringList lines = LogCapture::lines();
        for (int i = before; i < lines.size(); ++i)
            logged = logged || (lines[i].contains(QLatin1String(c.name)) && lines[i].contains("refused"));
        EXPECT_TRUE(logged);
    }
    ASSERT_TRUE(settle());
    for (const QString& call : callback.calls())
        EXPECT_FALSE(call.startsWith("list") || call.startsWith("item")) << call.toStdString();
}

TEST_F(PaintSlots, AfterCloseEverySlotIsRefusedAndNothingRuns)
{
    openBlankDraft();
    ASSERT_TRUE(paint->getBgVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->jobCount() == 0; }, kViewWaitMs));
    view->markClosing();
    for (const RefusalCase& c : refusalCases()) {
        SCOPED_TRACE(c.name);
        int answered = 0;
        c.call(*paint, nullptr, answered);
        EXPECT_EQ(answered, expectedAnswers(c.name));
    }
    EXPECT_EQ(view->jobCount(), 0);
}

TEST_F(PaintSlots, AnItemTheViewDoesNotKnowChangesNothing)
{
    openBlankDraft();
    // A handle the registry never held; the view compares it, never reads it.
    IOrvLayerOrGroup* stranger = reinterpret_cast<IOrvLayerOrGroup*>(&callback);
    int before = 0;
    ASSERT_TRUE(onRender([&] { before = int(view->context->layerManager->getLayers(0).size()); }));
    int answered = 0;
    for (const char* name : {"copyLayer", "setLayerVisible", "setLayerName", "setLayerAlpha", "setLayerBlendMode",
                             "addLayerMask", "deleteLayerMask", "clearLayerMask", "applyLayerMaskToLayer",
                             "removeLayers", "getLayerThumbImage"}) {
        for (const RefusalCase& c : refusalCases()) {
            if (QLatin1String(c.name) == QLatin1String(name))
                c.call(*paint, stranger, answered);
        }
    }
    EXPECT_FALSE(paint->isLayerOrGroupValid(stranger));
    ASSERT_TRUE(settle());
    EXPECT_EQ(answered, 0);
    int after = 0;
    ASSERT_TRUE(onRender([&] { after = int(view->context->layerManager->getLayers(0).size()); }));
    EXPECT_EQ(after, before);
    EXPECT_TRUE(LogCapture::contains("addLayerMask refused: item not registered"));
}

} // namespace

namespace {

// Waits on the host's own thread, which serves no events.
bool hostWait(const std::function<bool()>& done, int timeoutMs = kViewWaitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(2);
    }
    return true;
}

TEST_F(PaintSlots, AHostThreadDrivesTheLayerTreeThroughTheInterfaceAlone)
{
    openBlankDraft();
    auto composite = [this] {
        QByteArray out;
        EXPECT_TRUE(onRender([&] {
            std::unique_ptr<Layer> target(Layer::create(view->context, false));
            if (!target->resize(kDraftW, kDraftH, 0))
                return;
            target->clear();
            view->renderFrame(target.get(), nullptr);
            QByteArray bytes(target->canvas->getDataSize(nullptr), Qt::Uninitialized);
            if (target->canvas->getRectData(bytes.data(), bytes.size(), nullptr))
                out = bytes;
        }));
        return out;
    };
    const QByteArray initial = composite();
    ASSERT_FALSE(initial.isEmpty());

    // The new layer, the group and their edits leave the picture to the base
    // layer: its opacity, blend mode and inverted mask change what is seen.
    std::atomic<int> phase{0}; // 1: edits made; 2: asked to undo; 3: undone; 4: asked to redo; 5: redone
    std::atomic<bool> failed{false};
    QStringList order;
    QMutex orderMutex;
    auto note = [&](const QString& what) {
        QMutexLocker lock(&orderMutex);
        order << what;
    };
    constexpr int kSteps = 6; // layer, group, opacity, blend mode, mask, inverted mask
    auto stepDone = [this] {
        // A step counts once a frame has been rendered after it.
        return view->mLastUndoRedoNano.load() != 0 && view->lastRenderNs >= view->mLastUndoRedoNano.load();
    };

    std::thread hostThread([&] {
        OrvPaint& p = *paint;
        std::promise<IOrvLayerOrGroup*> rootPromise;
        p.createLayer();
        p.createGroup();
        p.getActiveLayer([&](IOrvLayerOrGroup*) { note("active"); });
        p.setActiveLayer(nullptr, false, false, [&] { note("done"); }, true);
        p.getRootLayerGroup([&](IOrvLayerOrGroup* root, IOrvLayerOrGroup*) {
            note("root");
            rootPromise.set_value(root);
        });
        IOrvLayerOrGroup* root = rootPromise.get_future().get();
        if (!root) {
            failed = true;
            return;
        }
        // Bottom first: the base layer, the new layer, the new group.
        const QList<IOrvLayerOrGroup*> children = root->getSubLayerOrGroup();
        if (children.size() != 3 || !children[1]->isLayer() || !children[2]->isGroup()) {
            failed = true;
            return;
        }
        // The edits go to the base layer, whose pixels show in the composite.
        IOrvLayerOrGroup* layer = children[0];
        for (float a = 0.9f; a > 0.45f; a -= 0.1f)
            p.setLayerAlpha(layer, a, false);
        p.setLayerAlpha(layer, 0.4f, true);
        p.setLayerBlendMode(layer, Layer_BlendMode(0), true, false);
        p.setLayerBlendMode(layer, Layer_BlendMode(2), false, false);
        p.setLayerBlendMode(layer, Layer_BlendMode(1), false, true);
        p.addLayerMask(layer);
        p.reverseLayerMask(layer);
        std::promise<void> marker;
        p.getActiveLayer([&](IOrvLayerOrGroup*) { marker.set_value(); });
        marker.get_future().wait();
        phase = 1;
        hostWait([&] { return phase.load() == 2; });
        for (int i = 0; i < kSteps; ++i) {
            const int64_t before = view->mLastUndoRedoNano.load();
            p.undo();
            if (!hostWait([&] { return view->mLastUndoRedoNano.load() != before && stepDone(); }))
                failed = true;
        }
        phase = 3;
        hostWait([&] { return phase.load() == 4; });
        for (int i = 0; i < kSteps; ++i) {
            const int64_t before = view->mLastUndoRedoNano.load();
            p.redo();
            if (!hostWait([&] { return view->mLastUndoRedoNano.load() != before && stepDone(); }))
                failed = true;
        }
        phase = 5;
    });

    ASSERT_TRUE(QTest::qWaitFor([&] { return phase.load() == 1 || failed.load(); }, 4 * kViewWaitMs));
    if (failed) {
        phase = 2;
        phase = 4;
        hostThread.join();
        FAIL() << "the host thread could not read the tree";
    }
    // The layers' callbacks came back in the order they were asked for.
    {
        QMutexLocker lock(&orderMutex);
        EXPECT_EQ(order, QStringList({"active", "done", "root"}));
    }
    ASSERT_TRUE(settle());
    const QByteArray edited = composite();
    EXPECT_NE(edited, initial);
    int layers = 0;
    ASSERT_TRUE(onRender([&] { layers = int(view->context->layerManager->getLayers(0).size()); }));
    EXPECT_EQ(layers, 2);

    phase = 2;
    ASSERT_TRUE(QTest::qWaitFor([&] { return phase.load() == 3; }, 4 * kViewWaitMs));
    ASSERT_TRUE(settle());
    EXPECT_EQ(composite(), initial);
    ASSERT_TRUE(onRender([&] { layers = int(view->context->layerManager->getLayers(0).size()); }));
    EXPECT_EQ(layers, 1);

    phase = 4;
    ASSERT_TRUE(QTest::qWaitFor([&] { return phase.load() == 5; }, 4 * kViewWaitMs));
    hostThread.join();
    EXPECT_FALSE(failed.load());
    ASSERT_TRUE(settle());
    EXPECT_EQ(composite(), edited);
    EXPECT_TRUE(callback.calls().contains("list"));
}

} // namespace

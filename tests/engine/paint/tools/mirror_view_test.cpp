// The mirror guide in a real view made by the engine's factory and driven
// through the view interface's slots: the settings, the lock state the host
// hears, the guide's axis in the frame, the mirror tool's pointer moving the
// centre, and the settings going into the draft and coming back.
#include "ActionManager.h"
#include "AutoSaveManager.h"
#include "DraftEntity.h"
#include "DrawModel.pb.h"
#include "EnginePaths.h"
#include "KeyActionLists.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "MirrorModule.h"
#include "OrvCanvas.h"
#include "OrvGLView.h"
#include "OrvInputEvents.h"
#include "OrvPaintCallback.h"
#include "OrvPaintView.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "RenderAssist.h"
#include "UndoDataFiles.h"
#include "ViewTransform.h"
#include "common/FileHelper.h"
#include "fake_services.h"
#include "paint_interface_draft.h"
#include "stroke_test_brush.h"
#include "test_env.h"
#include "view_test_support.h"

#include <QCoreApplication>
#include <QMutex>
#include <QTest>

#include <cmath>
#include <vector>

namespace {

constexpr uint32_t kFill = 0xff204060u;

class MirrorHost : public orv::test::QuietHost {
public:
    void onMirrorLockChanged(bool locked) override
    {
        QMutexLocker lock(&mutex);
        locks.push_back(locked);
    }
    std::vector<bool> lockStates()
    {
        QMutexLocker lock(&mutex);
        return locks;
    }
    QMutex mutex;
    std::vector<bool> locks;
};

class MirrorViewTest : public orv::test::PaintDraftTest {
protected:
    static constexpr int kW = 96;
    static constexpr int kH = 64;

    void SetUp() override
    {
        PaintEngine::getInstance()->brushByKey.clear();
        PaintEngine::getInstance()->useForeColor = true;
        PaintEngine::getInstance()->foreColor = 0xFFF0C020u;
        savedLibrary = engineServices().brushLibrary;
        engineServices().brushLibrary = [this] { return &brushes; };
        brush = orv::test::roundBrush(8);
        brush.set_color(int32_t(0xFFF0C020u));
        pen.brush = &brush;
        brushes.firstOfType[1] = &pen;
        QuickTest::SetUp();
        // The canvas shown at twice its size.
        window()->resize(2 * kW, 2 * kH);
        ASSERT_TRUE(startView(&callback));
        view = static_cast<OrvPaintView*>(paint);
        orv::test::InterfaceDraft d{"mirror-view", "mirror", kW, kH, {"l1"}};
        d.paintLayer = [this](LayerOrGroupItem* item, const QString&) {
            layer = item;
            layer->layer->getCanvas(false)->fillColor(kFill);
            layer->layer->setCanvasContentRect(OrvRect(0, 0, kW, kH), false);
        };
        d.draft = &draft;
        d.toolId = TOOL_ID_Brush;
        d.after = [] { PaintEngine::getInstance()->getBrush(0, 1); };
        openInterfaceDraft(d);
        ASSERT_TRUE(view->isReady());
    }
    void TearDown() override
    {
        PaintDraftTest::TearDown();
        engineServices().brushLibrary = savedLibrary;
        PaintEngine::getInstance()->brushByKey.clear();
    }

    MirrorModule* module() { return view->mirrorModuleState(); }
    MirrorInfo settings()
    {
        MirrorInfo out;
        onRender([&] { out = module()->infoSnapshot(); });
        return out;
    }
    QByteArray layerBytes()
    {
        QByteArray out;
        onRender([&] {
            OrvCanvas* canvas = layer->layer->getCanvas(false);
            out = QByteArray(canvas->getDataSize(nullptr), Qt::Uninitialized);
            EXPECT_TRUE(canvas->getRectData(out.data(), out.size(), nullptr));
        });
        return out;
    }
    size_t undoSteps()
    {
        size_t n = 0;
        onRender([&] {
            const KeyActionLists* lists = view->context->actionManager->listsOf(0);
            n = lists ? lists->undo.size() : 0;
        });
        return n;
    }
    // The slots' jobs have run once a job queued after them has.
    void settleJobs() { ASSERT_TRUE(settle()); }
    QPointF toView(float x, float y)
    {
        QPointF out;
        onRender([&] {
            const OrvPoint p = view->context->viewTransform->canvasToView(x, y);
            out = QPointF(p.x, p.y);
        });
        return out;
    }
    // The kept left-right mirror, about the canvas centre.
    void keepLeftRightMirror()
    {
        view->beginMirror();
        view->setMirrorParams(MirrorType(MirrorModule::Hori), 0);
        view->endMirror(true);
        settleJobs();
    }

    MirrorHost callback;
    DraftEntity draft;
    LayerOrGroupItem* layer = nullptr;
    Brush brush;
    FakeBrushWraper pen;
    FakeBrushLibrary brushes;
    std::function<BrushLibrary*()> savedLibrary;
};


} // namespace

TEST_F(MirrorViewTest, SlotsSetTheSettingsAndTheGetterClampsTheCounts)
{
    int type = -1, count = -1, datura = -1;
    view->getMirrorInfo(&type, &count, &datura);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(datura, 3);

    view->beginMirror();
    view->setMirrorParams(MirrorType(MirrorModule::Center), 5);
    settleJobs();
    view->getMirrorInfo(&type, &count, nullptr);
    EXPECT_EQ(type, int(MirrorModule::Center));
    EXPECT_EQ(count, 5);
    MirrorInfo m = settings();
    EXPECT_FLOAT_EQ(m.centerx(), kW / 2.0f);
    EXPECT_FLOAT_EQ(m.centery(), kH / 2.0f);

    onRender([&] {
        module()->setCenter(3, 4);
        module()->setAngle(33);
    });
    view->resetMirror();
    settleJobs();
    m = settings();
    EXPECT_FLOAT_EQ(m.centerx(), kW / 2.0f);
    EXPECT_FLOAT_EQ(m.centery(), kH / 2.0f);
    EXPECT_FLOAT_EQ(m.angle(), 0);
    float handleAngle = 0;
    onRender([&] { handleAngle = module()->getHandleAngle(); });
    EXPECT_FLOAT_EQ(handleAngle, 90);
}

TEST_F(MirrorViewTest, TheHostHearsTheLockAndEndingReturnsToThePreviousTool)
{
    view->setCurrentToolId(TOOL_ID_Mirror);
    view->beginMirror();
    settleJobs();
    ASSERT_FALSE(callback.lockStates().empty());
    EXPECT_FALSE(callback.lockStates().back());
    view->endMirror(true);
    settleJobs();
    EXPECT_TRUE(callback.lockStates().back());
    int tool = 0;
    onRender([&] { tool = view->currentToolId; });
    EXPECT_EQ(tool, int(TOOL_ID_Brush));
    // The colour picker hides the guide, and strokes are not mirrored then.
    view->setCurrentToolId(TOOL_ID_Pick_Color);
    settleJobs();
    EXPECT_FALSE(callback.lockStates().back());
    bool active = true;
    onRender([&] { active = module()->getMirrorInfo(true) != nullptr; });
    EXPECT_FALSE(active);
    view->setCurrentToolId(TOOL_ID_Brush);
    settleJobs();
    EXPECT_TRUE(callback.lockStates().back());
}

TEST_F(MirrorViewTest, LeavingTheMirrorToolWhileEditingTurnsTheGuideOff)
{
    view->setCurrentToolId(TOOL_ID_Mirror);
    view->beginMirror();
    view->setMirrorParams(MirrorType(MirrorModule::Vert), 0);
    view->setCurrentToolId(TOOL_ID_Brush);
    settleJobs();
    bool on = true;
    onRender([&] { on = module()->isOn(); });
    EXPECT_FALSE(on);
    EXPECT_EQ(settings().mirrortype(), int(MirrorModule::Vert)) << "the settings stay";
}

TEST_F(MirrorViewTest, TheGuideDrawsItsAxisOverTheCanvas)
{
    view->beginMirror();
    view->setMirrorParams(MirrorType(MirrorModule::Hori), 0);
    settleJobs();
    onRender([&] { view->updateView(); });
    ASSERT_TRUE(waitForFrame());
    const QImage frame = grab();
    ASSERT_FALSE(frame.isNull());
    // The vertical axis through the centre, below the centre handle; the
    // rotation handle sits above.
    const QPointF c = toView(kW / 2.0f, kH / 2.0f);
    const QPointF low = toView(kW / 2.0f, kH - 2.0f);
    ASSERT_GT(low.y() - c.y(), 30) << "the canvas is shown large enough";
    const auto isAxis = [](QRgb p) { return qBlue(p) > 200 && qGreen(p) > 130 && qRed(p) < 170; };
    const auto anyNear = [&](QPointF at) {
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint q(int(std::floor(at.x())) + dx, int(std::floor(at.y())));
            if (frame.rect().contains(q) && isAxis(frame.pixel(q)))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(anyNear(low)) << low.x() << "," << low.y();
    EXPECT_TRUE(anyNear(QPointF(c.x(), (c.y() + low.y()) / 2)));
    EXPECT_FALSE(anyNear(low + QPointF(12, 0))) << "only the axis is drawn";

    // Ended without keeping: nothing of the guide is drawn.
    view->endMirror(false);
    settleJobs();
    onRender([&] { view->updateView(); });
    ASSERT_TRUE(waitForFrame());
    EXPECT_FALSE(isAxis(grab().pixel(low.toPoint())));
}

TEST_F(MirrorViewTest, TheMirrorToolsPointerMovesTheCentre)
{
    view->setCurrentToolId(TOOL_ID_Mirror);
    view->beginMirror();
    view->setMirrorParams(MirrorType(MirrorModule::Vert), 0);
    settleJobs();
    onRender([&] {
        module()->layoutHandles();
        orv::test::dispatchOne(view, orv::test::penEventAt(view, ORV_ACTION_PRESS, kW / 2.0f, kH / 2.0f, 0.5f));
        for (int i = 1; i <= 4; ++i)
            orv::test::dispatchOne(view, orv::test::penEventAt(view, ORV_ACTION_MOVE, kW / 2.0f - 3 * i, kH / 2.0f, 0.5f));
        orv::test::dispatchOne(view, orv::test::penEventAt(view, ORV_ACTION_RELEASE, kW / 2.0f - 12, kH / 2.0f, 0.5f));
    });
    const MirrorInfo m = settings();
    EXPECT_NEAR(m.centerx(), kW / 2.0f - 12, 0.05);
    EXPECT_NEAR(m.centery(), kH / 2.0f, 0.05);
    EXPECT_EQ(undoSteps(), 0u) << "moving the guide is no edit";
}

TEST_F(MirrorViewTest, TheDraftStoresAndRestoresTheSettings)
{
    view->beginMirror();
    view->setMirrorParams(MirrorType(MirrorModule::Datura), 5);
    settleJobs();
    MirrorInfo stored;
    bool saved = false;
    onRender([&] { saved = view->saveLinks.mirrorInfo && view->saveLinks.mirrorInfo(&stored); });
    ASSERT_TRUE(saved);
    EXPECT_EQ(stored.mirrortype(), int(MirrorModule::Datura));
    EXPECT_EQ(stored.daturacount(), 5);

    // A crafted draft with counts past the arrays.
    DrawData record;
    MirrorInfo* crafted = record.mutable_mirrorinfo();
    crafted->set_mirrortype(MirrorModule::Center);
    crafted->set_sectioncount(500);
    crafted->set_daturacount(-4);
    crafted->set_centerx(10);
    crafted->set_centery(11);
    crafted->set_angle(45);
    view->restoreMirrorFromDraft(record);
    settleJobs();
    const MirrorInfo m = settings();
    EXPECT_EQ(m.mirrortype(), int(MirrorModule::Center));
    EXPECT_EQ(m.sectioncount(), MirrorModule::kMaxSections);
    EXPECT_EQ(m.daturacount(), MirrorModule::kMinDatura);
    EXPECT_FLOAT_EQ(m.centerx(), 10);
    EXPECT_FLOAT_EQ(m.angle(), 45);

    // A resize that scales the canvas scales the centre.
    onRender([&] {
        ASSERT_TRUE(bool(view->resizeLinks.moveGuides));
        view->resizeLinks.moveGuides(2, 0.5f, 0, 0);
    });
    EXPECT_FLOAT_EQ(settings().centerx(), 20);
    EXPECT_FLOAT_EQ(settings().centery(), 5.5f);
}


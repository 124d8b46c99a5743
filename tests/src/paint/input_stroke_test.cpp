// The canvas item of module "orvina" in a real window: mouse and pen input
// sent to the window becomes strokes that the engine draws into the layer;
// the pressure curve sets a pen stroke's width, and the pen's eraser end
// erases.
#include "paint/OrvPaintView.h"

#include "main/QmlRegistration.h"
#include "manager/CommonSettingManager.h"

#include "ActionManager.h"
#include "AutoSaveManager.h"
#include "BrushModel.pb.h"
#include "DrawModel.pb.h"
#include "EngineServices.h"
#include "Layer.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvCanvas.h"
#include "OrvGLView.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "ViewTransform.h"
#include "fake_services.h"
#include "quick_fixture.h"
#include "render_job.h"
#include "stroke_test_brush.h"

#include <QMouseEvent>
#include <QPointingDevice>
#include <QStringList>
#include <QTabletEvent>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

namespace input_stroke_test {

namespace {

constexpr int kW = 96;
constexpr int kH = 64;
constexpr int kWaitMs = 10000;
constexpr uint32_t kGreen = 0xFF00FF00u;

struct PenDevices {
    QPointingDevice pen{QStringLiteral("stroke pen"), 9301, QInputDevice::DeviceType::Stylus,
                        QPointingDevice::PointerType::Pen,
                        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3};
    QPointingDevice eraser{QStringLiteral("stroke pen eraser"), 9302, QInputDevice::DeviceType::Stylus,
                           QPointingDevice::PointerType::Eraser,
                           QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3};
};

// Made once and kept: Qt's device registry may still point at them at exit.
PenDevices& penDevices()
{
    static PenDevices* d = new PenDevices;
    return *d;
}

// Smudges only smudge strokes: a plain brush paints.
class PaintingBrushLibrary : public FakeBrushLibrary {
public:
    bool needSmearRender(int brushType, const Brush*, bool, bool) override
    {
        return brushType == DrawLine::BRU_SMEAR;
    }
};

bool runOnRender(OrvGLView* view, const std::function<void()>& fn)
{
    return orv::test::runOnViewAndWait(view, fn, orv::test::kRenderJobWaitMs, QStringLiteral("input-test"));
}

class InputStrokeTest : public orv::test::QuickTest {
protected:
    void SetUp() override
    {
        static std::once_flag once;
        std::call_once(once, [] { orv::app::registerQmlTypes(); });
        PaintEngine* engine = PaintEngine::getInstance();
        engine->brushByKey.clear();
        engine->useForeColor = true;
        engine->foreColor = kGreen;
        savedLibrary = engineServices().brushLibrary;
        savedInitState = engineServices().brushManagerInitState;
        engineServices().brushLibrary = [this] { return &brushes; };
        engineServices().brushManagerInitState = [] { return 1; };
        brush = orv::test::roundBrush(16);
        brush.set_color(int32_t(kGreen));
        brush.set_id("pen-id");
        pen.brush = &brush;
        pen.toolType = 1;
        brushes.firstOfType[1] = &pen;
        eraserBrush = orv::test::roundBrush(16);
        eraserBrush.set_eraser(true);
        eraserBrush.set_id("eraser-id");
        eraser.brush = &eraserBrush;
        eraser.toolType = 2;
        settings()->setStylusEraserEnabled(false);
        settings()->setPressValues(identityCurve());
        // A pen that rests on a slow machine must not turn a stroke into a shape.
        savedLine2Shape = settings()->line2Shape();
        settings()->setLine2Shape(false);

        QuickTest::SetUp();
        window()->resize(2 * kW, 2 * kH);
        canvas = qobject_cast<orv::app::OrvPaintView*>(
            addQmlItem("import QtQuick 2.15\nimport orvina 1.0\nOrvPaintView { width: 192; height: 128 }"));
        ASSERT_NE(canvas, nullptr);
        ASSERT_TRUE(showAndWaitForFrame());
        ASSERT_TRUE(QTest::qWaitFor([&] { return canvas->getRender() != nullptr; }, kWaitMs));
        view = static_cast<OrvGLView*>(canvas->getRender());
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->asyncThread.load() != 0; }, kWaitMs));
        ASSERT_TRUE(undoDir.isValid());
        ASSERT_TRUE(runOnRender(view, [this] { openCanvas(); }));
        ASSERT_NE(layer, nullptr);
    }

    void TearDown() override
    {
        QuickTest::TearDown();
        engineServices().brushLibrary = savedLibrary;
        engineServices().brushManagerInitState = savedInitState;
        PaintEngine::getInstance()->brushByKey.clear();
        settings()->setStylusEraserEnabled(false);
        settings()->setPressValues(identityCurve());
        settings()->setLine2Shape(savedLine2Shape);
    }

    bool savedLine2Shape = true;

    static orv::app::CommonSettingManager* settings() { return orv::app::CommonSettingManager::instance(); }

    // 256 values: entry i maps pressure i/255 to scale * i/255.
    static QString identityCurve(double scale = 1.0)
    {
        QStringList values;
        for (int i = 0; i < 256; ++i)
            values << QString::number(scale * i / 255.0);
        return values.join(',');
    }

    // Render thread: one empty layer (or an opaque one), active, the brush
    // tool with the test's brushes, the draft ready for strokes.
    void openCanvas()
    {
        PaintContext* c = view->context;
        c->autoSaveManager->setUndoDataDir(undoDir.path());
        ASSERT_TRUE(view->setCanvasTargetsSize(kW, kH));
        NewLayerParams p;
        p.key = 0;
        layer = c->layerManager->createLayer(p);
        ASSERT_NE(layer, nullptr);
        c->layerManager->setActiveItem(0, layer);
        view->addRenderAssist(0, QStringLiteral("main"), 0);
        c->viewTransform->init(float(kW), float(kH), float(view->glWidth), float(view->glHeight), 0, 0);
        view->toolBrushLookup.currentId = [](int type) {
            return type == 2 ? QStringLiteral("eraser-id") : QStringLiteral("pen-id");
        };
        view->toolBrushLookup.byId = [this](const QString& id, int) -> BrushWraper* {
            return engineWrapper(id == QStringLiteral("eraser-id") ? &eraser : &pen);
        };
        view->currentToolId = TOOL_ID_Brush;
        view->draftLoaded = true;
        view->draftReady = true;
    }

    // Render thread: the layer made opaque white.
    void fillLayer()
    {
        QByteArray white(kW * kH * 4, char(0xff));
        OrvCanvas* layerCanvas = layer->layer->getCanvas(false);
        ASSERT_TRUE(layerCanvas->setTextureData(white.constData(), white.size(), 0, 0, kW, kH));
        layerCanvas->setContentRect(OrvRect(0, 0, float(kW), float(kH)), true);
    }

    // The layer's alpha at canvas (x, y).
    QByteArray layerPixels()
    {
        QByteArray bytes(kW * kH * 4, 0);
        runOnRender(view, [&] { layer->layer->getCanvas(false)->getTextureData(bytes.data(), bytes.size(), 0, 0, kW, kH); });
        return bytes;
    }
    static int alphaAt(const QByteArray& glRows, int x, int y)
    {
        return uchar(glRows.at(((kH - 1 - y) * kW + x) * 4 + 3));
    }
    // Rows painted in column x: the stroke's width there.
    static int paintedRows(const QByteArray& glRows, int x)
    {
        int rows = 0;
        for (int y = 0; y < kH; ++y)
            rows += alphaAt(glRows, x, y) > 0 ? 1 : 0;
        return rows;
    }

    // The item's position of a canvas point.
    QPointF itemPos(float cx, float cy)
    {
        OrvPoint v{};
        runOnRender(view, [&] { v = view->context->viewTransform->canvasToView(cx, cy); });
        return {v.x, v.y};
    }

    // A pen sample as the platform delivers it: the tablet event to the
    // window, then the mouse event Qt makes from it (same device and time).
    void penEvent(QEvent::Type mouseType, const QPointingDevice* device, QPointF pos, float pressure)
    {
        const QEvent::Type tabletType = mouseType == QEvent::MouseButtonPress ? QEvent::TabletPress
            : mouseType == QEvent::MouseButtonRelease                       ? QEvent::TabletRelease
                                                                            : QEvent::TabletMove;
        const Qt::MouseButton button = mouseType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = mouseType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        const QPointF global = window()->mapToGlobal(pos);
        timestamp += 8;
        QTabletEvent tablet(tabletType, device, pos, global, pressure, 0, 0, 0, 0, 0, Qt::NoModifier, button, buttons);
        tablet.setTimestamp(timestamp);
        tablet.ignore();
        QCoreApplication::sendEvent(window(), &tablet);
        if (tablet.isAccepted())
            return;
        QMouseEvent mouse(mouseType, pos, pos, global, button, buttons, Qt::NoModifier, device);
        mouse.setTimestamp(timestamp);
        QCoreApplication::sendEvent(window(), &mouse);
    }
    // A pen stroke along canvas row y from x0 to x1 at one pressure.
    void penStroke(const QPointingDevice* device, float x0, float x1, float y, float pressure)
    {
        constexpr int kMoves = 20;
        penEvent(QEvent::MouseButtonPress, device, itemPos(x0, y), pressure);
        for (int i = 1; i <= kMoves; ++i)
            penEvent(QEvent::MouseMove, device, itemPos(x0 + (x1 - x0) * float(i) / kMoves, y), pressure);
        penEvent(QEvent::MouseButtonRelease, device, itemPos(x1, y), pressure);
    }
    // Waits until the stroke's record was filed: the release has been drawn.
    bool waitForStrokes(size_t count)
    {
        return QTest::qWaitFor([&] {
            size_t filed = 0;
            runOnRender(view, [&] {
                if (const KeyActionLists* lists = view->context->actionManager->listsOf(0))
                    filed = lists->undo.size();
            });
            return filed >= count;
        }, kWaitMs);
    }

    Brush brush;
    Brush eraserBrush;
    FakeBrushWraper pen;
    FakeBrushWraper eraser;
    PaintingBrushLibrary brushes;
    std::function<BrushLibrary*()> savedLibrary;
    std::function<int()> savedInitState;
    QTemporaryDir undoDir;
    orv::app::OrvPaintView* canvas = nullptr;
    OrvGLView* view = nullptr;
    LayerOrGroupItem* layer = nullptr;
    quint64 timestamp = 1000;
};

TEST_F(InputStrokeTest, MouseDragDrawsAStroke)
{
    const QPointF from = itemPos(10, 32);
    const QPointF to = itemPos(86, 32);
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, from.toPoint());
    EXPECT_TRUE(canvas->painting());
    for (int i = 1; i <= 20; ++i)
        QTest::mouseMove(window(), (from + (to - from) * (i / 20.0)).toPoint());
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, to.toPoint());
    EXPECT_FALSE(canvas->painting());
    ASSERT_TRUE(waitForStrokes(1));

    const QByteArray pixels = layerPixels();
    for (int x = 16; x <= 80; x += 8)
        EXPECT_GT(alphaAt(pixels, x, 32), 200) << "x " << x;
    EXPECT_EQ(alphaAt(pixels, 48, 5), 0) << "far from the stroke";
    EXPECT_EQ(alphaAt(pixels, 48, 60), 0) << "far from the stroke";
}

// The pen's pressure reaches the engine, and the pressure curve reshapes it:
// a light stroke and a firm stroke through a flattening curve are both
// narrower than a firm stroke through the identity curve.
TEST_F(InputStrokeTest, PenPressureAndTheCurveSetTheStrokeWidth)
{
    penStroke(&penDevices().pen, 10, 86, 10, 0.9f);
    penStroke(&penDevices().pen, 10, 86, 32, 0.2f);
    ASSERT_TRUE(waitForStrokes(2));
    // Every pressure now maps to a fifth of it.
    settings()->setPressValues(identityCurve(0.2));
    penStroke(&penDevices().pen, 10, 86, 54, 0.9f);
    ASSERT_TRUE(waitForStrokes(3));

    const QByteArray pixels = layerPixels();
    int rows[3] = {};
    for (int y = 0; y < kH; ++y)
        rows[std::min(2, y / 22)] += alphaAt(pixels, 48, y) > 0 ? 1 : 0;
    const int firm = rows[0], light = rows[1], curved = rows[2];
    EXPECT_GE(firm, 8) << "a firm stroke keeps most of the brush width";
    EXPECT_GT(light, 0);
    EXPECT_GT(curved, 0);
    EXPECT_LT(light, firm - 2) << "light pressure narrows the stroke";
    EXPECT_LT(curved, firm - 2) << "the curve narrows the stroke";
}

TEST_F(InputStrokeTest, EraserEndErasesWhenTheSettingAllowsIt)
{
    ASSERT_TRUE(runOnRender(view, [this] { fillLayer(); }));
    struct Case {
        const char* name;
        bool enabled;
        float y;
        bool erases;
    };
    const Case cases[] = {{"eraser end erases", true, 16, true}, {"setting off: the pen draws", false, 48, false}};
    size_t strokes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings()->setStylusEraserEnabled(c.enabled);
        penStroke(&penDevices().eraser, 10, 86, c.y, 0.9f);
        EXPECT_EQ(canvas->stylusEraser(), c.enabled);
        ASSERT_TRUE(waitForStrokes(++strokes));
        const QByteArray pixels = layerPixels();
        const int alpha = alphaAt(pixels, 48, int(c.y));
        const uchar* p = reinterpret_cast<const uchar*>(pixels.constData()) + ((kH - 1 - int(c.y)) * kW + 48) * 4;
        if (c.erases) {
            EXPECT_LT(alpha, 100);
        } else {
            EXPECT_EQ(alpha, 255);
            EXPECT_LT(p[0], 60) << "green paint, not the white layer";
            EXPECT_GT(p[1], 200);
        }
    }
}

} // namespace

} // namespace input_stroke_test

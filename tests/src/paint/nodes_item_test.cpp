// The canvas thumbnail, navigator and reference-image items of module
// "orvina" in a real window over a real engine view with a one-colour
// canvas: their nodes draw, their input reaches the nodes as render jobs,
// and jobs still queued when an item goes never reach its node.
#include "paint/OrvCanvasThumbView.h"
#include "paint/OrvNavigatorView.h"
#include "paint/OrvReferImagesView.h"

#include "main/QmlRegistration.h"

#include "EngineServices.h"
#include "OrvPaintCallback.h"
#include "Layer.h"
#include "OrvCanvas.h"
#include "OrvGLView.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "PaintParams.h"
#include "ViewTransform.h"
#include "fake_services.h"
#include "paint_host_item.h"

#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QRunnable>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>
#include <mutex>

namespace nodes_item_test {

using orv::app::OrvCanvasThumbView;
using orv::app::OrvNavigatorView;
using orv::app::OrvReferImagesView;

namespace {

constexpr int kW = 160;
constexpr int kH = 80;
constexpr int kWaitMs = 10000;
constexpr QRgb kCanvasColour = 0xff20a040u;
constexpr QRgb kNodeBg = 0xff303030u;
// Every item is 100 x 60 at this place: a 160 x 80 canvas fits the
// thumbnail at 90 % (zoom 0.5625) and fills the navigator's width (0.625).
constexpr QPoint kAt{14, 30};
constexpr QSize kSize{100, 60};

bool near(QRgb a, QRgb b, int tolerance = 3)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
        && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Holds the render thread until released, so render jobs posted meanwhile
// wait in its queue. While it holds, the test must not serve events: a
// frame's synchronisation would wait for the render thread.
class RenderThreadGate {
public:
    explicit RenderThreadGate(QQuickWindow* window)
    {
        auto open = m_open;
        auto entered = m_entered;
        window->scheduleRenderJob(QRunnable::create([open, entered] {
                                      entered->release();
                                      open->acquire();
                                  }),
                                  QQuickWindow::NoStage);
        m_held = m_entered->tryAcquire(1, kWaitMs);
    }
    ~RenderThreadGate() { release(); }
    bool held() const { return m_held; }
    void release()
    {
        if (m_held)
            m_open->release();
        m_held = false;
    }

private:
    std::shared_ptr<QSemaphore> m_open = std::make_shared<QSemaphore>(0);
    std::shared_ptr<QSemaphore> m_entered = std::make_shared<QSemaphore>(0);
    bool m_held = false;
};

// Answers the view's questions and drops its messages; posted functions run
// on the GUI thread.
class QuietHost : public OrvPaintCallback {
public:
    void postEvent(const std::function<void()>& fn) override
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), fn, Qt::QueuedConnection);
    }
    void onDraftProgress(const QString&, int) override {}
    void showRenderError(bool, const QString&) override {}
    void showInfo(const QString&) override {}
    void showAlert(const QString&) override {}
    void showWaiting(const QString&) override {}
    bool canUndoRedoWhenReopen() override { return true; }
    bool canDiscardWhenExit() override { return false; }
};

class NodesItemTest : public orv::test::PaintInterfaceTest {
protected:
    void SetUp() override
    {
        static std::once_flag once;
        std::call_once(once, [] { orv::app::registerQmlTypes(); });
        PaintEngine::getInstance()->brushByKey.clear();
        savedLibrary = engineServices().brushLibrary;
        engineServices().brushLibrary = [this] { return &brushes; };
        pen.brush = &brush;
        brushes.firstOfType[1] = &pen;
        PaintInterfaceTest::SetUp();
        window()->resize(200, 160);
        ASSERT_TRUE(startView(&host));
        ASSERT_TRUE(onRender([this] {
            PaintParams* params = glView->context->params;
            params->mainLayer = Layer::create(glView->context, false);
            params->mainLayer->resize(kW, kH, 0);
            params->mainLayer->getCanvas(false)->fillColor(kCanvasColour);
            params->bgVisible = false;
            glView->canvasWidth = kW;
            glView->canvasHeight = kH;
            glView->context->viewTransform->init(kW, kH, float(glView->glWidth), float(glView->glHeight), 0, 0);
            glView->draftLoaded = true;
            glView->draftReady = true;
        }));
    }
    void TearDown() override
    {
        thumb.reset();
        nav.reset();
        board.reset();
        waitForFrame();
        stopView();
        PaintInterfaceTest::TearDown();
        engineServices().brushLibrary = savedLibrary;
        PaintEngine::getInstance()->brushByKey.clear();
    }

    template <typename Item>
    std::unique_ptr<Item> place()
    {
        auto item = std::make_unique<Item>();
        item->setParentItem(window()->contentItem());
        item->setPosition(kAt);
        item->setSize(kSize);
        return item;
    }
    // Waits for a frame drawn after every job queued so far.
    QImage settledFrame()
    {
        // Render jobs run in order: a marker job posted now runs after them.
        auto done = std::make_shared<std::atomic<bool>>(false);
        window()->scheduleRenderJob(QRunnable::create([done] { *done = true; }), QQuickWindow::NoStage);
        EXPECT_TRUE(QTest::qWaitFor([&] { return done->load(); }, kWaitMs));
        EXPECT_TRUE(settle());
        EXPECT_TRUE(waitForFrame());
        return grab();
    }
    QPointF viewCentre()
    {
        QPointF c;
        onRender([&] {
            ViewTransform* vt = glView->context->viewTransform;
            const OrvPoint p = vt->viewToCanvas(vt->viewWidth() / 2, vt->viewHeight() / 2);
            c = QPointF(p.x, p.y);
        });
        return c;
    }
    static void send(QQuickItem* item, QEvent::Type type, QPointF pos, Qt::MouseButton button,
                     Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const QPointF scene = item->mapToScene(pos);
        QMouseEvent e(type, pos, scene, scene, button, buttons, mods, QPointingDevice::primaryPointingDevice());
        QCoreApplication::sendEvent(item, &e);
    }
    static void wheel(QQuickItem* item, QPointF pos, int deltaY)
    {
        const QPointF scene = item->mapToScene(pos);
        QWheelEvent e(pos, scene, QPoint(), QPoint(0, deltaY), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
        QCoreApplication::sendEvent(item, &e);
    }
    bool waitForNode(QQuickItem* item)
    {
        // The first frame with the item made its node.
        item->update();
        return waitForFrame();
    }

    QuietHost host;
    Brush brush;
    FakeBrushWraper pen;
    FakeBrushLibrary brushes;
    std::function<BrushLibrary*()> savedLibrary;
    std::unique_ptr<OrvCanvasThumbView> thumb;
    std::unique_ptr<OrvNavigatorView> nav;
    std::unique_ptr<OrvReferImagesView> board;
};

TEST_F(NodesItemTest, CanvasThumbDrawsTheCanvasFittedAndItsSettersReachTheNode)
{
    thumb = place<OrvCanvasThumbView>();
    EXPECT_EQ(OrvCanvasThumbView::current(), thumb.get());
    EXPECT_FLOAT_EQ(thumb->getScale(), 0.0f); // no node yet
    ASSERT_TRUE(waitForNode(thumb.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::fabs(thumb->getScale() - 0.5625f) < 1e-4f; }, kWaitMs))
        << thumb->getScale();

    QImage frame = settledFrame();
    // The canvas covers the centre; rows 0..6 are the letterbox above it.
    EXPECT_TRUE(near(frame.pixel(kAt + QPoint(50, 30)), kCanvasColour)) << std::hex << frame.pixel(kAt + QPoint(50, 30));
    EXPECT_TRUE(near(frame.pixel(kAt + QPoint(50, 2)), kNodeBg)) << std::hex << frame.pixel(kAt + QPoint(50, 2));

    thumb->setBgColor(QColor(0xff, 0, 0));
    thumb->setNoColor(true);
    frame = settledFrame();
    EXPECT_TRUE(near(frame.pixel(kAt + QPoint(50, 2)), qRgb(0xff, 0, 0))) << std::hex << frame.pixel(kAt + QPoint(50, 2));
    const QRgb grey = frame.pixel(kAt + QPoint(50, 30));
    EXPECT_LE(qAbs(qRed(grey) - qGreen(grey)), 3) << std::hex << grey;
    EXPECT_LE(qAbs(qBlue(grey) - qGreen(grey)), 3) << std::hex << grey;

    QSignalSpy values(thumb.get(), &OrvCanvasThumbView::updateValue);
    thumb->setScale(2.0f);
    thumb->setRotate(30);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::fabs(thumb->getScale() - 2.0f) < 1e-4f; }, kWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::fabs(thumb->getRotate() - 30.0f) < 1e-3f; }, kWaitMs));
    // Announced once the GUI thread hears of the node's new values.
    EXPECT_TRUE(QTest::qWaitFor([&] { return values.count() >= 1; }, kWaitMs));
    thumb->fitView(3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::fabs(thumb->getScale() - 0.5625f) < 1e-4f; }, kWaitMs));
    EXPECT_FLOAT_EQ(thumb->getRotate(), 0.0f);
}

TEST_F(NodesItemTest, CanvasThumbWheelZoomsTheNodeAndAnnouncesIt)
{
    thumb = place<OrvCanvasThumbView>();
    ASSERT_TRUE(waitForNode(thumb.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return thumb->getScale() > 0; }, kWaitMs));
    const float before = thumb->getScale();
    // The node zooms about the hovered point.
    QHoverEvent enter(QEvent::HoverEnter, QPointF(50, 30), QPointF(50, 30), QPointF(-1, -1));
    QCoreApplication::sendEvent(thumb.get(), &enter);
    QSignalSpy values(thumb.get(), &OrvCanvasThumbView::updateValue);
    wheel(thumb.get(), QPointF(50, 30), 120);
    EXPECT_EQ(values.count(), 1); // at once, before the node zoomed
    ASSERT_TRUE(QTest::qWaitFor([&] { return thumb->getScale() > before * 1.01f; }, kWaitMs));
    // The node's change is announced again once it is known.
    EXPECT_TRUE(QTest::qWaitFor([&] { return values.count() >= 2; }, kWaitMs));

    // A left drag pans the node without changing the zoom.
    const float zoom = thumb->getScale();
    send(thumb.get(), QEvent::MouseButtonPress, {50, 30}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(thumb->interactionActive());
    send(thumb.get(), QEvent::MouseMove, {60, 34}, Qt::NoButton, Qt::LeftButton);
    send(thumb.get(), QEvent::MouseButtonRelease, {60, 34}, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(thumb->interactionActive());
    settledFrame();
    EXPECT_FLOAT_EQ(thumb->getScale(), zoom);
}

TEST_F(NodesItemTest, PointerInteractionEndsExactlyOnce)
{
    thumb = place<OrvCanvasThumbView>();
    // Without a node a press is dropped.
    send(thumb.get(), QEvent::MouseButtonPress, {50, 30}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(thumb->interactionActive());
    ASSERT_TRUE(waitForNode(thumb.get()));

    struct Case {
        const char* name;
        Qt::KeyboardModifiers mods;
        Qt::MouseButton effective;
    };
    for (const Case& c : {Case{"left", Qt::NoModifier, Qt::LeftButton}, Case{"alt+left", Qt::AltModifier, Qt::RightButton}}) {
        SCOPED_TRACE(c.name);
        send(thumb.get(), QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton, Qt::LeftButton, c.mods);
        ASSERT_TRUE(thumb->interactionActive());
        EXPECT_EQ(thumb->effectiveButton(), c.effective);
        // A second press first ends the open interaction, then starts anew.
        send(thumb.get(), QEvent::MouseButtonPress, {22, 20}, Qt::LeftButton, Qt::LeftButton, c.mods);
        EXPECT_TRUE(thumb->interactionActive());
        // The button went up elsewhere: the next move ends the interaction.
        send(thumb.get(), QEvent::MouseMove, {24, 20}, Qt::NoButton, Qt::NoButton);
        EXPECT_FALSE(thumb->interactionActive());
        EXPECT_EQ(thumb->effectiveButton(), Qt::NoButton);
        // A release that follows changes nothing.
        send(thumb.get(), QEvent::MouseButtonRelease, {24, 20}, Qt::LeftButton, Qt::NoButton);
        EXPECT_FALSE(thumb->interactionActive());
    }

    // A pen release reported from QML ends the interaction of its button.
    send(thumb.get(), QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton, Qt::LeftButton);
    thumb->handleMouseRelease(int(QInputDevice::DeviceType::Stylus), int(Qt::RightButton), 20, 20, 0.5f);
    EXPECT_TRUE(thumb->interactionActive());
    thumb->handleMouseRelease(int(QInputDevice::DeviceType::Stylus), int(Qt::LeftButton), 20, 20, 0.5f);
    EXPECT_FALSE(thumb->interactionActive());
}

TEST_F(NodesItemTest, RemappedEventActsWithTheEffectiveButton)
{
    thumb = place<OrvCanvasThumbView>();
    ASSERT_TRUE(waitForNode(thumb.get()));
    send(thumb.get(), QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton, Qt::LeftButton, Qt::AltModifier);
    ASSERT_EQ(thumb->effectiveButton(), Qt::RightButton);

    struct Case {
        Qt::MouseButton button;
        Qt::MouseButtons buttons;
        Qt::MouseButton wantButton;
        Qt::MouseButtons wantButtons;
    };
    const Case cases[] = {
        {Qt::LeftButton, Qt::LeftButton, Qt::RightButton, Qt::RightButton},
        {Qt::NoButton, Qt::LeftButton | Qt::MiddleButton, Qt::NoButton, Qt::RightButton | Qt::MiddleButton},
        {Qt::MiddleButton, Qt::MiddleButton | Qt::RightButton, Qt::MiddleButton, Qt::MiddleButton},
    };
    for (const Case& c : cases) {
        QMouseEvent e(QEvent::MouseMove, QPointF(30, 10), QPointF(44, 40), QPointF(44, 40), c.button, c.buttons,
                      Qt::ShiftModifier, QPointingDevice::primaryPointingDevice());
        const auto mapped = thumb->remapMouseEvent(&e, window()->contentItem());
        EXPECT_EQ(mapped->button(), c.wantButton);
        EXPECT_EQ(mapped->buttons(), c.wantButtons);
        EXPECT_EQ(mapped->position(), QPointF(44, 40)); // in the other item
        EXPECT_EQ(mapped->modifiers(), Qt::ShiftModifier);
    }
    thumb->forceFinishMouseInteraction(QStringLiteral("test"));
    EXPECT_FALSE(thumb->interactionActive());
}

TEST_F(NodesItemTest, TouchBeyondTenPointsIsTruncatedAndPosted)
{
    thumb = place<OrvCanvasThumbView>();
    QList<QEventPoint> points;
    for (int i = 0; i < 12; ++i)
        points.append(QEventPoint(i, QEventPoint::Pressed, QPointF(5 + i, 5), QPointF(5 + i, 5)));
    QTouchEvent early(QEvent::TouchBegin, QPointingDevice::primaryPointingDevice(), Qt::NoModifier, points);
    early.setAccepted(true);
    QCoreApplication::sendEvent(thumb.get(), &early);
    EXPECT_FALSE(early.isAccepted()); // no node yet
    ASSERT_TRUE(waitForNode(thumb.get()));

    static std::mutex mutex;
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
        std::lock_guard<std::mutex> lock(mutex);
        if (type == QtWarningMsg)
            warnings << m;
    });
    QTouchEvent touch(QEvent::TouchBegin, QPointingDevice::primaryPointingDevice(), Qt::NoModifier, points);
    touch.setAccepted(false);
    QCoreApplication::sendEvent(thumb.get(), &touch);
    qInstallMessageHandler(previous);
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_TRUE(touch.isAccepted());
    EXPECT_TRUE(warnings.filter(QStringLiteral("[OrvCanvasThumbView] touch points truncated 12 10")).size() == 1)
        << warnings.join('\n').toStdString();
    settledFrame(); // the job ran against the live node
}

TEST_F(NodesItemTest, HoverFollowsThePointer)
{
    thumb = place<OrvCanvasThumbView>();
    ASSERT_TRUE(waitForNode(thumb.get()));
    QSignalSpy hover(thumb.get(), &OrvCanvasThumbView::hoverdChanged);
    QHoverEvent enter(QEvent::HoverEnter, QPointF(5, 5), QPointF(5, 5), QPointF(-1, -1));
    QCoreApplication::sendEvent(thumb.get(), &enter);
    QHoverEvent move(QEvent::HoverMove, QPointF(6, 5), QPointF(6, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(thumb.get(), &move);
    EXPECT_TRUE(thumb->hoverd());
    ASSERT_TRUE(QTest::qWaitFor([&] { return hover.count() >= 1; }, kWaitMs));
    EXPECT_EQ(hover.count(), 1);
    QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(6, 5));
    QCoreApplication::sendEvent(thumb.get(), &leave);
    QCoreApplication::sendEvent(thumb.get(), &leave);
    EXPECT_FALSE(thumb->hoverd());
    ASSERT_TRUE(QTest::qWaitFor([&] { return hover.count() >= 3; }, kWaitMs)); // leave always tells
    EXPECT_EQ(hover.count(), 3);
    settledFrame();
}

TEST_F(NodesItemTest, CanvasThumbFromQmlEndsItsDragWhenTheWindowIsDeactivated)
{
    auto* item = qobject_cast<OrvCanvasThumbView*>(addQmlItem(
        "import QtQuick 2.15\nimport orvina 1.0\nOrvCanvasThumbView { x: 14; y: 30; width: 100; height: 60 }"));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(waitForNode(item));
    window()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window(), kWaitMs));
    send(item, QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(item->interactionActive());
    // Another window takes the focus.
    QWindow other;
    other.resize(40, 40);
    other.show();
    other.requestActivate();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !item->interactionActive(); }, kWaitMs));
    other.hide();
}

TEST_F(NodesItemTest, ScreensCreateTheItemsFromModuleOrvina)
{
    QQuickItem* scene = addQmlItem("import QtQuick 2.15\nimport orvina 1.0\nItem {\n"
                                   "  OrvCanvasThumbView { objectName: \"thumb\"; width: 40; height: 30 }\n"
                                   "  OrvNavigatorView { objectName: \"nav\"; y: 40; width: 40; height: 30 }\n"
                                   "  OrvReferImagesView { objectName: \"board\"; y: 80; width: 40; height: 30 }\n"
                                   "}");
    ASSERT_NE(scene, nullptr);
    EXPECT_NE(scene->findChild<OrvCanvasThumbView*>("thumb"), nullptr);
    EXPECT_NE(scene->findChild<OrvNavigatorView*>("nav"), nullptr);
    auto* qmlBoard = scene->findChild<OrvReferImagesView*>("board");
    ASSERT_NE(qmlBoard, nullptr);
    EXPECT_EQ(OrvReferImagesView::current(), qmlBoard);
    EXPECT_TRUE(qmlBoard->property("hoverd").isValid());
    EXPECT_TRUE(waitForFrame());
}

TEST_F(NodesItemTest, NavigatorDrawsAndAPressMovesTheMainView)
{
    nav = place<OrvNavigatorView>();
    nav->setScale(3.0f); // before the first paint: nothing, not remembered
    ASSERT_TRUE(waitForNode(nav.get()));
    QImage frame = settledFrame();
    // The 160 x 80 canvas fills the width at 0.625, 5 pixels from the top.
    EXPECT_TRUE(near(frame.pixel(kAt + QPoint(50, 1)), kNodeBg)) << std::hex << frame.pixel(kAt + QPoint(50, 1));
    EXPECT_TRUE(near(frame.pixel(kAt + QPoint(20, 30)), kCanvasColour)) << std::hex << frame.pixel(kAt + QPoint(20, 30));

    // Colours reach the node at its next update.
    nav->setBgColor(QColor(0, 0, 0xff));
    frame = settledFrame();
    EXPECT_TRUE(near(frame.pixel(kAt + QPoint(50, 1)), qRgb(0, 0, 0xff))) << std::hex << frame.pixel(kAt + QPoint(50, 1));

    // Zoomed in, the view shows a small part; a press elsewhere centres it there.
    nav->setScale(4.0f);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        float s = 0;
        onRender([&] { s = glView->context->viewTransform->getScale(); });
        return std::fabs(s - 4.0f) < 1e-3f;
    }, kWaitMs));
    const QPointF far(90, 50);
    send(nav.get(), QEvent::MouseButtonPress, far, Qt::LeftButton, Qt::LeftButton);
    send(nav.get(), QEvent::MouseButtonRelease, far, Qt::LeftButton, Qt::NoButton);
    settledFrame();
    const QPointF centre = viewCentre();
    EXPECT_NEAR(centre.x(), far.x() / 0.625, 0.1);
    EXPECT_NEAR(centre.y(), (far.y() - 5) / 0.625, 0.1);

    // A move with no button held posts nothing.
    send(nav.get(), QEvent::MouseMove, {10, 10}, Qt::NoButton, Qt::NoButton);
    settledFrame();
    const QPointF still = viewCentre();
    EXPECT_NEAR(still.x(), centre.x(), 1e-3);
    EXPECT_NEAR(still.y(), centre.y(), 1e-3);
}

TEST_F(NodesItemTest, NavigatorJobsQueuedWhenTheItemGoesNeverRun)
{
    nav = place<OrvNavigatorView>();
    ASSERT_TRUE(waitForNode(nav.get()));
    nav->setScale(4.0f);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        float s = 0;
        onRender([&] { s = glView->context->viewTransform->getScale(); });
        return std::fabs(s - 4.0f) < 1e-3f;
    }, kWaitMs));
    settledFrame();
    const QPointF before = viewCentre();
    {
        RenderThreadGate gate(window());
        ASSERT_TRUE(gate.held());
        send(nav.get(), QEvent::MouseButtonPress, {90, 50}, Qt::LeftButton, Qt::LeftButton);
        send(nav.get(), QEvent::MouseMove, {10, 10}, Qt::NoButton, Qt::LeftButton);
        wheel(nav.get(), {10, 10}, 120);
        nav.reset();
        gate.release();
    }
    settledFrame();
    const QPointF after = viewCentre();
    EXPECT_NEAR(after.x(), before.x(), 1e-3);
    EXPECT_NEAR(after.y(), before.y(), 1e-3);
}

TEST_F(NodesItemTest, ThumbAndBoardJobsQueuedWhenTheItemGoesAreSafe)
{
    thumb = place<OrvCanvasThumbView>();
    board = place<OrvReferImagesView>();
    ASSERT_TRUE(waitForNode(thumb.get()));
    ASSERT_TRUE(waitForNode(board.get()));
    {
        RenderThreadGate gate(window());
        ASSERT_TRUE(gate.held());
        for (QQuickItem* item : {static_cast<QQuickItem*>(thumb.get()), static_cast<QQuickItem*>(board.get())}) {
            send(item, QEvent::MouseButtonPress, {50, 30}, Qt::LeftButton, Qt::LeftButton);
            send(item, QEvent::MouseMove, {60, 30}, Qt::NoButton, Qt::LeftButton);
            wheel(item, {50, 30}, 120);
        }
        thumb->setScale(3.0f);
        thumb.reset();
        board.reset();
        gate.release();
    }
    settledFrame();
    // The scene graph deleted both nodes; the window goes on rendering.
    EXPECT_TRUE(waitForFrame());
    EXPECT_EQ(OrvCanvasThumbView::current(), nullptr);
    EXPECT_EQ(OrvReferImagesView::current(), nullptr);
}

TEST_F(NodesItemTest, BoardLoadsRunInTurnAndDieWithTheItem)
{
    board = place<OrvReferImagesView>();
    EXPECT_EQ(OrvReferImagesView::current(), board.get());
    QSignalSpy started(board.get(), &OrvReferImagesView::startAddImage);
    QSignalSpy ended(board.get(), &OrvReferImagesView::endAddImage);
    // Before the first paint: both signals, nothing loaded.
    board->addImages({});
    EXPECT_EQ(started.count(), 0); // later, not inside the call
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.count() == 1; }, kWaitMs));
    EXPECT_EQ(started.count(), 1);

    ASSERT_TRUE(waitForNode(board.get()));
    board->addImages({});
    board->addImages({QStringLiteral("/nonexistent/picture.png")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.count() == 3; }, kWaitMs));
    EXPECT_EQ(started.count(), 3);

    // Loads still queued when the item goes emit nothing.
    int afterDeath = 0;
    board->addImages({});
    QObject::connect(board.get(), &OrvReferImagesView::startAddImage, [&] { ++afterDeath; });
    board.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(afterDeath, 0);
}

TEST_F(NodesItemTest, BoardBackgroundShowsAtTheNextRepaint)
{
    board = place<OrvReferImagesView>();
    EXPECT_FLOAT_EQ(board->getScale(), 0.0f);
    ASSERT_TRUE(waitForNode(board.get()));
    QImage frame = settledFrame();
    EXPECT_TRUE(near(frame.pixel(kAt + QPoint(50, 30)), kNodeBg)) << std::hex << frame.pixel(kAt + QPoint(50, 30));
    board->setBgColor(QColor(0xff, 0xff, 0));
    board->viewUpdate();
    frame = settledFrame();
    EXPECT_TRUE(near(frame.pixel(kAt + QPoint(50, 30)), qRgb(0xff, 0xff, 0))) << std::hex << frame.pixel(kAt + QPoint(50, 30));
}

} // namespace

} // namespace nodes_item_test

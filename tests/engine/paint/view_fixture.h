#pragma once

#include "PaintEngine.h"
#include "fake_services.h"
#include "quick_fixture.h"
#include "view_test_support.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>
#include <QTest>

#include <functional>
#include <memory>

namespace orv::test {

// The one colour the render tests fill their canvas with.
constexpr uint32_t kCanvasColor = 0xffd02010u;

// A brush library stand-in whose normal strokes paint rather than smudge.
class PaintingBrushLibrary : public FakeBrushLibrary {
public:
    bool needSmearRender(int, const Brush*, bool, bool) override { return false; }
};

// A window with the host item filling it, shown, with its view constructed.
class ViewTest : public QuickTest {
protected:
    void SetUp() override
    {
        // The render pass draws with the current brush of the engine.
        PaintEngine::getInstance()->brushByKey.clear();
        savedLibrary = engineServices().brushLibrary;
        engineServices().brushLibrary = [this] { return &brushes; };
        brush.set_alpha(0.5f);
        pen.brush = &brush;
        brushes.firstOfType[1] = &pen;
        QuickTest::SetUp();
        host = std::make_unique<ViewHostItem>(&callback);
        host->setParentItem(window()->contentItem());
        host->setSize(window()->size());
        ASSERT_TRUE(showAndWaitForFrame());
        ASSERT_TRUE(QTest::qWaitFor([&] { return host->view() != nullptr; }, 10000));
        view = host->view();
        // Start-up reported once the first resize ran its device checks.
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->asyncThread.load() != 0; }, 10000));
    }
    // Drops the view and starts a new one in the same window, as a new
    // session would: the next opening starts from nothing the last one held.
    void freshView()
    {
        host.reset();
        host = std::make_unique<ViewHostItem>(&callback);
        host->setParentItem(window()->contentItem());
        host->setSize(window()->size());
        ASSERT_TRUE(QTest::qWaitFor([&] { return host->view() != nullptr; }, 10000));
        view = host->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->asyncThread.load() != 0; }, 10000));
    }
    void TearDown() override
    {
        releaseGate();
        host.reset();
        QuickTest::TearDown();
        engineServices().brushLibrary = savedLibrary;
        PaintEngine::getInstance()->brushByKey.clear();
    }

    // A job that holds the render thread until releaseGate(), so that the
    // jobs queued meanwhile wait together. While it holds, the test thread
    // must not serve events: a frame's sync would wait for the render thread.
    void queueGate(const QString& name = QStringLiteral("gate"))
    {
        gateOpen = std::make_shared<QSemaphore>(0);
        gateEntered = std::make_shared<QSemaphore>(0);
        auto open = gateOpen;
        auto entered = gateEntered;
        view->queueEvent([open, entered] {
            entered->release();
            open->acquire();
        }, name, true);
        ASSERT_TRUE(gateEntered->tryAcquire(1, 10000));
    }
    // Waits without serving events, for use while the gate holds.
    static bool spinWait(const std::function<bool()>& done, int timeoutMs = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > timeoutMs)
                return false;
            QThread::msleep(1);
        }
        return true;
    }
    void releaseGate()
    {
        if (gateOpen)
            gateOpen->release();
        gateOpen.reset();
    }

    Brush brush;
    FakeBrushWraper pen;
    FakeBrushLibrary brushes;
    std::function<BrushLibrary*()> savedLibrary;
    RecordingCallback callback; // outlives the window and so the view
    std::unique_ptr<ViewHostItem> host;
    TestView* view = nullptr;
    std::shared_ptr<QSemaphore> gateOpen;
    std::shared_ptr<QSemaphore> gateEntered;
};

} // namespace orv::test

#pragma once

#include "quick_fixture.h"
#include "view_test_support.h"

#include "Layer.h"
#include "OrvInputEvents.h"
#include "PaintContext.h"
#include "PaintParams.h"
#include "ViewTransform.h"
#include "common/CommonHelpers.h"

#include <QCursor>
#include <QMutex>
#include <QQuickWindow>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>
#include <vector>

namespace orv::test {

// What the tool dispatch hook saw of one event.
struct Dispatched {
    const OrvEvent* event;
    int action;
    int index;
    int listSize;
    float speed;
    bool onRenderThread;
};

// The view with its tool dispatch hook recording what reaches it.
class InputView : public TestView {
public:
    using TestView::TestView;
    void handleOneTouchEventInGLThread(QList<OrvEvent*>& events, int index) override
    {
        const auto* touch = static_cast<const OrvTouchEvent*>(events[index]);
        QMutexLocker lock(&mutex);
        dispatched.push_back({events[index], touch->action, index, int(events.size()), touch->points[0].speed,
                              currentThreadId() == glThread});
    }
    std::vector<Dispatched> dispatchedCopy()
    {
        QMutexLocker lock(&mutex);
        return dispatched;
    }
    QMutex mutex;
    std::vector<Dispatched> dispatched;
};

// The host callback with the input slots recorded.
class InputCallback : public RecordingCallback {
public:
    // While holdPosts is set, posted functions wait here until runHeldPosts().
    void postEvent(const std::function<void()>& fn) override
    {
        {
            QMutexLocker lock(&mutex);
            if (holdPosts) {
                heldPosts.push_back(fn);
                return;
            }
        }
        RecordingCallback::postEvent(fn);
    }
    void runHeldPosts()
    {
        std::vector<std::function<void()>> posts;
        {
            QMutexLocker lock(&mutex);
            posts.swap(heldPosts);
            holdPosts = false;
        }
        for (const auto& fn : posts)
            fn();
    }
    void releaseEvents(const QList<OrvEvent*>& events) override
    {
        {
            QMutexLocker lock(&mutex);
            std::vector<const OrvEvent*> list(events.begin(), events.end());
            released.push_back(list);
        }
        qDeleteAll(events);
    }
    void onScrollChanged(float scale, float angle, float hratio, float x, float vratio, float y, float scaleMin,
                         float scaleMax) override
    {
        QMutexLocker lock(&mutex);
        scrolls.push_back({scale, angle, hratio, x, vratio, y, scaleMin, scaleMax});
    }
    void onLayoutEnableChanged(bool a, bool b, bool c, bool d, bool e, bool f) override
    {
        QMutexLocker lock(&mutex);
        layouts.push_back({a, b, c, d, e, f});
    }
    void setCursor(QCursor* cursor) override
    {
        QMutexLocker lock(&mutex);
        cursors.push_back(cursor ? int(cursor->shape()) : -1);
    }
    bool canvasCanRotate() override { return canRotate; }
    const float* pressValues() override { return nullptr; }

    size_t releasedCount()
    {
        QMutexLocker lock(&mutex);
        size_t n = 0;
        for (const auto& list : released)
            n += list.size();
        return n;
    }

    QMutex mutex;
    std::vector<std::vector<const OrvEvent*>> released;
    std::vector<std::vector<float>> scrolls;
    std::vector<std::vector<bool>> layouts;
    std::vector<int> cursors; // shapes, -1 for none
    std::atomic<bool> canRotate{true};
    bool holdPosts = false; // under mutex
    std::vector<std::function<void()>> heldPosts;
};

class InputHostItem : public QQuickItem {
public:
    explicit InputHostItem(InputCallback* callback) : m_callback(callback) { setFlag(ItemHasContents, true); }
    InputView* view() const { return m_view.load(); }

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override
    {
        auto* view = static_cast<InputView*>(old);
        if (!view) {
            view = new InputView(m_callback);
            m_view = view;
        }
        view->setQuickItem(this);
        const qreal r = window()->effectiveDevicePixelRatio();
        view->resizeGL(int(width() * r), int(height() * r));
        view->markDirty(QSGNode::DirtyMaterial);
        return view;
    }

private:
    InputCallback* m_callback;
    std::atomic<InputView*> m_view{nullptr};
};

// A shown window with the view open on a canvas of kCanvasW x kCanvasH.
class InputViewTest : public QuickTest {
protected:
    static constexpr int kCanvasW = 400;
    static constexpr int kCanvasH = 300;

    void SetUp() override
    {
        QuickTest::SetUp();
        window()->resize(800, 480); // the gesture tables work in this view
        host = std::make_unique<InputHostItem>(&callback);
        host->setParentItem(window()->contentItem());
        host->setSize(window()->size());
        ASSERT_TRUE(showAndWaitForFrame());
        ASSERT_TRUE(QTest::qWaitFor([&] { return host->view() != nullptr; }, 10000));
        view = host->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->asyncThread.load() != 0; }, 10000));
        ASSERT_TRUE(runOnRenderThread(view, [this] {
            view->canvasWidth = kCanvasW;
            view->canvasHeight = kCanvasH;
            PaintParams* params = view->context->params;
            params->mainLayer = Layer::create(view->context, false);
            params->mainLayer->resize(kCanvasW, kCanvasH, 0);
            view->context->viewTransform->init(float(kCanvasW), float(kCanvasH), float(view->glWidth),
                                               float(view->glHeight), 0, 0);
            view->draftLoaded = true;
            view->draftReady = true;
        }));
        ASSERT_EQ(view->glWidth, 800);
        ASSERT_EQ(view->glHeight, 480);
    }
    void TearDown() override
    {
        releaseGate();
        host.reset();
        QuickTest::TearDown();
    }

    // Holds the render thread until releaseGate(); meanwhile the test thread
    // must not serve events (spinWait only).
    void queueGate()
    {
        gateOpen = std::make_shared<QSemaphore>(0);
        auto entered = std::make_shared<QSemaphore>(0);
        auto open = gateOpen;
        view->queueEvent([open, entered] {
            entered->release();
            open->acquire();
        }, QStringLiteral("gate"), true);
        ASSERT_TRUE(entered->tryAcquire(1, 10000));
    }
    void releaseGate()
    {
        if (gateOpen)
            gateOpen->release();
        gateOpen.reset();
    }
    bool onRender(const std::function<void()>& fn) { return runOnRenderThread(view, fn); }
    ViewTransform* vt() const { return view->context->viewTransform; }

    InputCallback callback;
    std::unique_ptr<InputHostItem> host;
    InputView* view = nullptr;
    std::shared_ptr<QSemaphore> gateOpen;
};

inline OrvTouchEvent* touchEvent(int action, float x, float y, int source = EVENT_SOURCE_LEFT, int toolType = 3)
{
    auto* e = new OrvTouchEvent();
    e->action = action;
    e->source = EVENT_SOURCE(source);
    e->pointCount = 1;
    e->points[0].x = x;
    e->points[0].y = y;
    e->points[0].pressure = 1;
    e->points[0].toolType = toolType;
    return e;
}

inline OrvTouchEvent* twoFingerEvent(int action, float ax, float ay, float bx, float by)
{
    auto* e = touchEvent(action, ax, ay, EVENT_SOURCE_LEFT, 1);
    e->pointCount = 2;
    e->points[1] = e->points[0];
    e->points[1].x = bx;
    e->points[1].y = by;
    return e;
}

inline OrvHoverEvent* hoverEvent(int action, float x, float y)
{
    auto* e = new OrvHoverEvent();
    e->action = action;
    e->x = x;
    e->y = y;
    return e;
}

} // namespace orv::test

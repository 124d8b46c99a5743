// The callback proxy the engine holds: forwards to its item while attached,
// answers fixed defaults after the item detached, and never deadlocks when
// a callback re-enters it.
#include "paint/OrvPaintCallbackProxy.h"

#include "OrvEvent.h"

#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

using orv::app::OrvPaintCallbackProxy;

namespace {

// A target whose every answer differs from the proxy's defaults, so a test
// sees which side answered.
class ChattyTarget : public OrvPaintCallback {
public:
    void postEvent(const std::function<void()>& fn) override { fn(); }
    void onDraftProgress(const QString&, int) override {}
    void showRenderError(bool, const QString&) override {}
    void showInfo(const QString& text) override
    {
        ++infoCount;
        if (onInfo)
            onInfo(text);
    }
    void showAlert(const QString&) override {}
    void showWaiting(const QString&) override {}
    bool canUndoRedoWhenReopen() override { return true; }
    bool canDiscardWhenExit() override { return true; }
    bool openGifByNewAnim(double) override { return false; }
    void releaseEvents(const QList<OrvEvent*>& events) override { qDeleteAll(events); }
    bool canvasCanRotate() override { return true; }
    const float* pressValues() override { return table; }
    int mouseCusorType() override { return 3; }
    int brushCusorType() override { return 2; }
    int eraserCusorType() override { return 2; }
    bool singleFingerPaint() override { return true; }
    bool pickColorAndResetBrushOpacity() override { return true; }
    bool pickColorFromCurrentLayer() override { return true; }
    float alignSnapDistance() override { return 15.0f; }
    float alignLevelLimit() override { return 15.0f; }
    uint32_t alignGuideColor() override { return 0xFF0078FFu; }
    bool magneticsEnable() override { return false; }
    bool snappingEnable() override { return false; }
    bool line2Shape() override { return true; }
    int line2ShapeDelayMs() override { return 300; }
    bool line2ShapeSupportPress() override { return false; }
    bool systemCursorVisible() override { return true; }
    QString currentBrushIdForBrush() override { return QStringLiteral("pen"); }
    QString currentBrushIdForEraser() override { return QStringLiteral("eraser"); }
    QString currentBrushIdForLeaf() override { return QStringLiteral("leaf"); }
    QString currentBrushIdForTumo() override { return QStringLiteral("tumo"); }
    bool onionSkinEnable() override { return true; }
    int onionSkinBeforeCount() override { return 4; }
    int onionSkinAfterCount() override { return 5; }
    uint32_t onionSkinBeforeColor() override { return 0xFF0000FFu; }
    uint32_t onionSkinAfterColor() override { return 0xFFFF0000u; }
    float onionSkinAlphaStart() override { return 0.5f; }
    float onionSkinAlphaAdd() override { return 0.3f; }
    bool onionSkinLoop() override { return true; }
    int animLayerFrameCreateSize() override { return 3; }
    int animAddFramePosCount() override { return 2; }
    int animPlayCount() override { return 7; }
    bool upInterpolation() override { return true; }
    bool upShowGrid() override { return true; }
    bool strokeUndoFollowUp() override { return true; }
    bool longpressPickColor() override { return true; }
    int spareFlag84() override { return 9; }
    int penDownType() override { return 2; }
    int penUpType() override { return 2; }
    bool pressureSensitive() override { return true; }
    int undoRedoCacheSize() override { return 5; }
    float touguangtaiOpacity() override { return 0.7f; }
    QString frameDumpPath() override { return QStringLiteral("/tmp/frames"); }
    int gifPreviewCount() override { return 8; }

    float table[256] = {};
    std::atomic<int> infoCount{0};
    std::function<void(const QString&)> onInfo;
};

// Counts destructions, to see whether the proxy deleted an event.
struct CountedEvent : OrvEvent {
    explicit CountedEvent(std::atomic<int>* counter) : counter(counter) {}
    ~CountedEvent() override { ++*counter; }
    std::atomic<int>* counter;
};

// One getter: its name, the call, the answer of the target above and the
// default of a detached proxy.
struct GetterCase {
    const char* name;
    std::function<QString(OrvPaintCallback&)> read;
    QString attached;
    QString detached;
};

QString text(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
QString text(int v) { return QString::number(v); }
QString text(uint32_t v) { return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0')).toUpper(); }
QString text(float v) { return QString::number(double(v), 'f', 2); }
QString text(const QString& v) { return QLatin1Char('"') + v + QLatin1Char('"'); }

#define GETTER(op, attachedValue, detachedValue)                                                              \
    GetterCase { #op, [](OrvPaintCallback& c) { return text(c.op()); }, text(attachedValue), text(detachedValue) }

std::vector<GetterCase> getterCases()
{
    return {
        GETTER(onionSkinEnable, true, false),
        GETTER(onionSkinBeforeCount, 4, 0),
        GETTER(onionSkinAfterCount, 5, 0),
        GETTER(onionSkinBeforeColor, 0xFF0000FFu, 0xFF000000u),
        GETTER(onionSkinAfterColor, 0xFFFF0000u, 0xFF000000u),
        GETTER(onionSkinAlphaStart, 0.5f, 0.0f),
        GETTER(onionSkinAlphaAdd, 0.3f, 0.1f),
        GETTER(onionSkinLoop, true, false),
        GETTER(animLayerFrameCreateSize, 3, 1),
        GETTER(animAddFramePosCount, 2, 0),
        GETTER(animPlayCount, 7, 0),
        GETTER(currentBrushIdForBrush, QStringLiteral("pen"), QString()),
        GETTER(currentBrushIdForEraser, QStringLiteral("eraser"), QString()),
        GETTER(currentBrushIdForLeaf, QStringLiteral("leaf"), QString()),
        GETTER(currentBrushIdForTumo, QStringLiteral("tumo"), QString()),
        GETTER(canvasCanRotate, true, false),
        GETTER(upInterpolation, true, false),
        GETTER(upShowGrid, true, false),
        GETTER(strokeUndoFollowUp, true, false),
        GETTER(singleFingerPaint, true, false),
        GETTER(brushCusorType, 2, 0),
        GETTER(eraserCusorType, 2, 0),
        GETTER(mouseCusorType, 3, 1),
        GETTER(systemCursorVisible, true, false),
        GETTER(longpressPickColor, true, false),
        GETTER(spareFlag84, 9, 0),
        GETTER(pickColorAndResetBrushOpacity, true, false),
        GETTER(pickColorFromCurrentLayer, true, false),
        GETTER(penDownType, 2, 0),
        GETTER(penUpType, 2, 0),
        GETTER(pressureSensitive, true, false),
        GETTER(line2Shape, true, false),
        GETTER(alignSnapDistance, 15.0f, 10.0f),
        GETTER(alignLevelLimit, 15.0f, 10.0f),
        GETTER(alignGuideColor, 0xFF0078FFu, 0xFFFF0000u),
        GETTER(magneticsEnable, false, true),
        GETTER(snappingEnable, false, true),
        GETTER(canUndoRedoWhenReopen, true, false),
        GETTER(canDiscardWhenExit, true, false),
        GETTER(undoRedoCacheSize, 5, 2),
        GETTER(touguangtaiOpacity, 0.7f, 0.0f),
        GETTER(frameDumpPath, QStringLiteral("/tmp/frames"), QString()),
        GETTER(gifPreviewCount, 8, 1),
        GETTER(line2ShapeDelayMs, 300, 800),
        GETTER(line2ShapeSupportPress, false, true),
        GetterCase{"openGifByNewAnim", [](OrvPaintCallback& c) { return text(c.openGifByNewAnim(2.0)); }, text(false),
                   text(true)},
        GetterCase{"spareName105", [](OrvPaintCallback& c) { return text(c.spareName105()); },
                   text(QStringLiteral("repImpPics")), text(QStringLiteral("repImpPics"))},
    };
}

#undef GETTER

TEST(CallbackProxyTest, GettersForwardWhileAttachedAndAnswerDefaultsAfterDetach)
{
    QObject owner;
    ChattyTarget target;
    auto* proxy = new OrvPaintCallbackProxy(&owner, &target);
    for (const GetterCase& c : getterCases())
        EXPECT_EQ(c.read(*proxy), c.attached) << c.name << " while attached";
    EXPECT_EQ(proxy->pressValues(), target.table);

    proxy->detach();
    EXPECT_FALSE(proxy->isAttached());
    for (const GetterCase& c : getterCases())
        EXPECT_EQ(c.read(*proxy), c.detached) << c.name << " after detach";
    EXPECT_EQ(proxy->pressValues(), nullptr);
    delete proxy; // the program never frees it; the test does, to stay leak-free
}

TEST(CallbackProxyTest, ANullOwnerNeverForwards)
{
    ChattyTarget target;
    OrvPaintCallbackProxy proxy(nullptr, &target);
    proxy.showInfo(QStringLiteral("x"));
    EXPECT_EQ(target.infoCount.load(), 0);
    EXPECT_EQ(proxy.mouseCusorType(), 1);
}

TEST(CallbackProxyTest, DetachedProxyDropsPostedFunctionsUnrun)
{
    QObject owner;
    ChattyTarget target;
    OrvPaintCallbackProxy proxy(&owner, &target);
    proxy.detach();

    bool ran = false;
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    {
        std::function<void()> fn = [&ran, token] { ran = true; };
        token.reset();
        proxy.postEvent(fn);
        proxy.postDelayed(0, fn);
        proxy.postDelayed(5, fn);
    }
    EXPECT_FALSE(ran);
    // The proxy kept no copy: the function's captures are gone.
    EXPECT_TRUE(watch.expired());
}

// Attached, the item deletes them; once it is gone, the proxy does.
TEST(CallbackProxyTest, ReleasedEventsAreDeletedAttachedOrNot)
{
    QObject owner;
    ChattyTarget target;
    OrvPaintCallbackProxy proxy(&owner, &target);
    std::atomic<int> deleted{0};

    proxy.releaseEvents({new CountedEvent(&deleted), new CountedEvent(&deleted)});
    EXPECT_EQ(deleted.load(), 2);

    proxy.detach();
    proxy.releaseEvents({new CountedEvent(&deleted)});
    EXPECT_EQ(deleted.load(), 3);
}

TEST(CallbackProxyTest, ARetiredProxyIsKeptDetachedAndAnswersDefaults)
{
    QObject owner;
    ChattyTarget target;
    auto* proxy = new OrvPaintCallbackProxy(&owner, &target);
    EXPECT_FALSE(OrvPaintCallbackProxy::isRetired(proxy));
    OrvPaintCallbackProxy::retire(proxy);
    OrvPaintCallbackProxy::retire(nullptr);

    // Kept for the process (the list holds it, so it is never a leak), and
    // nothing reaches the target any more.
    EXPECT_TRUE(OrvPaintCallbackProxy::isRetired(proxy));
    EXPECT_FALSE(proxy->isAttached());
    proxy->showInfo(QStringLiteral("late"));
    EXPECT_EQ(target.infoCount.load(), 0);
    for (const GetterCase& c : getterCases())
        EXPECT_EQ(c.read(*proxy), c.detached) << c.name << " once retired";
}

TEST(CallbackProxyTest, CallbackReenteringTheProxyOnItsThreadDoesNotDeadlock)
{
    QObject owner;
    ChattyTarget target;
    OrvPaintCallbackProxy proxy(&owner, &target);
    int nestedAnswer = -1;
    int depth = 0;
    target.onInfo = [&](const QString&) {
        // As a callback that calls the engine, which calls back at once.
        if (++depth < 3)
            proxy.showInfo(QStringLiteral("again"));
        nestedAnswer = proxy.onionSkinBeforeCount();
    };

    std::atomic<bool> finished{false};
    std::thread caller([&] {
        proxy.showInfo(QStringLiteral("first"));
        finished = true;
    });
    const bool done = QTest::qWaitFor([&] { return finished.load(); }, 10000);
    if (!done)
        caller.detach(); // a deadlock: fail instead of hanging the run
    else
        caller.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(target.infoCount.load(), 3);
    EXPECT_EQ(nestedAnswer, 4);
}

TEST(CallbackProxyTest, DetachWaitsForACallbackRunningOnAnotherThread)
{
    QObject owner;
    ChattyTarget target;
    OrvPaintCallbackProxy proxy(&owner, &target);
    std::atomic<bool> inside{false}, release{false}, detached{false};
    target.onInfo = [&](const QString&) {
        inside = true;
        while (!release.load())
            std::this_thread::yield();
    };

    std::thread engineThread([&] { proxy.showInfo(QStringLiteral("slow")); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return inside.load(); }, 10000));
    std::atomic<bool> detaching{false};
    std::thread destructor([&] {
        detaching = true;
        proxy.detach();
        detached = true;
    });
    // The item's destruction cannot finish while its callback runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return detaching.load(); }, 10000));
    EXPECT_FALSE(detached.load());
    release = true;
    engineThread.join();
    destructor.join();
    EXPECT_TRUE(detached.load());
    proxy.showInfo(QStringLiteral("after"));
    EXPECT_EQ(target.infoCount.load(), 1);
}

} // namespace

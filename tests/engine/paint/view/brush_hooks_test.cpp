// The canvas view's side of the brush manager's hooks, driven in a real view
// made by the engine's factory: readiness and tool, posting to the view's
// asynchronous-call thread, the view's reaction to a new current brush, the
// host's thumbnail notice, the brush toast, and nothing reaching a view that
// is gone. The brush library is the engine tests' stand-in.
#include "BrushManager.h"
#include "DraftEntity.h"
#include "EngineServices.h"
#include "LayerManager.h"
#include "LayerOrGroupItem.h"
#include "OrvGLView.h"
#include "OrvGLView_brushHooks.h"
#include "OrvInputEvents.h"
#include "OrvPaintView.h"
#include "PaintContext.h"
#include "PaintEngine.h"
#include "fake_services.h"
#include "paint_host_item.h"
#include "quick_fixture.h"
#include "stroke_test_brush.h"
#include "view_test_support.h"

#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>

// The brush objects' toast (the brush library's declaration sits beside its
// brush object, which the stand-in replaces here).
void showBrushToast(const QString& text);

namespace {

class ThumbHost : public orv::test::RecordingCallback {
public:
    void onBrushThumbUpdated(IOrvBrush* brush) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_notices << static_cast<void*>(brush);
    }
    QList<void*> notices() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_notices;
    }

private:
    mutable std::mutex m_mutex;
    QList<void*> m_notices;
};

class BrushHooksTest : public orv::test::PaintInterfaceTest {
protected:
    static constexpr int kW = 16;
    static constexpr int kH = 12;

    void SetUp() override
    {
        QuickTest::SetUp();
        m_saved = engineServices();
        m_savedInstaller = orv::view::brushHookInstaller();
        engineServices().brushLibrary = [this] { return &library; };
        brush = orv::test::roundBrush(37);
        pen.brush = &brush;
        library.firstOfType[1] = &pen;
        orv::view::brushHookInstaller() = [this](BrushViewHooks offered, std::function<void(const QString&)> show) {
            ++installs;
            hooks = std::move(offered);
            toast = std::move(show);
        };
        ASSERT_TRUE(startView(&host));
        view = static_cast<OrvPaintView*>(paint);
        openDraft();
        PaintEngine::getInstance()->brushByKey[0] = engineWrapper(&pen);
    }
    void TearDown() override
    {
        if (glView)
            stopView();
        PaintEngine::getInstance()->brushByKey.clear();
        orv::view::brushHookInstaller() = m_savedInstaller;
        engineServices() = m_saved;
        QuickTest::TearDown();
    }

    void openDraft()
    {
        ASSERT_TRUE(onRender([&] { orv::test::openBrushDraft(view, kW, kH, draft); }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->isReadyAndInited(); }, kViewWaitMs));
    }
    void setTool(int tool)
    {
        ASSERT_TRUE(onRender([&] { view->currentToolId = tool; }));
    }
    // Posts fn through the hooks as the brush manager does and waits until
    // it has run on the view's asynchronous-call thread.
    bool runOnViewThread(const std::function<void()>& fn)
    {
        auto done = std::make_shared<std::atomic<bool>>(false);
        hooks.postToView(0, [fn, done] {
            fn();
            *done = true;
        });
        return QTest::qWaitFor([&] { return done->load(); }, kViewWaitMs);
    }

    ThumbHost host;
    DraftEntity draft;
    OrvPaintView* view = nullptr;
    FakeBrushLibrary library;
    Brush brush;
    FakeBrushWraper pen;
    BrushViewHooks hooks;
    std::function<void(const QString&)> toast;
    int installs = 0;

private:
    EngineServices m_saved;
    orv::view::BrushHookInstaller m_savedInstaller;
};

TEST_F(BrushHooksTest, AViewBecomingCurrentOffersTheHooksThatAnswerForIt)
{
    EXPECT_EQ(installs, 1);
    ASSERT_TRUE(hooks.isViewReady && hooks.currentToolId && hooks.postToView && hooks.onCurrentBrushChanged
                && hooks.onBrushColorChanged && hooks.onBrushParamsChanged && hooks.onBrushThumbUpdated && toast);
    EXPECT_TRUE(hooks.isViewReady());
    setTool(TOOL_ID_Tumo);
    EXPECT_EQ(hooks.currentToolId(), int(TOOL_ID_Tumo));
    // Posted work runs on the view's asynchronous-call thread.
    std::atomic<uint64_t> ranOn{0};
    ASSERT_TRUE(runOnViewThread([&] { ranOn = uint64_t(QThread::currentThreadId()); }));
    EXPECT_NE(ranOn.load(), uint64_t(QThread::currentThreadId()));
}

TEST_F(BrushHooksTest, TheViewPreparesTheKeysBrushForItsToolAndKeepsTheNewWidth)
{
    struct Case {
        int tool;
        int preparedType; // -7: the key's brush left as it was
        bool takesWidth;
    };
    const Case cases[] = {
        {TOOL_ID_Brush, 1, true},   {TOOL_ID_Eraser, 2, true},   {TOOL_ID_Tumo, 3, true},
        {TOOL_ID_Leaf, 4, false},   {TOOL_ID_Filter, -7, false}, {TOOL_ID_Deform_Layer, -7, false},
        {TOOL_ID_Select, -7, false}, {TOOL_ID_Pot, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        setTool(c.tool);
        pen.toolType = -7;
        ASSERT_TRUE(onRender([&] { view->brushWidthCopy = -1.0f; }));
        ASSERT_TRUE(runOnViewThread([&] { hooks.onCurrentBrushChanged(engineWrapper(&pen)); }));
        EXPECT_EQ(pen.toolType, c.preparedType);
        EXPECT_FLOAT_EQ(view->brushWidthCopy, c.takesWidth ? 37.0f : -1.0f);
    }
    // Colour and parameter notices leave the brush and width alone.
    setTool(TOOL_ID_Brush);
    pen.toolType = -7;
    ASSERT_TRUE(runOnViewThread([&] {
        hooks.onBrushColorChanged(engineWrapper(&pen));
        hooks.onBrushParamsChanged(engineWrapper(&pen));
    }));
    EXPECT_EQ(pen.toolType, -7);
    EXPECT_FLOAT_EQ(view->brushWidthCopy, 37.0f);
}

TEST_F(BrushHooksTest, ThumbnailNoticesAndToastsReachTheHost)
{
    hooks.onBrushThumbUpdated(engineWrapper(&pen));
    ASSERT_EQ(host.notices().size(), 1);
    EXPECT_EQ(host.notices().first(), static_cast<void*>(&pen));
    toast(QStringLiteral("画笔提示"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.calls().contains(QStringLiteral("showInfo:画笔提示")); }, kViewWaitMs));
}

TEST_F(BrushHooksTest, NothingReachesAViewThatIsNotReadyOrGone)
{
    ASSERT_TRUE(onRender([&] { view->draftReady = false; }));
    EXPECT_FALSE(hooks.isViewReady());
    hooks.onBrushThumbUpdated(engineWrapper(&pen));
    pen.toolType = -7;
    hooks.onCurrentBrushChanged(engineWrapper(&pen));
    EXPECT_EQ(pen.toolType, -7);
    ASSERT_TRUE(onRender([&] { view->draftReady = true; }));

    OrvGLView* gone = glView;
    stopView();
    // The scene graph deletes the view after its item.
    ASSERT_TRUE(QTest::qWaitFor([&] { return global_paint_view.load() != gone; }, kViewWaitMs));
    EXPECT_FALSE(hooks.isViewReady());
    EXPECT_EQ(hooks.currentToolId(), int(TOOL_ID_Brush));
    hooks.onBrushThumbUpdated(engineWrapper(&pen));
    hooks.onCurrentBrushChanged(engineWrapper(&pen));
    toast(QStringLiteral("无画布"));
    bool posted = false;
    hooks.postToView(0, [&] { posted = true; });
    EXPECT_TRUE(host.notices().isEmpty());
    EXPECT_EQ(pen.toolType, -7);
    EXPECT_FALSE(posted);
    EXPECT_FALSE(host.calls().contains(QStringLiteral("showInfo:无画布")));
}

} // namespace

namespace {

TEST_F(BrushHooksTest, WithoutAnInstallerTheViewInstallsIntoTheBrushManager)
{
    OrvGLView* first = glView;
    stopView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return global_paint_view.load() != first; }, kViewWaitMs));
    orv::view::brushHookInstaller() = nullptr;
    ASSERT_TRUE(startView(&host));
    view = static_cast<OrvPaintView*>(paint);
    openDraft();

    const BrushViewHooks& installed = BrushManager::viewHooks();
    ASSERT_TRUE(installed.isViewReady && installed.currentToolId && installed.onBrushThumbUpdated);
    EXPECT_TRUE(installed.isViewReady());
    setTool(TOOL_ID_Eraser);
    EXPECT_EQ(installed.currentToolId(), int(TOOL_ID_Eraser));
    installed.onBrushThumbUpdated(engineWrapper(&pen));
    EXPECT_EQ(host.notices().size(), 1);
    showBrushToast(QStringLiteral("内置提示"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.calls().contains(QStringLiteral("showInfo:内置提示")); }, kViewWaitMs));
}

} // namespace

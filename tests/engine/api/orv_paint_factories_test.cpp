// The view factory and the pre-check, with views made by a host item on the
// render thread of a real window, as the main program makes them. Cases
// that need an older or no OpenGL run in processes of their own (see
// CMakeLists.txt).
#include "api/OrvEngine.h"
#include "api/OrvPaint.h"

#include "EngineServices.h"
#include "OrvBrushPreview.h"
#include "OrvCanvasThumb.h"
#include "OrvNavigator.h"
#include "OrvReferImages.h"
#include "OrvWinSnapshot.h"
#include "OrvGLView.h"
#include "OrvPaintCallback.h"
#include "../paint_engine/log_capture.h"
#include "quick_fixture.h"
#include "quiet_host.h"
#include "view_api_test_util.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QOpenGLContext>
#include <QQuickItem>
#include <QTest>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace {

using orv::test::api::kViewWaitMs;

const QString kNotReady = QStringLiteral("笔刷系统尚未初始化，请稍后再试！");
const QString kFailed = QStringLiteral("笔刷系统初始化失败，请重启Orvina再试！");
const QString kNoContext = QStringLiteral("您当前的OpenGL环境异常，请重启Orvina再试！");

QString tooOldText(int major, int minor)
{
    return QStringLiteral("您当前的显卡驱动程序版本(%1.%2)过低，不支持创建画布。\n请升级显卡驱动后再次尝试！")
        .arg(major)
        .arg(minor);
}

// The host's callback; posted functions run on the GUI thread.
using HostCallback = orv::test::QuietHost;

// The host's canvas item: asks the factory for its view once, on the render
// thread, and shows it as its node.
class PaintHostItem : public QQuickItem {
public:
    explicit PaintHostItem(OrvPaintCallback* callback) : m_callback(callback) { setFlag(ItemHasContents, true); }

    bool asked() const { return m_asked.load(); }
    OrvPaint* view() const { return m_view.load(); }
    // Valid once asked() is true.
    CreatePaintErrorInfo info;

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override
    {
        auto* view = dynamic_cast<OrvGLView*>(old);
        if (!old) {
            if (m_asked.load())
                return nullptr; // refused: the item stays empty
            info.code = -1;
            OrvPaint* made = OrvPaint::create(m_callback, &info);
            m_view = made;
            m_asked = true;
            view = dynamic_cast<OrvGLView*>(made);
            if (!view)
                return nullptr;
        }
        view->setQuickItem(this);
        const qreal r = window()->effectiveDevicePixelRatio();
        view->resizeGL(int(width() * r), int(height() * r));
        view->markDirty(QSGNode::DirtyMaterial);
        return view;
    }

private:
    OrvPaintCallback* m_callback;
    std::atomic<bool> m_asked{false};
    std::atomic<OrvPaint*> m_view{nullptr};
};

int linesWith(const QString& text)
{
    int count = 0;
    for (const QString& line : LogCapture::lines())
        count += line.contains(text) ? 1 : 0;
    return count;
}

class PaintFactories : public orv::test::QuickTest {
protected:
    void SetUp() override
    {
        QuickTest::SetUp();
        engineServices().brushManagerInitState = [] { return 1; };
    }
    void TearDown() override
    {
        hosts.clear();
        QuickTest::TearDown();
        engineServices().brushManagerInitState = nullptr;
        // The scene graph deleted the views with the window.
        EXPECT_TRUE(QTest::qWaitFor([] { return global_paint_view.load() == nullptr; }, kViewWaitMs));
    }

    PaintHostItem* addHost()
    {
        hosts.push_back(std::make_unique<PaintHostItem>(&callback));
        PaintHostItem* host = hosts.back().get();
        host->setParentItem(window()->contentItem());
        host->setSize(window()->size());
        return host;
    }
    bool waitAsked(PaintHostItem* host)
    {
        if (!window()->isExposed() && !showAndWaitForFrame())
            return false;
        return QTest::qWaitFor([&] {
            window()->update();
            return host->asked();
        }, kViewWaitMs);
    }

    LogCapture log;
    HostCallback callback;
    std::vector<std::unique_ptr<PaintHostItem>> hosts;
};

TEST_F(PaintFactories, WithoutCallbackAndWithoutViewGivesNullAndLeavesErrorInfo)
{
    ASSERT_EQ(global_paint_view.load(), nullptr);
    CreatePaintErrorInfo info{7, QStringLiteral("kept")};
    EXPECT_EQ(OrvPaint::create(nullptr, &info), nullptr);
    EXPECT_EQ(info.code, 7);
    EXPECT_EQ(info.message, QStringLiteral("kept"));
    EXPECT_EQ(OrvPaint::create(nullptr, nullptr), nullptr);
}

TEST_F(PaintFactories, RefusalsFillTheErrorAndLogTheText)
{
    ASSERT_EQ(QOpenGLContext::currentContext(), nullptr); // the test thread has none
    const struct {
        const char* what;
        std::function<int()> brushState;
        int code;
        QString text;
    } cases[] = {
        {"no brush manager", nullptr, 1, kNotReady},
        {"brushes loading", [] { return 0; }, 1, kNotReady},
        {"brushes failed", [] { return -1; }, 2, kFailed},
        {"no context", [] { return 1; }, 3, kNoContext},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engineServices().brushManagerInitState = c.brushState;
        const int logged = linesWith(c.text);
        CreatePaintErrorInfo info;
        EXPECT_EQ(OrvPaint::create(&callback, &info), nullptr);
        EXPECT_EQ(info.code, c.code);
        EXPECT_EQ(info.message, c.text);
        EXPECT_EQ(linesWith(c.text), logged + 1);
        EXPECT_EQ(OrvPaint::create(&callback, nullptr), nullptr);
    }
    EXPECT_EQ(global_paint_view.load(), nullptr);
}

TEST_F(PaintFactories, HostedViewIsCurrentAndReachedWithoutCallback)
{
    PaintHostItem* host = addHost();
    ASSERT_TRUE(waitAsked(host));
    ASSERT_NE(host->view(), nullptr) << host->info.message.toStdString();
    EXPECT_EQ(host->info.code, 0);
    EXPECT_TRUE(host->info.message.isEmpty());
    EXPECT_EQ(dynamic_cast<OrvGLView*>(host->view()), global_paint_view.load());

    CreatePaintErrorInfo info{5, QStringLiteral("kept")};
    EXPECT_EQ(OrvPaint::create(nullptr, &info), host->view());
    EXPECT_EQ(info.code, 0);
    EXPECT_EQ(info.message, QStringLiteral("kept"));
    EXPECT_GE(linesWith(QStringLiteral("OrvPaint::create")), 1);
}

TEST_F(PaintFactories, NewerViewTakesOverAndAnOlderOnesEndLeavesIt)
{
    PaintHostItem* first = addHost();
    ASSERT_TRUE(waitAsked(first));
    ASSERT_NE(first->view(), nullptr);
    PaintHostItem* second = addHost();
    ASSERT_TRUE(waitAsked(second));
    ASSERT_NE(second->view(), nullptr);
    EXPECT_NE(second->view(), first->view());
    EXPECT_EQ(OrvPaint::create(nullptr, nullptr), second->view());

    // The scene graph deletes the first item's view on the render thread.
    const int ended = linesWith(QStringLiteral("OrvPaintView::~OrvPaintView"));
    hosts.front().reset();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        window()->update();
        return linesWith(QStringLiteral("OrvPaintView::~OrvPaintView")) > ended;
    }, kViewWaitMs));
    EXPECT_EQ(OrvPaint::create(nullptr, nullptr), second->view());
    EXPECT_EQ(global_paint_view.load(), dynamic_cast<OrvGLView*>(second->view()));
}

TEST_F(PaintFactories, NodeFactoriesMakeANewNodeEachTimeOrNoneYet)
{
    std::unique_ptr<OrvRender> preview1(OrvPaint::createPenPreview());
    std::unique_ptr<OrvRender> preview2(OrvPaint::createPenPreview());
    EXPECT_NE(dynamic_cast<OrvBrushPreview*>(preview1.get()), nullptr);
    EXPECT_NE(dynamic_cast<OrvBrushPreview*>(preview2.get()), nullptr);
    EXPECT_NE(preview1.get(), preview2.get());
    std::unique_ptr<OrvCanvasThumbRender> thumb1(OrvPaint::createCanvasThumb());
    std::unique_ptr<OrvCanvasThumbRender> thumb2(OrvPaint::createCanvasThumb());
    EXPECT_NE(dynamic_cast<OrvCanvasThumb*>(thumb1.get()), nullptr);
    EXPECT_NE(thumb1.get(), thumb2.get());
    std::unique_ptr<OrvNavigatorRender> navigator(OrvPaint::createNavigator());
    EXPECT_NE(dynamic_cast<OrvNavigator*>(navigator.get()), nullptr);
    std::unique_ptr<OrvReferImagesRender> board(OrvPaint::createReferImages());
    EXPECT_NE(dynamic_cast<OrvReferImages*>(board.get()), nullptr);
    std::unique_ptr<OrvRender> snapshot(OrvPaint::createWinSnapshot());
    EXPECT_NE(dynamic_cast<OrvWinSnapshot*>(snapshot.get()), nullptr);
}

TEST_F(PaintFactories, PreCheckAcceptsThisDriver)
{
    CreatePaintErrorInfo info{9, QStringLiteral("kept")};
    EXPECT_TRUE(OrvEngine::canCreatePaintView(&info));
    EXPECT_EQ(info.code, 9);
    EXPECT_EQ(info.message, QStringLiteral("kept"));
}

// The version Mesa was told to report, from MESA_GL_VERSION_OVERRIDE.
bool overriddenVersion(int* major, int* minor)
{
    const QStringList parts = qEnvironmentVariable("MESA_GL_VERSION_OVERRIDE").split(QLatin1Char('.'));
    if (parts.size() != 2)
        return false;
    *major = parts[0].toInt();
    *minor = parts[1].left(1).toInt();
    return *major > 0;
}

// Run with MESA_GL_VERSION_OVERRIDE set to 3.3, 4.0 and 4.1: a view needs
// 4.1 or later, older versions are named in the refusal.
class PaintViewGLVersion : public PaintFactories {};

TEST_F(PaintViewGLVersion, ViewsNeedFourOneAndOlderDriversAreNamed)
{
    int major = 0;
    int minor = 0;
    if (!overriddenVersion(&major, &minor))
        GTEST_SKIP() << "needs MESA_GL_VERSION_OVERRIDE";
    const bool newEnough = major * 10 + minor > 40;

    PaintHostItem* host = addHost();
    ASSERT_TRUE(waitAsked(host));
    CreatePaintErrorInfo pre{9, QStringLiteral("kept")};
    const bool preCheck = OrvEngine::canCreatePaintView(&pre);
    if (newEnough) {
        EXPECT_NE(host->view(), nullptr);
        EXPECT_EQ(host->info.code, 0);
        EXPECT_TRUE(preCheck);
        EXPECT_EQ(pre.code, 9);
        return;
    }
    EXPECT_EQ(host->view(), nullptr);
    EXPECT_EQ(host->info.code, 4);
    EXPECT_EQ(host->info.message, tooOldText(major, minor));
    EXPECT_EQ(global_paint_view.load(), nullptr);
    EXPECT_FALSE(preCheck);
    EXPECT_EQ(pre.code, 4);
    EXPECT_EQ(pre.message, tooOldText(major, minor));
    EXPECT_TRUE(log.contains(QStringLiteral("canCreatePaintView ") + tooOldText(major, minor)));
}

// Run with QT_XCB_GL_INTEGRATION=none: no OpenGL at all, so the start-up
// version is never read.
TEST(PaintViewNoGL, PreCheckPassesWhenTheVersionWasNeverRead)
{
    if (qEnvironmentVariable("QT_XCB_GL_INTEGRATION") != QLatin1String("none"))
        GTEST_SKIP() << "needs QT_XCB_GL_INTEGRATION=none";
    ASSERT_FALSE(OrvEngine::checkOpenGLSupport());
    CreatePaintErrorInfo info{9, QStringLiteral("kept")};
    EXPECT_TRUE(OrvEngine::canCreatePaintView(&info));
    EXPECT_EQ(info.code, 9);

    HostCallback callback;
    engineServices().brushManagerInitState = [] { return 1; };
    EXPECT_EQ(OrvPaint::create(&callback, &info), nullptr);
    EXPECT_EQ(info.code, 3);
    engineServices().brushManagerInitState = nullptr;
}

} // namespace

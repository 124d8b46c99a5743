// The engine statics singleton: the canvas pre-check against the rule the
// engine's view factory applies, display changes from Qt's screen signals
// and from Windows messages only, the profile revision and the forwarders.
#include "manager/DraftEngineManager.h"

#include <OrvEngine.h>
#include <OrvPaint.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

using orv::app::DraftEngineManager;

namespace {

const QString kOldDriverText =
    QStringLiteral("您当前的显卡驱动程序版本(%1.%2)过低，不支持创建画布。\n请升级显卡驱动后再次尝试！");

// The rule OrvPaint::create applies to the context it is called in.
bool factoryAccepts(int major, int minor) { return minor + 10 * major > 40; }

TEST(DraftEngineManagerTest, PreCheckRefusesExactlyWhatTheViewFactoryRefuses)
{
    struct Case {
        bool made;
        int major, minor;
        int code;
    };
    const Case cases[] = {
        {true, 4, 0, 4}, {true, 3, 3, 4}, {true, 0, 0, 4}, {true, 2, 1, 4},
        {true, 4, 1, 0}, {true, 4, 5, 0}, {true, 4, 6, 0}, {false, 0, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.made << " " << c.major << "." << c.minor);
        DraftEngineManager m;
        m.setGLProbe([c] { return DraftEngineManager::GLProbe{true, c.made, c.major, c.minor}; });
        const QVariantMap answer = m.canCreatePaintView();
        const bool success = answer.value(QStringLiteral("success")).toBool();
        EXPECT_EQ(success, c.made && factoryAccepts(c.major, c.minor));
        EXPECT_EQ(answer.value(QStringLiteral("code")).toInt(), c.code);
        EXPECT_EQ(answer.value(QStringLiteral("showDriverUpgrade")).toBool(), c.code == 4);
        const QString error = answer.value(QStringLiteral("error")).toString();
        if (c.code == 4)
            EXPECT_EQ(error, kOldDriverText.arg(c.major).arg(c.minor));
        else if (c.code == 3)
            EXPECT_EQ(error, QStringLiteral("您当前的OpenGL环境异常，请重启Orvina再试！"));
        else
            EXPECT_TRUE(error.isEmpty());
        EXPECT_EQ(answer.size(), 4);
    }
}

// Where nothing could be probed (off the GUI thread), the engine's own
// answer stands: this machine's OpenGL is new enough.
TEST(DraftEngineManagerTest, WithoutAProbeTheEnginesAnswerStands)
{
    DraftEngineManager m;
    m.setGLProbe([] { return DraftEngineManager::GLProbe{false, false, 0, 0}; });
    CreatePaintErrorInfo info;
    const bool engine = OrvEngine::canCreatePaintView(&info);
    const QVariantMap answer = m.canCreatePaintView();
    EXPECT_EQ(answer.value(QStringLiteral("success")).toBool(), engine);
    EXPECT_EQ(answer.value(QStringLiteral("code")).toInt(), info.code);
}

// The real probe on this machine agrees with a context made the way the
// window makes its own.
TEST(DraftEngineManagerTest, RealProbeAgreesWithTheMachinesContext)
{
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    context.setFormat(surface.requestedFormat());
    ASSERT_TRUE(context.create());
    const QSurfaceFormat format = context.format();
    DraftEngineManager m;
    const QVariantMap answer = m.canCreatePaintView();
    EXPECT_EQ(answer.value(QStringLiteral("success")).toBool(),
              factoryAccepts(format.majorVersion(), format.minorVersion()));
}

TEST(DraftEngineManagerTest, ScreenSignalsReportDisplayChanges)
{
    DraftEngineManager m;
    m.watchDisplays();
    QSignalSpy changed(&m, &DraftEngineManager::displayConfigurationChanged);
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    emit screen->geometryChanged(screen->geometry());
    EXPECT_EQ(changed.count(), 1);
    auto* app = static_cast<QGuiApplication*>(QCoreApplication::instance());
    emit app->screenAdded(screen);
    EXPECT_EQ(changed.count(), 2);
    emit app->screenRemoved(screen);
    EXPECT_EQ(changed.count(), 3);
    // Watching twice does not double the reports.
    m.watchDisplays();
    emit screen->geometryChanged(screen->geometry());
    EXPECT_EQ(changed.count(), 4);
}

TEST(DraftEngineManagerTest, OnlyWindowsMessagesAreReadAsMessages)
{
    DraftEngineManager m;
    QSignalSpy changed(&m, &DraftEngineManager::displayConfigurationChanged);
    struct {
        void* hwnd = nullptr;
        unsigned int message = 0x007E;
        char rest[64] = {};
    } msg;
    qintptr result = 0;
    EXPECT_FALSE(m.nativeEventFilter("windows_generic_MSG", &msg, &result));
    EXPECT_EQ(changed.count(), 1);
    // The same bytes arriving as another platform's event are not a message.
    EXPECT_FALSE(m.nativeEventFilter("xcb_generic_event_t", &msg, &result));
    EXPECT_EQ(changed.count(), 1);
    msg.message = 0x0005;
    EXPECT_FALSE(m.nativeEventFilter("windows_generic_MSG", &msg, &result));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(m.nativeEventFilter("windows_generic_MSG", nullptr, &result));
}

TEST(DraftEngineManagerTest, ProfileRevisionSignalsOnlyOnChange)
{
    DraftEngineManager m;
    struct Answer {
        int64_t revision;
        bool changed;
    };
    QList<Answer> answers{{3, true}, {3, false}, {3, false}, {4, true}};
    QList<QWindow*> asked;
    m.setSurfaceRefresh([&](QWindow* window) {
        asked << window;
        const Answer a = answers.takeFirst();
        OrvSurfaceProfileUpdateResult r;
        r.revision = a.revision;
        r.changed = a.changed;
        return r;
    });
    QSignalSpy changed(&m, &DraftEngineManager::surfaceProfileRevisionChanged);
    QWindow window;
    EXPECT_TRUE(m.refreshDisplaySurface(&window));
    EXPECT_EQ(m.surfaceProfileRevision(), 3u);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(m.refreshDisplaySurface(&window));
    m.setColorSpaceManagerState(&window);
    EXPECT_EQ(changed.count(), 1);
    m.setColorSpaceManagerState(&window);
    EXPECT_EQ(m.surfaceProfileRevision(), 4u);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(asked, QList<QWindow*>({&window, &window, &window, &window}));
}

TEST(DraftEngineManagerTest, ForwardsPathsAndZip)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString oldRoot = OrvEngine::getWorkRootPath();
    OrvEngine::setWorkRootPath(dir.path());
    DraftEngineManager m;
    EXPECT_EQ(m.getWorkRootPath(), OrvEngine::getWorkRootPath());
    EXPECT_EQ(m.getDraftsDirPath(), OrvEngine::getDraftsDirPath());
    EXPECT_EQ(m.getTmpDirPath(), OrvEngine::getTmpDirPath());
    EXPECT_EQ(m.getDmpFilesPath(), OrvEngine::getDmpFilesPath());
    EXPECT_TRUE(m.genNewTmpFilePath().startsWith(m.getTmpDirPath()));
    EXPECT_EQ(m.getMinCanvasWidth(), 16);
    EXPECT_EQ(m.calcMaxLayerCount(100, 100), OrvEngine::calcMaxLayerCount(100, 100));

    const QString file = dir.filePath(QStringLiteral("a.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("abc");
    f.close();
    const QString archive = dir.filePath(QStringLiteral("out.zip"));
    EXPECT_TRUE(m.zip(archive, {file}, {QStringLiteral("inner.txt")}));
    EXPECT_TRUE(QFile::exists(archive));
    EXPECT_FALSE(m.zip(dir.filePath(QStringLiteral("empty.zip")), {}, {}));
    OrvEngine::setWorkRootPath(oldRoot);
}

} // namespace

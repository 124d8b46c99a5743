// Test main shared by every test binary: pins locale, time zone, DPI and
// the per-user folders, so results do not depend on the machine.
#include "test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <clocale>
#include <ctime>
#include <cstdlib>
#include <memory>

#ifdef ORV_TEST_GUI
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
using OrvTestApp = QGuiApplication;
#else
#include <QCoreApplication>
using OrvTestApp = QCoreApplication;
#endif

namespace {
QString g_workDir;

void pinEnvironment(const QString& home)
{
    qputenv("TZ", "UTC");
    qputenv("LC_ALL", "C");
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + "/.config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + "/.local/share").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home + "/.cache").toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (home + "/.runtime").toLocal8Bit());
    // No test reaches the desktop's keyring: the program's secrets go to a
    // private Secret Service a test starts, or to the fallback.
    qputenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + home + "/.runtime/no-bus").toLocal8Bit());
    QDir().mkpath(home + "/.runtime");
    QFile::setPermissions(home + "/.runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner);
#ifdef ORV_TEST_GUI
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // A run may ask for another scale to see the screens at 200%.
    const QByteArray scale = qgetenv("ORV_TEST_SCALE_FACTOR");
    qputenv("QT_SCALE_FACTOR", scale.isEmpty() ? QByteArray("1") : scale);
    qputenv("QT_FONT_DPI", "96");
    qputenv("QSG_RENDER_LOOP", "threaded");
    qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
    // The software renderer compiles every shader of every test process
    // again unless its cache outlives the process's own home folder.
    if (qEnvironmentVariableIsEmpty("MESA_SHADER_CACHE_DIR")) {
        const QString exeDir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
        if (!exeDir.isEmpty())
            qputenv("MESA_SHADER_CACHE_DIR", (exeDir + "/.mesa-shader-cache").toLocal8Bit());
    }
#endif
    std::setlocale(LC_ALL, "C");
    tzset();
}

// GoogleTest has picked this shard's cases before environments are set up.
// Child processes a test starts from this binary run the cases they name,
// not a share of them, so the shard variables stop here.
class DropShardVariables : public ::testing::Environment {
public:
    void SetUp() override
    {
        qunsetenv("GTEST_TOTAL_SHARDS");
        qunsetenv("GTEST_SHARD_INDEX");
        qunsetenv("GTEST_SHARD_STATUS_FILE");
    }
};
} // namespace

namespace orv::test {
QString workDir() { return g_workDir; }

QString binaryDir()
{
    const QString dir = qEnvironmentVariable("ORV_TEST_BINARY_DIR");
    if (!dir.isEmpty())
        return dir;
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../.."));
}

QString builtFile(const char* relative) { return binaryDir() + QLatin1Char('/') + QString::fromUtf8(relative); }

// Paths compiled in are relative to the build tree, so every clone compiles
// this file the same and shares it through ccache.
QString sourceDir()
{
    const QString dir = qEnvironmentVariable("ORV_TEST_SOURCE_DIR");
    if (!dir.isEmpty())
        return dir;
    return QDir::cleanPath(binaryDir() + QStringLiteral("/" ORV_TEST_SOURCE_FROM_BUILD));
}
} // namespace orv::test

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new DropShardVariables);

    // Everything a test writes lands below one temporary folder. A test
    // binary that a test starts as its child (to crash it, or kill it) makes
    // its folder inside its parent's, which the parent removes even when the
    // child never gets to.
    const QString parentWork = qEnvironmentVariable("ORV_TEST_PARENT_WORK_DIR");
    const QString under = !parentWork.isEmpty() && QFileInfo(parentWork).isDir() ? parentWork : QDir::tempPath();
    QTemporaryDir home(under + "/orvtest-XXXXXX");
    if (!home.isValid())
        return 2;
    g_workDir = home.path();
    qputenv("ORV_TEST_PARENT_WORK_DIR", g_workDir.toLocal8Bit());
    pinEnvironment(g_workDir);

#ifdef ORV_TEST_GUI
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
#endif
    OrvTestApp app(argc, argv);
    QLocale::setDefault(QLocale::c());
    QDir::setCurrent(g_workDir);

    const int result = RUN_ALL_TESTS();
    // Deletions only posted after the last test's last wait (deleteLater,
    // the QML engine's collector) are carried out while the application is
    // still there: the leak check at exit would report those objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}

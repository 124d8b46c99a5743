#include "main/StartupProgram.h"

#include "cloudDraft/manager/CloudDraftImplManager.h"
#include "helper/UserHelper.h"
#include "cloudDraft/model/CloudFolderMaker.h"
#include "component/GlobalKeyListener.h"
#include "controller/CrashController.h"
#include "helper/AppInfo.h"
#include "helper/DataFolder.h"
#include "helper/FileModes.h"
#include "helper/SettingsHelper.h"
#include "log/Log.h"
#include "main/QmlLoadSelfTest.h"
#include "main/QmlRegistration.h"
#include "main/StartupGuard.h"
#include "main/StartupOptions.h"
#include "main/StartupWebView.h"
#include "manager/BrushStoreManager.h"

#include <OrvEngine.h>

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QIcon>
#include <QImageReader>
#include <QLibrary>
#include <QLocale>
#include <QMessageBox>
#include <QMutex>
#include <QPalette>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSslSocket>
#include <QTranslator>

namespace orv::app {
namespace {

constexpr char kApplicationName[] = "OrvinaPro";
constexpr char kOrganizationDomain[] = "orvina.app";
constexpr char kLogName[] = "orvina";
constexpr int kLogLevel = 4;

QMutex g_seamsMutex;
StartupSeams g_seams;

StartupSeams seams()
{
    QMutexLocker lock(&g_seamsMutex);
    return g_seams;
}

void setProcessIdentity()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setAttribute(Qt::AA_DontCheckOpenGLContextThreadAffinity);
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setOrganizationDomain(QLatin1String(kOrganizationDomain));
    QCoreApplication::setApplicationName(QLatin1String(kApplicationName));
    QCoreApplication::setApplicationVersion(QLatin1String(AppInfo::kVersionName));
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QQuickWindow::setDefaultAlphaBuffer(true);
}

struct TlsChoice {
    QStringList backends;
    bool forced = false;
    bool openSslSelected = false;
};

TlsChoice chooseTlsBackend()
{
    TlsChoice choice;
    choice.backends = QSslSocket::availableBackends();
    choice.forced = SettingsHelper::instance()->getForceOpenSsl() == 1;
    if (wantsOpenSsl(choice.forced, choice.backends))
        choice.openSslSelected = QSslSocket::setActiveBackend(QStringLiteral("openssl"));
    return choice;
}

void logStartFacts(const TlsChoice& tls)
{
    qInfo() << "TLS backends:" << tls.backends;
    qInfo() << "Force OpenSSL:" << tls.forced;
    qInfo() << "OpenSSL selected:" << tls.openSslSelected;
    qInfo() << "TLS active backend:" << QSslSocket::activeBackend();
    qInfo() << "TLS runtime version:" << QSslSocket::sslLibraryVersionString();
    qInfo() << "TLS build version:" << QSslSocket::sslLibraryBuildVersionString();
    qInfo() << "[ImageIO] HEIC/HEIF support:" << heicSupported(QImageReader::supportedImageFormats());
}

// False when another start holds the guard: its arguments are then handed to
// the running program, and this start ends.
bool takeGuard(SingleInstanceGuard& guard)
{
    if (guard.acquire() != SingleInstanceGuard::Result::AnotherInstance)
        return true;
    qInfo() << "[main] another instance is already running, exit current process";
    SettingsHelper::instance()->saveApplicationData();
    Log::shutdown();
    return false;
}

void loadLauncher(QQmlApplicationEngine& engine, const QUrl& url)
{
    watchLauncherRoot(engine, url);
    engine.load(url);
}

int runCrashPromptMode()
{
    QQmlApplicationEngine engine;
    SingleInstanceGuard guard;
    if (!takeGuard(guard))
        return 0;
    setupQmlEngine(engine, StartMode::CrashPrompt);
    loadLauncher(engine, launcherUrl(StartMode::CrashPrompt));
    return QCoreApplication::exec();
}

bool startWebView(QLibrary& library)
{
    QString error;
    if (loadWebViewPlugin(library, webViewLibraryPath(QCoreApplication::applicationDirPath()), &error)) {
        qInfo() << "Web module: OrvWebView";
        return true;
    }
    qCritical().noquote() << "OrvWebView initialization failed:" << error;
    QMessageBox::critical(nullptr, QCoreApplication::translate("main", "Startup failed"),
                          QCoreApplication::translate("main", "Cannot initialize orvwebview.dll: %1").arg(error),
                          QMessageBox::Ok);
    return false;
}

void installTranslation(QTranslator& translator)
{
    const QString folder = translationFolder(QCoreApplication::applicationDirPath());
    bool screensOwn = false;
    if (loadTranslation(translator, QLocale::system().uiLanguages(), folder, &screensOwn).isEmpty())
        return;
    QCoreApplication::installTranslator(&translator);
    // Dates and numbers read as the language the screens are shown in, also
    // where the system's formats are another's (LANGUAGE=zh_CN with LANG=C);
    // a system whose languages have no file of their own keeps its formats.
    if (!screensOwn)
        QLocale::setDefault(QLocale(translator.language()));
}

int runBenchmark(QQmlApplicationEngine& engine, const StartupSeams& s)
{
    if (!s.benchmarkBrushSettings) {
        qCritical() << "[main] the brush-settings benchmark is not part of this build";
        return 1;
    }
    return s.benchmarkBrushSettings(engine);
}

void stopAfterLoop(const StartupSeams& s)
{
    if (s.setHangDumpEnabled)
        s.setHangDumpEnabled(false);
    if (s.setCrashDumpsEnabled)
        s.setCrashDumpsEnabled(false);
    OrvEngine::exitEngine();
    // A new start may copy data back into a folder this one is still
    // removing; what is left is removed at a later start.
    stopLeftOverRemoval();
    qDebug() << "【Application】程序结束！";
    Log::shutdown();
}

int runNormalMode(QLibrary& webView, QTranslator& translator)
{
    const StartupSeams s = seams();
    if (s.installCrashHandlers)
        s.installCrashHandlers();
    // Every way out of normal mode stops the watchdog while the application
    // still exists; a watchdog thread left running crashed the exit.
    struct WatchdogStop {
        const StartupSeams& s;
        ~WatchdogStop()
        {
            if (s.stopHangWatchdog)
                s.stopHangWatchdog();
        }
    } watchdogStop{s};
    if (s.initializeTabletInput)
        s.initializeTabletInput();
    if (!startWebView(webView)) {
        Log::shutdown();
        return 1;
    }
    registerQmlTypes();
    installTranslation(translator);

    // Made before the engine so that it outlives every screen, whose
    // drawing window lets it go when it is destroyed with the engine.
    GlobalKeyListener keyListener;
    QQmlApplicationEngine engine;
    setupQmlEngine(engine, StartMode::Normal, &keyListener);

    switch (chooseStartTool(QCoreApplication::arguments())) {
    case StartTool::BrushSettingsBenchmark: {
        const int result = runBenchmark(engine, s);
        Log::shutdown();
        return result;
    }
    case StartTool::QmlLoadSelfTest: {
        const int result = runQmlLoadSelfTest(engine);
        Log::shutdown();
        return result;
    }
    case StartTool::Launcher:
        break;
    }

    // Declared after the engine: released before the engine goes away.
    SingleInstanceGuard guard;
    if (!takeGuard(guard))
        return 0;
    // The canvas refuses to start until the brush library is loaded. A start
    // that copies the data folder leaves the library's database alone.
    installCloudFolderMaker();
    const bool cloudDraftsRun = !startMovesData(QCoreApplication::arguments());
    if (cloudDraftsRun) {
        BrushManager::instance()->initBrushDataAsync();
        // Its first use creates the cloud draft database and runs init, on
        // this thread.
        CloudDraftImplManager::instance()->followSession(UserHelper::instance());
    }
    loadLauncher(engine, launcherUrl(StartMode::Normal));
    // Only a report the user agreed to in the crash prompt is sent.
    CrashController::sendAgreedCrashReport(QCoreApplication::instance());
    const int exitCode = QCoreApplication::exec();
    // The main window is gone: no new upload or queued edit starts, and the
    // sync workers end before the engine and the database go.
    if (cloudDraftsRun && !CloudDraftImplManager::instance()->stop())
        qWarning() << "[main] sync work still running at exit";

    stopAfterLoop(s);
    restartForExitCode(exitCode, AppInfo::instance()->newFolder(), guard, QCoreApplication::applicationFilePath());
    guard.release();
    return exitCode;
}

} // namespace

void watchLauncherRoot(QQmlApplicationEngine& engine, const QUrl& url, std::function<void(int)> exitLoop)
{
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreated, QCoreApplication::instance(),
        [url, exitLoop = std::move(exitLoop)](QObject* object, const QUrl& created) {
            if (!object && created == url)
                exitLoop(-1);
        },
        Qt::QueuedConnection);
}

bool ContextMenuEventFilter::eventFilter(QObject*, QEvent* event)
{
    return event->type() == QEvent::ContextMenu;
}

void setStartupSeams(StartupSeams s)
{
    QMutexLocker lock(&g_seamsMutex);
    g_seams = std::move(s);
}

bool startDetachedProcess(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments, QString());
}

bool restartForExitCode(int exitCode, const QUrl& newFolder, SingleInstanceGuard& guard, const QString& program,
                        const ProcessStarter& start)
{
    const std::optional<QStringList> arguments = restartArguments(exitCode, newFolder);
    if (!arguments)
        return false;
    guard.release();
    return start(program, *arguments);
}

int runProgram(int argc, char* argv[])
{
    applyEnvironment(earlyEnvironment());
#ifndef Q_OS_WIN
    // The screens' media (a course's video, a video's thumbnail) play
    // through Qt's FFmpeg back end: the GStreamer one fails to make a player
    // where its own plug-ins are missing, and takes the process with it.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
#endif
    setProcessIdentity();
    restrictNewFilesToOwner();

    SettingsHelper::instance()->init(argc, argv);
    applyEnvironment(displayEnvironment(SettingsHelper::instance()->getFontDPI()));

    QApplication app(argc, argv);
    // Every pointer move is a point of a stroke: merged while the window is
    // busy, a drag's path would lose its corners or shrink to a few points,
    // and a drag that arrives in one burst to its press and release. Only
    // now: making the application turns merging on again.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    QApplication::setQuitOnLastWindowClosed(false);
    const TlsChoice tls = chooseTlsBackend();

    ContextMenuEventFilter contextMenuFilter;
    app.installEventFilter(&contextMenuFilter);
    QPalette palette = QApplication::palette();
    const QBrush linkBrush{QColor(QStringLiteral("#00A2FF"))};
    palette.setBrush(QPalette::Link, linkBrush);
    palette.setBrush(QPalette::LinkVisited, linkBrush);
    QApplication::setPalette(palette);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/logo.ico")));

    Log::setup(argc, argv, QLatin1String(kLogName), kLogLevel);
    logStartFacts(tls);

    if (!OrvEngine::checkOpenGLSupport()) {
        QMessageBox::critical(nullptr, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "启动失败")),
                              QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "检测到显卡驱动异常或OpenGL组件缺失。\n\n请尝试更新显卡驱动后重新启动")),
                              QMessageBox::Ok);
        Log::shutdown();
        return 0;
    }

    if (chooseStartMode(QCoreApplication::arguments()) == StartMode::CrashPrompt)
        return runCrashPromptMode();

    QLibrary webView;
    QTranslator translator;
    return runNormalMode(webView, translator);
}

} // namespace orv::app

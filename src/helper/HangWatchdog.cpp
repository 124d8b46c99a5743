#include "helper/HangWatchdog.h"

#include "helper/AppInfo.h"
#include "helper/HangWatchdogStack.h"
#include "log/Log.h"

#include "OrvEngine.h"
#include "OrvPaint.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

constexpr quintptr kPowerQuerySuspend = 0;
constexpr quintptr kPowerSuspend = 4;
constexpr quintptr kPowerResumeSuspend = 7;
constexpr quintptr kPowerResumeAutomatic = 18;
// A GUI thread that does not run the stack signal's handler in this time
// (signal blocked) leaves the report without its stack.
constexpr int kGuiStackTimeoutMs = 2000;

// Single words shared by the GUI thread and the watchdog thread.
std::atomic<qint64> s_last_heartbeat_ms{0};
std::atomic<bool> s_watchdog_armed{false};
std::atomic<bool> s_watchdog_running{false};
std::atomic<bool> s_hang_dump_enabled{false};
std::atomic<bool> s_debugger_attached{false};

// Set before start; read by both threads afterwards.
HangWatchdog::Config s_config;
HangWatchdog::ReportHooks s_hooks;

QThread* s_thread = nullptr;
QPointer<QTimer> s_feed_timer;
HangWatchdog::PowerEventFilter* s_filter = nullptr;

// Lets stop() cut the loop's pauses short.
QMutex s_pause_mutex;
QWaitCondition s_pause_cond;

qint64 monotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A tracer (debugger, strace) shows as a non-zero TracerPid.
bool tracerAttached()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return false;
    char line[256];
    bool attached = false;
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            attached = std::atoi(line + 10) != 0;
            break;
        }
    }
    std::fclose(f);
    return attached;
}

bool probeCurrentView(std::function<void()> ioTask, std::function<void()> glTask, QStringList* lines)
{
    OrvPaint* view = OrvPaint::create(nullptr, nullptr);
    if (!view)
        return false;
    *lines = view->testGLThread(std::move(ioTask), std::move(glTask));
    return true;
}

HangWatchdog::Config withDefaults(HangWatchdog::Config c)
{
    if (!c.clock)
        c.clock = monotonicMs;
    if (!c.debuggerAttached)
        c.debuggerAttached = tracerAttached;
    if (!c.probeEngine)
        c.probeEngine = probeCurrentView;
    if (!c.recordRenderTime)
        c.recordRenderTime = [](bool on) { OrvEngine::recordRenderTime(on); };
    if (!c.rawLine)
        c.rawLine = [](const QByteArray& line) { Log::writeRawLine(line); };
    if (!c.info)
        c.info = [](const QString& text) { qInfo().noquote() << text; };
    return c;
}

const HangWatchdog::Config& config()
{
    static const bool once = [] {
        s_config = withDefaults(std::move(s_config));
        return true;
    }();
    Q_UNUSED(once);
    return s_config;
}

void stamp(const HangWatchdog::Config& c) { s_last_heartbeat_ms.store(c.clock()); }

// Waits up to ms, or less when stop() asks the loop to end.
void pause(int ms)
{
    QMutexLocker lock(&s_pause_mutex);
    if (s_watchdog_running.load())
        s_pause_cond.wait(&s_pause_mutex, static_cast<unsigned long>(ms));
}

// Hands the two test callbacks to the engine's threads and logs the view's
// job lines. Skipped when the engine has no current view.
void probeEngine(const HangWatchdog::Config& c, bool hangStage)
{
    c.recordRenderTime(true);
    const QString tag = hangStage ? QStringLiteral("[HANG DETECTED]") : QStringLiteral("[HANG DETECTED 2000]");
    const auto info = c.info;
    auto ioTask = [info, tag] { info(tag + QStringLiteral(" engine io thread test ok")); };
    auto glTask = [info, tag] { info(tag + QStringLiteral(" engine GL thread test ok")); };
    QStringList lines;
    if (!c.probeEngine(std::move(ioTask), std::move(glTask), &lines))
        return;
    for (const QString& line : lines)
        c.info(hangStage ? line : tag + QLatin1Char(' ') + line);
    pause(c.probePauseMs);
}

// The notice is decided on the GUI thread, where AppInfo lives; it shows as
// soon as that thread runs again.
void raiseDrawTips(AppInfo* configured)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QPointer<AppInfo> target(configured);
    const bool useInstance = configured == nullptr;
    QMetaObject::invokeMethod(
        app,
        [target, useInstance] {
            AppInfo* info = useInstance ? AppInfo::instance() : target.data();
            if (info && !info->drawTipsBlocked())
                info->setShowDrawTips(true);
        },
        Qt::QueuedConnection);
}

// Stand-in for the whole-process dump: the frozen GUI thread's stack as text.
bool writeDumpFile(const HangWatchdog::Config& c, const QString& path, const QString& guiStack)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        c.rawLine(QByteArray("[ERROR] Hang dump file could not be created: ") + file.errorString().toUtf8());
        return false;
    }
    QByteArray text("=== Main thread stack at hang ===\n");
    text += guiStack.isEmpty() ? QByteArray("(the main thread's stack could not be captured)\n") : guiStack.toUtf8();
    const bool ok = file.write(text) == text.size() && file.flush();
    const qint64 size = file.size();
    file.close();
    if (!ok || size <= 0) {
        QFile::remove(path);
        c.rawLine(QByteArray("[ERROR] Hang dump failed: size=") + QByteArray::number(size));
        return false;
    }
    c.rawLine(QByteArray("[CrashMgr] Dump generated: size=") + QByteArray::number(size));
    return true;
}

} // namespace

void HangWatchdog::setConfig(Config c)
{
    Q_ASSERT(!s_thread);
    config();
    s_config = withDefaults(std::move(c));
}

void HangWatchdog::setReportHooks(ReportHooks hooks)
{
    Q_ASSERT(!s_thread);
    s_hooks = std::move(hooks);
}

void HangWatchdog::start()
{
    if (s_thread)
        return;
    const Config& c = config();
    QCoreApplication* app = QCoreApplication::instance();
    if (app && !s_filter) {
        s_filter = new PowerEventFilter;
        app->installNativeEventFilter(s_filter);
    }
    orv::app::prepareGuiStackCapture();

    stamp(c);
    s_watchdog_armed.store(false);

    s_watchdog_running.store(true);
    s_thread = new QThread;
    s_thread->setObjectName(QStringLiteral("HangWatchdog"));
    QObject::connect(s_thread, &QThread::started, s_thread, &HangWatchdog::watchdogLoop, Qt::DirectConnection);
    s_thread->start(QThread::InheritPriority);

    if (app) {
        auto* timer = new QTimer(app);
        timer->setObjectName(QStringLiteral("WatchdogFeedTimer"));
        timer->setSingleShot(false);
        QObject::connect(timer, &QTimer::timeout, timer, [] {
            if (s_watchdog_armed.load() && !s_debugger_attached.load())
                stamp(config());
        });
        timer->start(c.feedIntervalMs);
        s_feed_timer = timer;
        // The loop must not outlive the event loop's end.
        static QPointer<QCoreApplication> s_quit_hooked;
        if (s_quit_hooked != app) {
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { HangWatchdog::stop(); });
            s_quit_hooked = app;
        }
    }
}

void HangWatchdog::stop()
{
    if (!s_thread)
        return;
    {
        QMutexLocker lock(&s_pause_mutex);
        s_watchdog_running.store(false);
        s_pause_cond.wakeAll();
    }
    s_thread->quit();
    s_thread->wait();
    delete s_thread;
    s_thread = nullptr;

    delete s_feed_timer.data();
    s_feed_timer = nullptr;
    if (s_filter) {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeNativeEventFilter(s_filter);
        delete s_filter;
        s_filter = nullptr;
    }
    s_watchdog_armed.store(false);
    s_debugger_attached.store(false);
}

bool HangWatchdog::isRunning() { return s_thread != nullptr && s_thread->isRunning(); }

void HangWatchdog::heartbeat()
{
    if (s_debugger_attached.load())
        return;
    stamp(config());
}

void HangWatchdog::openWatchdog()
{
    stamp(config());
    s_watchdog_armed.store(true);
}

bool HangWatchdog::isArmed() { return s_watchdog_armed.load(); }

void HangWatchdog::setHangDumpEnabled(bool enabled)
{
    if (enabled)
        stamp(config());
    s_hang_dump_enabled.store(enabled);
}

bool HangWatchdog::hangDumpEnabled() { return s_hang_dump_enabled.load(); }

void HangWatchdog::watchdogLoop()
{
    const Config& c = config();
    for (;;) {
        if (!s_watchdog_running.load())
            return;
        pause(c.cycleMs);
        if (!s_watchdog_running.load())
            return;

        s_debugger_attached.store(c.debuggerAttached());
        if (s_debugger_attached.load()) {
            pause(c.debuggerPauseMs);
            continue;
        }
        if (!s_watchdog_armed.load())
            continue;

        const qint64 now = c.clock();
        const qint64 beat = s_last_heartbeat_ms.load();
        if (beat == 0)
            continue;
        const qint64 age = now - beat;
        if (age > c.jumpAgeMs) {
            c.rawLine(QByteArray("[Watchdog] Time jump ") + QByteArray::number(age)
                      + QByteArray("ms, likely sleep/resume/debug, resetting..."));
            s_last_heartbeat_ms.store(now);
            continue;
        }
        if (age > c.probeAgeMs)
            probeEngine(c, false);
        if (age <= c.hangAgeMs)
            continue;

        c.info(QStringLiteral("[Watchdog] showing draw tips, elapsed:%1ms").arg(age));
        if (c.clock() - s_last_heartbeat_ms.load() < c.hangAgeMs)
            continue; // the GUI thread came back
        if (!s_watchdog_running.load())
            return;
        probeEngine(c, true);
        c.recordRenderTime(false);
        c.rawLine(QByteArray("[HANG DETECTED] Main thread frozen for ") + QByteArray::number(age) + QByteArray("ms"));
        writeHangDump();
        raiseDrawTips(c.appInfo);
        // One hang per process; the thread idles in its event loop until the end.
        return;
    }
}

bool HangWatchdog::writeHangDump()
{
    const Config& c = config();
    const ReportHooks& h = s_hooks;
    if (!s_hang_dump_enabled.load() || !h.crashDumpsEnabled || !h.crashDumpsEnabled() || !h.claimDump
        || !h.makeDumpPath)
        return false;
    if (!h.claimDump())
        return false;

    const QString dumpPath = h.makeDumpPath(QStringLiteral("_hang.dmp"));
    if (dumpPath.isEmpty())
        return false;

    QFile stackFile(dumpPath + QStringLiteral(".stack.txt"));
    if (stackFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const QByteArray first("=== [HANG DETECTED] Main thread frozen ===");
        const QByteArray second = QByteArray("Hang detected at: ")
                                  + Log::currentTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
        stackFile.write(first + '\n' + second + '\n');
        stackFile.flush();
        stackFile.close();
        c.rawLine(first);
        c.rawLine(second);
    }

    const QString guiStack = orv::app::captureGuiStack(kGuiStackTimeoutMs);
    if (!writeDumpFile(c, dumpPath, guiStack))
        return false;

    if (h.writeCrashInfo)
        h.writeCrashInfo(dumpPath + QStringLiteral(".txt"));
    if (h.saveCrashFilePath)
        h.saveCrashFilePath(dumpPath);
    c.rawLine(QByteArray("[HANG DETECTED] Dump generated: ") + dumpPath.toUtf8());
    return true;
}

void HangWatchdog::onPowerBroadcast(quintptr param)
{
    const Config& c = config();
    switch (param) {
    case kPowerQuerySuspend:
    case kPowerSuspend:
        s_watchdog_armed.store(false);
        c.rawLine("[Watchdog] System suspending, resetting heartbeat");
        heartbeat();
        break;
    case kPowerResumeSuspend:
    case kPowerResumeAutomatic:
        heartbeat();
        s_watchdog_armed.store(true);
        c.rawLine("[Watchdog] System resumed, resetting heartbeat");
        break;
    default:
        break;
    }
}

bool HangWatchdog::PowerEventFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result)
{
    Q_UNUSED(eventType);
    Q_UNUSED(result);
#ifdef Q_OS_WIN
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg && msg->message == WM_POWERBROADCAST)
        HangWatchdog::onPowerBroadcast(static_cast<quintptr>(msg->wParam));
#else
    // The X11 and Wayland platforms deliver no power messages. A suspend
    // stops the monotonic clock, so it never shows as a hang; a longer gap
    // (debugger, a stopped process) falls under the time-jump rule.
    Q_UNUSED(message);
#endif
    return false;
}

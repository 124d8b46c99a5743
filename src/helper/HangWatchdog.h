#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

class AppInfo;

// Notices a GUI thread that stopped running its event loop: a heartbeat the
// GUI thread keeps fresh, a watchdog thread that compares it with the clock,
// probes of the engine's own threads, one hang report and the drawing
// screen's draw tips notice. Static members only; the crash manager starts it
// once at installation and forwards heartbeat, openWatchdog and
// setHangDumpEnabled to it.
class HangWatchdog {
public:
    HangWatchdog() = delete;

    // Timing, clock and the engine calls. Empty members take the program's
    // own: a monotonic clock, the tracer test of /proc/self/status, the
    // current canvas view's testGLThread, OrvEngine::recordRenderTime,
    // Log::writeRawLine and Qt info messages.
    struct Config {
        int cycleMs = 500;
        int debuggerPauseMs = 1000;
        int feedIntervalMs = 1000;
        int probePauseMs = 1000;
        qint64 probeAgeMs = 2000;
        qint64 hangAgeMs = 8000;
        qint64 jumpAgeMs = 30000;
        // Milliseconds of a clock that never goes back.
        std::function<qint64()> clock;
        std::function<bool()> debuggerAttached;
        // Hands the two callbacks to the engine's IO and render threads and
        // fills the view's job lines; false when there is no current view.
        std::function<bool(std::function<void()> ioTask, std::function<void()> glTask, QStringList* lines)>
            probeEngine;
        std::function<void(bool)> recordRenderTime;
        std::function<void(const QByteArray&)> rawLine;
        std::function<void(const QString&)> info;
        // The object that carries showDrawTips; AppInfo::instance when null.
        AppInfo* appInfo = nullptr;
    };

    // What the hang report needs of the crash manager. Without them no
    // report is written (the probes, lines and notice still happen).
    struct ReportHooks {
        // s_crash_dumps_enabled.
        std::function<bool()> crashDumpsEnabled;
        // Test-and-set of s_dump_written: true when this call took it.
        std::function<bool()> claimDump;
        // CrashMgr::makeDumpPath(suffix).
        std::function<QString(const QString& suffix)> makeDumpPath;
        // CrashMgr::writeCrashInfo(path).
        std::function<void(const QString& infoPath)> writeCrashInfo;
        // SettingsHelper::saveCrashFilePath.
        std::function<void(const QString& dumpPath)> saveCrashFilePath;
    };

    // Both before start; the production values stay as declared above.
    static void setConfig(Config config);
    static void setReportHooks(ReportHooks hooks);

    // GUI thread, application object present: the power event filter, the
    // heartbeat, the watchdog thread and its feed timer. Disarmed, hang
    // report disabled. A second call while running does nothing.
    static void start();
    // Ends the loop and joins the thread; removes the feed timer and the
    // filter. Also run when the application is about to quit.
    static void stop();
    static bool isRunning();

    // Stamps the heartbeat unless a debugger is attached. Any thread.
    static void heartbeat();
    // Stamps the heartbeat and arms the watchdog.
    static void openWatchdog();
    static bool isArmed();
    static void setHangDumpEnabled(bool enabled);
    static bool hangDumpEnabled();

    // The body of the watchdog thread.
    static void watchdogLoop();
    // Writes the hang's report files; true when the dump file was written.
    static bool writeHangDump();

    // A power broadcast's parameter: 0/4 suspend, 7/18 resume.
    static void onPowerBroadcast(quintptr param);

    class PowerEventFilter : public QAbstractNativeEventFilter {
    public:
        // Never consumes an event.
        bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    };
};

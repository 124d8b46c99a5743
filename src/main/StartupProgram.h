#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QEvent;
class QQmlApplicationEngine;

namespace orv::app {

class SingleInstanceGuard;

// Swallows every context-menu event of the program, whatever the target.
class ContextMenuEventFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Calls main makes into classes that later parts of the program bring: the
// crash manager and its hang watchdog, tablet input and the brush-settings
// benchmark. An empty member is a step that does nothing; an empty benchmark
// refuses to run.
struct StartupSeams {
    // CrashMgr::install.
    std::function<void()> installCrashHandlers;
    // CrashMgr::setHangDumpEnabled, CrashMgr::setCrashDumpsEnabled.
    std::function<void(bool)> setHangDumpEnabled;
    std::function<void(bool)> setCrashDumpsEnabled;
    // HangWatchdog::stop: its thread must end before the process does.
    std::function<void()> stopHangWatchdog;
    // TabletInputManager::instance()->initialize().
    std::function<void()> initializeTabletInput;
    // benchmarkBrushSettings(engine): the tool's exit code.
    std::function<int(QQmlApplicationEngine&)> benchmarkBrushSettings;
};
void setStartupSeams(StartupSeams seams);

// Starts a program without waiting for it.
using ProcessStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
bool startDetachedProcess(const QString& program, const QStringList& arguments);

// Starts program again when the exit code asks for it. The guard is given up
// first, so the new process is never turned away by the one that is ending.
// True when a new process was started.
bool restartForExitCode(int exitCode, const QUrl& newFolder, SingleInstanceGuard& guard, const QString& program,
                        const ProcessStarter& start = startDetachedProcess);

// Ends the event loop with -1 once it runs when the engine cannot create the
// root object of url: a launcher that shows nothing must not run on unseen.
void watchLauncherRoot(QQmlApplicationEngine& engine, const QUrl& url,
                       std::function<void(int)> exitLoop = &QCoreApplication::exit);

// The whole program: both start-up modes, the event loop and shut-down.
int runProgram(int argc, char* argv[]);

} // namespace orv::app

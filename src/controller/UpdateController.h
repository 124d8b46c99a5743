#pragma once

#include "controller/BaseController.h"

#include <QString>

#include <memory>

class NetworkCallable;

// The update check, the installer's download folder, and the hand-over of a
// downloaded installer to the update helper. The helper cannot run from the
// program's folder (the installer replaces it), so each hand-over copies it
// into a fresh session folder under the per-user data folder, starts it
// detached and waits until its status file says it is ready.
class UpdateController : public BaseController {
    Q_OBJECT

public:
    // The sessions' root inside the per-user application data folder.
    static constexpr char kSessionsFolder[] = "update-helper";
    static constexpr char kStatusFileName[] = "status.txt";
    static constexpr char kLogFileName[] = "helper.log";
    static constexpr int kStatusWaitMs = 10000;
    static constexpr int kStatusPollStepMs = 50;
    // Sessions older than this many whole days are removed.
    static constexpr int kSessionKeepDays = 30;

    // Removes session folders older than kSessionKeepDays.
    explicit UpdateController(QObject* parent = nullptr);
    ~UpdateController() override;

    Q_INVOKABLE void checkUpdate(NetworkCallable* callable);
    // "<data root>/download", created when missing; empty when it cannot be.
    Q_INVOKABLE QString getDownloadPath();
    // Queues the hand-over and returns at once; installerStartFinished
    // reports the outcome.
    Q_INVOKABLE void startInstaller(const QString& path);

    // The helper's file name on this platform.
    static QString helperFileName();
    // The helper beside the program, unless a test named another one.
    static QString helperSourcePath();

    // Tests only: the helper to copy (empty restores the one beside the
    // program) and the bound of the status wait (<= 0 restores it).
    static void setHelperSourceForTests(const QString& path);
    static void setStatusWaitMsForTests(int ms);

    struct Guard;

signals:
    void installerStartFinished(bool success, QString errorCode);

private:
    void pruneSessions();

    // Shared with the hand-over workers: they emit only while the controller
    // is alive, and the destructor waits for an emission in progress.
    std::shared_ptr<Guard> m_guard;
};

#pragma once

#include "component/Network.h"
#include "controller/BaseController.h"

#include <QFuture>
#include <QString>
#include <QVariantList>

namespace orv::app {
class DraftEngineManager;
}

// Sends crash reports, the program's logs and the update helper's logs to
// the maker's servers, and the plain log and message calls. The three upload
// flows run on the global thread pool; their server calls go out on the GUI
// thread.
class CrashController : public BaseController {
    Q_OBJECT

public:
    explicit CrashController(QObject* parent = nullptr);
    // Waits for the running jobs.
    ~CrashController() override;

    Q_INVOKABLE void uploadLog(const QString& dumpPath);
    // Each returns at once; a call while the same upload runs joins it (no
    // second start, the running one's end answers both).
    Q_INVOKABLE void uploadTextLog();
    Q_INVOKABLE void uploadUpgradeLog();

    Q_INVOKABLE void uploadCrashLog(const QString& content, const QString& ossUrl, NetworkCallable* callable = nullptr);
    Q_INVOKABLE void uploadBusinessLog(const QString& extData, NetworkCallable* callable = nullptr);
    Q_INVOKABLE void uploadBusinessLogs(const QVariantList& logs, NetworkCallable* callable = nullptr);
    Q_INVOKABLE void uploadLogCollect(const QString& ossUrl, NetworkCallable* callable = nullptr);
    Q_INVOKABLE void getNewMsgCount(NetworkCallable* callable = nullptr);

    // The stack text enciphered with the crash-content key, in Base64 and
    // then percent-encoded (everything but letters, digits and "-._~").
    static QString encipherContent(const QString& plain);
    // The "content" field of the crash report: compact JSON of the version
    // and the enciphered text.
    static QString crashContentJson(const QString& plain);

    // The key as given, or, when this process has handed it out already
    // (the keys name the second only, and two archives of one second would
    // replace each other in the store), the same key a second later.
    static QString uniqueArchiveKey(const QString& key);

    // The crash zip: the dump, its ".txt" companion and the day's log.
    bool zipLog(const QString& dumpPath);

    QString sharedLogZip() const { return sharedLogZipPath; }
    QString textLogZip() const { return textLogZipPath; }
    QString upgradeLogZip() const { return upgradeLogZipPath; }
    // The update helper's sessions, one sub-folder each.
    static QString upgradeSessionsDir();

    // Start-up: sends the crash report the user agreed to in the crash
    // prompt (the stored crash file path, when the prompt recorded consent
    // for that same path) and clears both once it is sent. Null when
    // nothing was agreed.
    static CrashController* sendAgreedCrashReport(QObject* parent);
    // Whether the stored crash report waits for the user's answer: the
    // crash handler stored it and no prompt has answered for it yet.
    static bool crashReportAwaitsAnswer();

signals:
    void startUploadLog();
    void successUploadLog();
    void errorUploadLog(QString message);
    void startUploadTextLog();
    void successUploadTextLog();
    void errorUploadTextLog(QString message);
    void startUploadUpgradeLog();
    void successUploadUpgradeLog();
    void errorUploadUpgradeLog(QString message);

private:
    QString stackText(const QString& dumpPath) const;
    // Zip → object store; the key, or empty after the error was emitted.
    QString storeZip(const QString& zipPath, void (CrashController::*error)(QString));

    NetworkCallable logCallable;
    NetworkCallable textLogCallable;
    NetworkCallable upgradeLogCallable;
    QFuture<void> logFuture;
    QFuture<void> textLogFuture;
    QFuture<void> upgradeLogFuture;
    // From a flow's start to its answer (GUI thread only).
    bool m_textLogRunning = false;
    bool m_upgradeLogRunning = false;
    QString sharedLogZipPath;
    QString textLogZipPath;
    QString upgradeLogZipPath;
    QString m_logDir;
    orv::app::DraftEngineManager* m_zipper = nullptr;
};

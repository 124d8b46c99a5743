#include "controller/UpdateController.h"

#include "component/Network.h"
#include "helper/SettingsHelper.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QThread>
#include <QThreadPool>
#include <QUuid>

#include <atomic>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/types.h>
#endif

struct UpdateController::Guard {
    QMutex mutex;
    UpdateController* controller = nullptr;
};

namespace {

constexpr qint64 kMsPerDay = 24LL * 60 * 60 * 1000;

QMutex g_testMutex;
QString g_helperSourceForTests;
std::atomic<int> g_statusWaitMsForTests{0};

// One "[UpgradeDownload]" message: marker, label, then label-value items,
// all separated by single blanks and written without quotes.
void logUpgrade(QtMsgType type, const char* label, const QList<QPair<const char*, QString>>& items)
{
    QString text = QStringLiteral("[UpgradeDownload] ") + QLatin1String(label);
    for (const auto& [name, value] : items)
        text += QLatin1Char(' ') + QLatin1String(name) + QLatin1Char(' ') + value;
    if (type == QtWarningMsg)
        qWarning().noquote() << text;
    else
        qInfo().noquote() << text;
}

QString flag(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }
QString number(qint64 value) { return QString::number(value); }
QString threadText() { return QString::number(quintptr(QThread::currentThreadId())); }

QString appDataFolder() { return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation); }

int statusWaitMs()
{
    const int forTests = g_statusWaitMsForTests.load();
    return forTests > 0 ? forTests : UpdateController::kStatusWaitMs;
}

struct HandOver {
    std::weak_ptr<UpdateController::Guard> guard;
    QString installerPath;
    QString sessionId;
    QString appDataDir;
    QString sessionDir;
    QString helperSource;
    QString helperPath;
    QString statusPath;
    QString logPath;
    QString applicationPath;
    qint64 processId = 0;
    QElapsedTimer queued;
};

struct Outcome {
    bool success = false;
    QString errorCode;
    QString errorDetail;
    qint64 helperPid = 0;
};

bool createSessionFolder(const HandOver& h, Outcome& out)
{
    if (QDir().mkpath(h.sessionDir))
        return true;
    const QFileInfo data(h.appDataDir);
    const QStorageInfo storage(data.exists() ? h.appDataDir : QDir::rootPath());
    out.errorCode = QStringLiteral("session_dir_create_failed");
    out.errorDetail = QStringLiteral("appLocalDataExists=%1 appLocalDataWritable=%2 storageReady=%3 bytesAvailable=%4")
                          .arg(flag(data.exists()), flag(data.isWritable()), flag(storage.isReady()),
                               number(storage.bytesAvailable()));
    return false;
}

bool copyHelper(const HandOver& h, Outcome& out)
{
    const QFileInfo source(h.helperSource);
    if (!source.exists() || !source.isFile()) {
        out.errorCode = QStringLiteral("helper_missing");
        out.errorDetail = QStringLiteral("sourceExists=%1 sourceIsFile=%2 sourceReadable=%3")
                              .arg(flag(source.exists()), flag(source.isFile()), flag(source.isReadable()));
        return false;
    }
    QFile file(h.helperSource);
    if (file.copy(h.helperPath))
        return true;
    const QFileInfo folder(h.sessionDir);
    const QStorageInfo storage(h.sessionDir);
    out.errorCode = QStringLiteral("helper_copy_failed");
    out.errorDetail = QStringLiteral("qtFileError=%1 message=%2 sourceReadable=%3 sourceSize=%4 "
                                     "destinationDirectoryWritable=%5 bytesAvailable=%6")
                          .arg(number(file.error()), file.errorString(), flag(source.isReadable()),
                               number(source.size()), flag(folder.isWritable()), number(storage.bytesAvailable()));
    return false;
}

// The installer is downloaded as plain data; the helper runs it only as
// the file itself may run, so its owner may run it from here on. Where that
// cannot be set the helper says why it could not start the installer.
void makeInstallerRunnable(const HandOver& h)
{
#ifdef Q_OS_UNIX
    QFile installer(h.installerPath);
    if (!installer.exists())
        return;
    const QFileDevice::Permissions permissions = installer.permissions();
    if (permissions.testFlag(QFileDevice::ExeOwner))
        return;
    if (!installer.setPermissions(permissions | QFileDevice::ExeOwner))
        logUpgrade(QtWarningMsg, "installer_not_runnable",
                   {{"path=", h.installerPath}, {"message=", installer.errorString()}});
#else
    Q_UNUSED(h);
#endif
}

bool startHelper(const HandOver& h, Outcome& out)
{
    QProcess process;
    process.setProgram(h.helperPath);
    process.setWorkingDirectory(h.sessionDir);
    process.setArguments({QStringLiteral("--session-id"), h.sessionId, QStringLiteral("--parent-pid"),
                          number(h.processId), QStringLiteral("--installer"),
                          QDir::toNativeSeparators(h.installerPath), QStringLiteral("--application"),
                          QDir::toNativeSeparators(h.applicationPath), QStringLiteral("--status-file"),
                          QDir::toNativeSeparators(h.statusPath), QStringLiteral("--log-file"),
                          QDir::toNativeSeparators(h.logPath)});
    qint64 pid = 0;
    if (process.startDetached(&pid)) {
        out.helperPid = pid;
        return true;
    }
    out.errorCode = QStringLiteral("helper_start_failed");
    out.errorDetail = QStringLiteral("qtProcessError=%1 message=%2").arg(number(process.error()), process.errorString());
    return false;
}

void waitForStatus(const HandOver& h, Outcome& out)
{
    QElapsedTimer clock;
    clock.start();
    const int bound = statusWaitMs();
    QFile::FileError lastError = QFile::NoError;
    QString lastMessage;
    bool opened = false;
    while (clock.elapsed() < bound) {
        QFile status(h.statusPath);
        if (status.open(QIODevice::ReadOnly | QIODevice::Text)) {
            const QString line = QString::fromUtf8(status.readLine()).trimmed();
            opened = true;
            if (line == QLatin1String("READY")) {
                out.success = true;
            } else {
                out.errorCode = line.isEmpty() ? QStringLiteral("helper_status_empty") : line;
                out.errorDetail = QStringLiteral("status=%1").arg(line);
            }
            break;
        }
        lastError = status.error();
        lastMessage = status.errorString();
        QThread::msleep(UpdateController::kStatusPollStepMs);
    }
    if (!opened) {
        out.errorCode = QStringLiteral("helper_ready_timeout");
        out.errorDetail = QStringLiteral("qtFileError=%1 message=%2 statusExists=%3")
                              .arg(number(lastError), lastMessage, flag(QFileInfo::exists(h.statusPath)));
    }
    logUpgrade(QtInfoMsg, "helper_ready_result",
               {{"helperPid=", number(out.helperPid)},
                {"success=", flag(out.success)},
                {"errorCode=", out.errorCode},
                {"elapsedMs=", number(clock.elapsed())}});
}

#ifdef Q_OS_LINUX
// True when the process still runs our helper of this session: a reused
// process id must never be signalled.
bool isSessionHelper(qint64 pid, const QString& sessionId)
{
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!cmdline.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> args = cmdline.readAll().split('\0');
    for (qsizetype i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--session-id" && args[i + 1] == sessionId.toUtf8())
            return true;
    }
    return false;
}
#endif

// A helper that was started but not found ready must not go on: it would
// wait for the program to exit and then run the installer, at a time the
// user no longer expects.
void stopHelper(const HandOver& h, const Outcome& out)
{
    if (out.helperPid <= 0)
        return;
#ifdef Q_OS_LINUX
    if (!isSessionHelper(out.helperPid, h.sessionId))
        return;
    const bool stopped = ::kill(pid_t(out.helperPid), SIGKILL) == 0;
    logUpgrade(stopped ? QtInfoMsg : QtWarningMsg, stopped ? "helper_stopped" : "helper_stop_failed",
               {{"helperPid=", number(out.helperPid)}, {"errorCode=", out.errorCode}});
#else
    Q_UNUSED(h);
#endif
}

void runHandOver(HandOver h)
{
    logUpgrade(QtInfoMsg, "helper_worker_start",
               {{"path=", h.installerPath},
                {"queueDelayMs=", number(h.queued.elapsed())},
                {"workerThread=", threadText()}});

    Outcome out;
    makeInstallerRunnable(h);
    if (createSessionFolder(h, out) && copyHelper(h, out) && startHelper(h, out)) {
        waitForStatus(h, out);
        if (!out.success)
            stopHelper(h, out);
    }

    if (!out.success) {
        logUpgrade(QtWarningMsg, "helper_prepare_failed",
                   {{"errorCode=", out.errorCode},
                    {"errorDetail=", out.errorDetail},
                    {"helperPid=", number(out.helperPid)},
                    {"helperSource=", h.helperSource},
                    {"helperPath=", h.helperPath},
                    {"statusPath=", h.statusPath},
                    {"logPath=", h.logPath},
                    {"sessionDir=", h.sessionDir}});
    }

    bool emitted = false;
    QElapsedTimer emission;
    if (const auto guard = h.guard.lock()) {
        QMutexLocker lock(&guard->mutex);
        if (UpdateController* controller = guard->controller) {
            emission.start();
            // Sent from the controller's own thread, where QML takes it; the
            // queued call is dropped if the controller goes before it runs.
            QMetaObject::invokeMethod(
                controller,
                [controller, success = out.success, code = out.errorCode] {
                    emit controller->installerStartFinished(success, code);
                },
                Qt::QueuedConnection);
            emitted = true;
        }
    }
    if (emitted) {
        logUpgrade(QtInfoMsg, "installer_result_emit",
                   {{"success=", flag(out.success)}, {"elapsedMs=", number(emission.elapsed())}});
    } else {
        logUpgrade(QtWarningMsg, "installer_result_dropped",
                   {{"reason=", QStringLiteral("controller_destroyed")}, {"success=", flag(out.success)}});
    }
}

} // namespace

UpdateController::UpdateController(QObject* parent)
    : BaseController(parent)
    , m_guard(std::make_shared<Guard>())
{
    m_guard->controller = this;
    pruneSessions();
}

UpdateController::~UpdateController()
{
    QMutexLocker lock(&m_guard->mutex);
    m_guard->controller = nullptr;
}

void UpdateController::pruneSessions()
{
    const QDir root(appDataFolder() + QLatin1Char('/') + QLatin1String(kSessionsFolder));
    if (!root.exists())
        return;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Links are not followed: only our own session folders are removed.
    const QFileInfoList sessions = root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& session : sessions) {
        const qint64 days = session.lastModified().toUTC().msecsTo(now) / kMsPerDay;
        if (days <= kSessionKeepDays)
            continue;
        const QString path = session.absoluteFilePath();
        const bool removed = QDir(path).removeRecursively();
        logUpgrade(removed ? QtInfoMsg : QtWarningMsg,
                   removed ? "helper_session_cleanup" : "helper_session_cleanup_failed",
                   {{"path=", path}, {"days=", number(days)}});
    }
}

void UpdateController::checkUpdate(NetworkCallable* callable)
{
    NetworkParams* params = Network::instance()->get(apiUrl(QStringLiteral("/api/update/checkUpdate")));
    params->addQuery(QStringLiteral("isManual"), 1);
    commonParams(params);
    params->go(callable);
}

QString UpdateController::getDownloadPath()
{
    const QString path = SettingsHelper::instance()->rootDir() + QStringLiteral("/download");
    // A folder that does not exist is no place to download into.
    if (!QDir().mkpath(path)) {
        qWarning().noquote() << "UpdateController::getDownloadPath: cannot create" << path;
        return QString();
    }
    return path;
}

QString UpdateController::helperFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("orvina_upgrade_helper.exe");
#else
    return QStringLiteral("orvina_upgrade_helper");
#endif
}

QString UpdateController::helperSourcePath()
{
    {
        QMutexLocker lock(&g_testMutex);
        if (!g_helperSourceForTests.isEmpty())
            return g_helperSourceForTests;
    }
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + helperFileName();
}

void UpdateController::setHelperSourceForTests(const QString& path)
{
    QMutexLocker lock(&g_testMutex);
    g_helperSourceForTests = path;
}

void UpdateController::setStatusWaitMsForTests(int ms) { g_statusWaitMsForTests.store(ms > 0 ? ms : 0); }

void UpdateController::startInstaller(const QString& path)
{
    HandOver h;
    h.queued.start();
    h.guard = m_guard;
    h.installerPath = path;
    h.sessionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    h.appDataDir = appDataFolder();
    h.sessionDir = h.appDataDir + QLatin1Char('/') + QLatin1String(kSessionsFolder) + QLatin1Char('/') + h.sessionId;
    h.helperSource = helperSourcePath();
    h.helperPath = h.sessionDir + QLatin1Char('/') + helperFileName();
    h.statusPath = h.sessionDir + QLatin1Char('/') + QLatin1String(kStatusFileName);
    h.logPath = h.sessionDir + QLatin1Char('/') + QLatin1String(kLogFileName);
    h.applicationPath = QCoreApplication::applicationFilePath();
    h.processId = QCoreApplication::applicationPid();

    QThreadPool* pool = QThreadPool::globalInstance();
    logUpgrade(QtInfoMsg, "helper_queued",
               {{"path=", path},
                {"sessionId=", h.sessionId},
                {"guiThread=", threadText()},
                {"activeThreads=", number(pool->activeThreadCount())},
                {"maxThreads=", number(pool->maxThreadCount())}});
    pool->start([h = std::move(h)]() mutable { runHandOver(std::move(h)); });
}

#include "manager/PaintCommonManager.h"

#include "OrvEngine.h"
#include "component/Network.h"
#include "controller/CommonController.h"
#include "helper/MainThread.h"
#include "manager/OssManager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QThreadPool>
#include <QtDebug>

#include <algorithm>
#include <memory>

namespace orv::app {

namespace {

constexpr int kMaxCrashFiles = 6;
constexpr qint64 kMaxCrashBytes = 3 * 1024 * 1024;
// The storage credentials' scene, the object tag and the feedback bucket of
// crash archives.
constexpr int kCrashOssScene = 18;
constexpr int kCrashOssTagType = 22;
constexpr int kCrashOssBucket = 1;

// Guards the uploader, which the GUI thread sets while an upload may read
// it on a pool thread.
QMutex& crashSetupMutex()
{
    static QMutex mutex;
    return mutex;
}

// Tells the server where the archive went; done(true) only when it answered
// with status 1. GUI thread.
void reportCrashArchiveKey(const QString& key, const std::function<void(bool)>& done)
{
    auto* callable = new NetworkCallable();
    auto* controller = new CommonController(callable);
    auto answered = std::make_shared<bool>(false);
    QObject::connect(callable, &NetworkCallable::success, callable, [done, answered](const QString& result) {
        const QJsonObject reply = QJsonDocument::fromJson(result.toUtf8()).object();
        *answered = true;
        done(reply.value(QStringLiteral("status")).toInt(-1) == 1);
    });
    // Every request ends in finish, after its success or error: an answer
    // that never confirmed leaves the dumps where they are.
    QObject::connect(callable, &NetworkCallable::finish, callable, [done, answered, callable] {
        if (!*answered)
            done(false);
        callable->deleteLater();
    });
    controller->uploadCrashFile(key, callable);
}

} // namespace

PaintCommonManager::CrashUploader PaintCommonManager::ossCrashUploader()
{
    return [](const QString& archivePath, std::function<void(bool)> done) {
        // The storage transfer blocks its thread: not the GUI thread's.
        QThreadPool::globalInstance()->start([archivePath, done] {
            OssManager oss;
            if (!oss.initOss(false, kCrashOssScene)) {
                qWarning() << "PaintCommonManager: initOss failed, cannot upload crash log";
                MainThread::post([done] { done(false); });
                return;
            }
            const QString key = oss.getCrashDumpTargetPath();
            UploadProgressCallable progress;
            const bool stored = oss.uploadFile(archivePath, kCrashOssTagType, kCrashOssBucket, key, &progress);
            oss.releaseClient();
            MainThread::post([stored, key, done] {
                if (stored)
                    reportCrashArchiveKey(key, done);
                else
                    done(false);
            });
        });
    };
}

QString PaintCommonManager::crashDumpFolder() { return OrvEngine::getDmpFilesPath(); }

void PaintCommonManager::setCrashUploader(CrashUploader uploader)
{
    QMutexLocker lock(&crashSetupMutex());
    m_crashUploader = std::move(uploader);
}

PaintCommonManager::CrashSelection PaintCommonManager::selectCrashFiles(const QString& folder)
{
    QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    std::stable_sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.lastModified() > b.lastModified();
    });
    CrashSelection chosen;
    qint64 total = 0;
    for (const QFileInfo& file : files) {
        // The test comes first: the last file taken may carry the total past
        // the limit.
        if (chosen.paths.size() >= kMaxCrashFiles || total >= kMaxCrashBytes)
            break;
        chosen.paths << file.absoluteFilePath();
        chosen.names << file.fileName();
        chosen.sizes << file.size();
        chosen.mtimes << file.lastModified().toMSecsSinceEpoch();
        total += file.size();
    }
    return chosen;
}

void PaintCommonManager::removeUploadedCrashFiles(const QString& archivePath, const CrashSelection& selection)
{
    qDebug() << "上传成功,清空dmp目录和缓存的压缩包 ";
    QFile::remove(archivePath);
    // Only what went into the archive: dumps written since, or rewritten
    // since, were never sent.
    for (int i = 0; i < selection.paths.size(); ++i) {
        const QFileInfo info(selection.paths[i]);
        if (!info.exists() || info.size() != selection.sizes[i]
            || info.lastModified().toMSecsSinceEpoch() != selection.mtimes[i])
            continue;
        if (!QFile::remove(selection.paths[i]))
            qWarning() << "PaintCommonManager: cannot remove uploaded dump" << selection.paths[i];
    }
}

void PaintCommonManager::uploadCrashDmpFiles()
{
    // The archive and the upload can take long; the GUI thread must not
    // wait for them.
    QThreadPool::globalInstance()->start([this] { realUploadCrashDmpFiles(); });
}

void PaintCommonManager::realUploadCrashDmpFiles()
{
    CrashUploader uploader;
    {
        QMutexLocker lock(&crashSetupMutex());
        uploader = m_crashUploader;
    }
    if (!uploader) {
        qWarning() << "PaintCommonManager: no crash uploader, dumps stay on disk";
        return;
    }
    bool idle = false;
    if (!m_crashUploadRunning.compare_exchange_strong(idle, true)) {
        qDebug() << "PaintCommonManager: a crash upload is already running";
        return;
    }

    const CrashSelection selection = selectCrashFiles(crashDumpFolder());
    if (selection.paths.isEmpty()) {
        qDebug() << "没有崩溃文件 " << selection.paths.size();
        m_crashUploadRunning = false;
        return;
    }
    const QString tmpDir = OrvEngine::getTmpDirPath();
    QDir().mkpath(tmpDir);
    const QString archive =
        QStringLiteral("%1/%2.zip").arg(tmpDir, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")));
    if (!OrvEngine::zip(archive, selection.paths, selection.names, false)) {
        qWarning() << "PaintCommonManager: cannot write the crash archive" << archive;
        m_crashUploadRunning = false;
        return;
    }

    // The storage and server clients live on the GUI thread, whose event
    // loop carries their replies.
    MainThread::post([this, uploader, archive, selection] {
        auto finished = std::make_shared<std::atomic<bool>>(false);
        uploader(archive, [this, archive, selection, finished](bool ok) {
            if (finished->exchange(true))
                return;
            if (ok)
                removeUploadedCrashFiles(archive, selection);
            m_crashUploadRunning = false;
        });
    });
}

} // namespace orv::app

#include "manager/PaintCommonManager.h"

#include "OrvEngine.h"
#include "helper/MainThread.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QThreadPool>
#include <QtDebug>

#include <algorithm>
#include <memory>

namespace orv::app {

namespace {

constexpr int kMaxCrashFiles = 6;
constexpr qint64 kMaxCrashBytes = 3 * 1024 * 1024;

// Guards the uploader, which the GUI thread sets while an upload may read
// it on a pool thread.
QMutex& crashSetupMutex()
{
    static QMutex mutex;
    return mutex;
}

} // namespace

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

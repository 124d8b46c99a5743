// The settings store's data-root move and repair: checks on the GUI thread,
// the copy on a pool thread, the switch of the root back on the GUI thread.
#include "helper/DataFolder.h"
#include "helper/SettingsHelper.h"

#include "log/Log.h"

#include "OrvEngine.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QMetaObject>
#include <QPromise>
#include <QSettings>
#include <QStandardPaths>
#include <QThreadPool>

struct SettingsHelper::DataMove {
    enum Kind { Transfer, Repair };
    Kind kind = Transfer;
    QString oldRoot;
    QString newRoot;
    qint64 totalBytes = 0;
    // Written by the pool task before its future finishes.
    bool copied = false;
    QString error;
    // GUI thread only: the switch ran.
    bool finished = false;
    QFuture<void> future;
};

struct SettingsHelper::DataMoves {
    std::shared_ptr<DataMove> transfer;
    std::shared_ptr<DataMove> fix;

    ~DataMoves()
    {
        for (const auto& move : {transfer, fix}) {
            if (move)
                move->future.waitForFinished();
        }
    }
};

namespace {

QString defaultDataRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

QString dataRootIn(const QString& folder)
{
    return QDir::cleanPath(folder + QLatin1Char('/') + QLatin1String(orv::app::kDataFolderName));
}

} // namespace

SettingsHelper::DataMoves& SettingsHelper::dataMoves()
{
    if (!m_dataMoves)
        m_dataMoves = std::make_shared<DataMoves>();
    return *m_dataMoves;
}

bool SettingsHelper::isStoragePathInApplicationDir(const QString& path) const
{
    const QString programFolder = QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath();
    return orv::app::isPathInFolder(path, programFolder);
}

bool SettingsHelper::isDataInWrongLocation()
{
    const QString parent = orv::app::legacyParentOf(defaultDataRoot());
    return m_rootDir == parent && orv::app::holdsProgramData(parent);
}

// Waits for the previous task of a kind and lets it switch the root first,
// so a new request starts from the root that is really in use.
void SettingsHelper::settleDataMove(const std::shared_ptr<DataMove>& move)
{
    if (!move)
        return;
    move->future.waitForFinished();
    finishDataMove(move);
}

void SettingsHelper::transferFolder(const QString& newFolder)
{
    settleDataMove(dataMoves().transfer);
    const QString target = dataRootIn(newFolder);
    // "-newFolder=" may arrive empty or relative from the command line.
    if (newFolder.isEmpty() || QDir::isRelativePath(newFolder)) {
        emit transferError(orv::app::cannotCreateFolderMessage(target));
        return;
    }
    if (isStoragePathInApplicationDir(target)) {
        emit transferError(tr("草稿存储路径不能位于软件安装目录或其子目录中，请选择其他位置。"));
        return;
    }
    if (isDataInWrongLocation()) {
        emit transferError(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "请先完成数据修复后再迁移存储路径")));
        return;
    }
    m_transferFolderProgress = 0;
    emit transferFolderProgressChanged();

    const QString source = m_rootDir;
    // The root itself, a place inside it, or a place around it: the copy
    // would recurse or the removal would take the copy with it.
    if (orv::app::isSameOrInside(target, source) || orv::app::isSameOrInside(source, target)) {
        emit transferError(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "请选择当前目录之外的文件夹作为保存位置!")));
        return;
    }

    // The log folder is copied too; an open log would keep growing.
    Log::shutdown();

    DataMoves& moves = dataMoves();
    auto move = std::make_shared<DataMove>();
    move->kind = DataMove::Transfer;
    move->oldRoot = source;
    move->newRoot = target;
    move->totalBytes = orv::app::dataFoldersSize(source);
    moves.transfer = move;
    startDataMove(move);
}

void SettingsHelper::startFixDataLocation()
{
    settleDataMove(dataMoves().fix);
    const QString parent = orv::app::legacyParentOf(defaultDataRoot());
    const QString target = dataRootIn(parent);
    // Only data that sits in the wrong place is moved: anything else would
    // copy stale folders over the data root in use.
    if (!isDataInWrongLocation()) {
        emit transferError(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "未发现需要修复的草稿数据")));
        return;
    }
    DataMoves& moves = dataMoves();
    auto move = std::make_shared<DataMove>();
    move->kind = DataMove::Repair;
    move->oldRoot = parent;
    move->newRoot = target;
    move->totalBytes = orv::app::dataFoldersSize(parent);
    m_transferFolderProgress = 0;
    emit transferFolderProgressChanged();
    moves.fix = move;
    startDataMove(move);
}

// A plain pool task behind a promise: waiting on a QtConcurrent future could
// run a task that has not started yet on the waiting GUI thread.
void SettingsHelper::startDataMove(const std::shared_ptr<DataMove>& move)
{
    auto promise = std::make_shared<QPromise<void>>();
    move->future = promise->future();
    promise->start();
    qInfo() << "[DataFolder] copying" << move->oldRoot << "to" << move->newRoot << "bytes:" << move->totalBytes;
    QThreadPool::globalInstance()->start([this, move, promise] {
        // This start may still be removing what an earlier move left, and
        // the copy may be going back into that very folder.
        orv::app::waitForLeftOverRemoval();
        orv::app::DataFolderCopy copy([this, move](int percent) {
            // A step that arrives after its move ended must not show over
            // the next one.
            QMetaObject::invokeMethod(
                this,
                [this, move, percent] {
                    if (!move->finished)
                        setTransferFolderProgress(percent);
                },
                Qt::QueuedConnection);
        });
        copy.totalBytes = move->totalBytes;
        move->copied = copy.copyDataFolders(move->oldRoot, move->newRoot);
        move->error = copy.lastError;
        QMetaObject::invokeMethod(this, [this, move] { finishDataMove(move); }, Qt::QueuedConnection);
        promise->finish();
    });
}

void SettingsHelper::finishDataMove(const std::shared_ptr<DataMove>& move)
{
    if (move->finished)
        return;
    move->finished = true;
    if (!move->copied) {
        // The old root stays in use and nothing of it was touched.
        qWarning().noquote() << "[DataFolder] copy failed:" << move->error;
        emit transferError(move->error);
        return;
    }
    saveRootDir(move->newRoot);
    // Without the new root on record the next start would use the old one.
    if (!m_bootstrapSettings || m_bootstrapSettings->status() != QSettings::NoError) {
        qWarning() << "[DataFolder] the new root could not be stored:" << bootstrapFilePath();
        emit transferError(QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "无法保存新的存储路径，数据仍在原位置")));
        return;
    }
    if (move->kind == DataMove::Transfer) {
        OrvEngine::setWorkRootPath(move->newRoot);
        setRootDir(move->newRoot);
    } else {
        setRootDir(move->newRoot);
        OrvEngine::setWorkRootPath(move->newRoot);
    }
    if (move->kind == DataMove::Transfer
        && QFileInfo(move->oldRoot).fileName() == QLatin1String(orv::app::kDataFolderName)) {
        // This process still uses the old folders; the next start removes them.
        if (!orv::app::writeMovedFromRecord(move->newRoot, move->oldRoot))
            qWarning() << "[DataFolder] cannot record the old root, it stays:" << move->oldRoot;
    } else {
        // Folders of generic names in a folder other programs share are
        // never removed.
        qInfo() << "[DataFolder] old data left in place at" << move->oldRoot;
    }
    m_transferFolderProgress = 100;
    emit transferFolderProgressChanged();
    emit transferSuccess();
}

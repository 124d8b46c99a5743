#include "cloudDraft/manager/DraftDownloadSwap.h"

#include "cloudDraft/common/CommonParams.h"
#include "manager/DraftStoreManager.h"

#include <OrvEngine.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSaveFile>

namespace orv::app {

namespace {

const QString kSwapLogTag = QStringLiteral("DraftDownloadSwap");

QMutex& swapHookMutex()
{
    static QMutex mutex;
    return mutex;
}

DraftDownloadSwap::StepHook& swapHook()
{
    static DraftDownloadSwap::StepHook hook;
    return hook;
}

bool swapRemoveTree(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

bool swapExists(const QString& path) { return !path.isEmpty() && QFileInfo::exists(path); }

// Ids name folders: one that could leave the journal folder is refused.
bool swapSafeId(const QString& draftId)
{
    return !draftId.isEmpty() && !draftId.contains(QLatin1Char('/')) && !draftId.contains(QLatin1Char('\\'))
           && draftId != QStringLiteral(".") && draftId != QStringLiteral("..") && !draftId.contains(QChar(0));
}

// Lists the draft again from its restored folder: the import may have
// taken the new files' record into the store before the kill.
void swapRelist(const QString& target, const QString& parentFolderId)
{
    DraftManager* store = DraftManager::instance();
    DraftFolderModel* parent = parentFolderId.isEmpty() ? nullptr : store->getFolderById(parentFolderId);
    if (!parent)
        parent = store->getRootFolder();
    if (!store->createDraftFromLocal(target, parent))
        qWarning().noquote() << kSwapLogTag << "restored draft could not be listed again" << target;
}

} // namespace

QString DraftDownloadSwap::journalRoot()
{
    const QString workRoot = OrvEngine::getWorkRootPath();
    // Without a work root there is nowhere safe to keep a backup.
    if (workRoot.isEmpty())
        return {};
    return QDir::cleanPath(workRoot + QStringLiteral("/cloudDraftSwap"));
}

QString DraftDownloadSwap::backupPathOf(const QString& draftId)
{
    return journalRoot() + QLatin1Char('/') + draftId + QStringLiteral(".bak");
}

QString DraftDownloadSwap::markerPathOf(const QString& draftId)
{
    return journalRoot() + QLatin1Char('/') + draftId + QStringLiteral(".json");
}

DraftDownloadSwap::DraftDownloadSwap(const QString& draftId, const QString& target, const QString& staging,
                                     const QString& parentFolderId)
    : m_draftId(draftId), m_target(target), m_staging(staging), m_parentFolderId(parentFolderId)
{
}

void DraftDownloadSwap::setStepHook(StepHook hook)
{
    QMutexLocker lock(&swapHookMutex());
    swapHook() = std::move(hook);
}

bool DraftDownloadSwap::stepAllowed(Step step)
{
    StepHook hook;
    {
        QMutexLocker lock(&swapHookMutex());
        hook = swapHook();
    }
    if (hook && !hook(m_draftId, step))
        m_stopped = true;
    return !m_stopped;
}

bool DraftDownloadSwap::writeMarker(Step step)
{
    if (!QDir().mkpath(journalRoot()))
        return false;
    QJsonObject marker;
    marker.insert(QStringLiteral("draftId"), m_draftId);
    marker.insert(QStringLiteral("target"), m_target);
    marker.insert(QStringLiteral("staging"), m_staging);
    marker.insert(QStringLiteral("parentFolderId"), m_parentFolderId);
    marker.insert(QStringLiteral("oldExists"), m_oldExists);
    marker.insert(QStringLiteral("step"), int(step));
    QSaveFile file(markerPathOf(m_draftId));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = QJsonDocument(marker).toJson(QJsonDocument::Compact);
    return file.write(bytes) == bytes.size() && file.commit();
}

bool DraftDownloadSwap::place(QString* error)
{
    auto fail = [error](const QString& why) {
        qWarning().noquote() << kSwapLogTag << why;
        if (error)
            *error = why;
        return false;
    };
    if (!swapSafeId(m_draftId) || m_target.isEmpty() || m_staging.isEmpty() || journalRoot().isEmpty())
        return fail(QStringLiteral("bad swap arguments"));
    // A swap a kill left for this draft is settled before a new one starts.
    if (QFileInfo::exists(markerPathOf(m_draftId)) && !recoverOne(m_draftId))
        return fail(QStringLiteral("an earlier swap could not be settled"));
    const QString backup = backupPathOf(m_draftId);
    // A backup only ever lives next to its marker; one without is left over.
    if (!swapRemoveTree(backup))
        return fail(QStringLiteral("stale backup not removed: ") + backup);
    m_oldExists = QFileInfo::exists(m_target);
    if (!writeMarker(Step::Begun))
        return fail(QStringLiteral("marker not written"));
    if (!stepAllowed(Step::Begun))
        return false;
    if (m_oldExists && !QDir().rename(m_target, backup)) {
        QFile::remove(markerPathOf(m_draftId));
        return fail(QStringLiteral("draftDownloadStateChange 失败: 备份老文件夹 ") + m_target);
    }
    if (!writeMarker(Step::BackedUp) && m_oldExists) {
        // Without the marker a kill would leave the backup unfound: undo.
        QDir().rename(backup, m_target);
        QFile::remove(markerPathOf(m_draftId));
        return fail(QStringLiteral("marker not written"));
    }
    if (!stepAllowed(Step::BackedUp))
        return false;
    bool placed = false;
    if (swapRemoveTree(m_staging + QStringLiteral("/logs")))
        placed = QDir().rename(m_staging, m_target);
    if (!placed) {
        swapRemoveTree(m_target);
        placed = CommonParams::copyDirectory(m_staging, m_target, {QStringLiteral("logs")});
        if (!placed)
            qWarning().noquote() << kSwapLogTag << "draftDownloadStateChange 失败: move/copy directory" << m_staging
                                 << m_target << "target exists:" << QFileInfo::exists(m_target)
                                 << "staging exists:" << QFileInfo::exists(m_staging);
    }
    if (!placed || !writeMarker(Step::Placed)) {
        rollback();
        return fail(QStringLiteral("downloaded folder not put in place"));
    }
    return stepAllowed(Step::Placed);
}

bool DraftDownloadSwap::commit()
{
    if (m_stopped)
        return false;
    if (!writeMarker(Step::Committed))
        return false;
    if (!stepAllowed(Step::Committed))
        return false;
    if (!swapRemoveTree(backupPathOf(m_draftId)))
        qWarning().noquote() << kSwapLogTag << "backup not removed" << backupPathOf(m_draftId);
    return QFile::remove(markerPathOf(m_draftId)) || !QFileInfo::exists(markerPathOf(m_draftId));
}

void DraftDownloadSwap::rollback()
{
    if (m_stopped)
        return;
    const QString backup = backupPathOf(m_draftId);
    // The new files go back where they came from while the folder there is
    // gone; what cannot go back is a download, so it may be dropped.
    if (swapExists(m_target) && (!m_oldExists || swapExists(backup))) {
        if (swapExists(m_staging) || !QDir().rename(m_target, m_staging))
            swapRemoveTree(m_target);
    }
    if (m_oldExists && swapExists(backup) && !swapExists(m_target) && !QDir().rename(backup, m_target)) {
        // The marker stays: the next start puts the backup back.
        qWarning().noquote() << kSwapLogTag << "backup not put back, left for the next start" << backup;
        return;
    }
    QFile::remove(markerPathOf(m_draftId));
}

bool DraftDownloadSwap::recoverOne(const QString& draftId)
{
    const QString markerPath = markerPathOf(draftId);
    QFile file(markerPath);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject marker = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    const QString target = marker.value(QStringLiteral("target")).toString();
    const QString parentFolderId = marker.value(QStringLiteral("parentFolderId")).toString();
    const bool oldExists = marker.value(QStringLiteral("oldExists")).toBool();
    const int step = marker.value(QStringLiteral("step")).toInt();
    const QString backup = backupPathOf(draftId);
    if (marker.value(QStringLiteral("draftId")).toString() != draftId || target.isEmpty()
        || QFileInfo(target).fileName() != draftId) {
        // Not ours to act on; the backup, if any, stays where it is.
        qWarning().noquote() << kSwapLogTag << "marker does not describe the draft" << markerPath;
        return false;
    }
    if (step == int(Step::Committed)) {
        qInfo().noquote() << kSwapLogTag << "finishing committed swap" << draftId;
        if (!swapRemoveTree(backup))
            return false;
        return QFile::remove(markerPath);
    }
    qInfo().noquote() << kSwapLogTag << "rolling back interrupted swap" << draftId << "step" << step;
    if (oldExists) {
        if (swapExists(backup)) {
            if (!swapRemoveTree(target) || !QDir().rename(backup, target))
                return false;
        }
        // The import may have taken the new files' record; a draft whose
        // folder was away when the store listed its drafts is not listed.
        if (step >= int(Step::Placed) || !DraftManager::instance()->getDraftById(draftId))
            swapRelist(target, parentFolderId);
    } else if (step >= int(Step::BackedUp) && swapExists(target)) {
        // A download that never became the draft: nothing local is in it.
        DraftManager* store = DraftManager::instance();
        if (DraftModel* listed = store->getDraftById(draftId))
            store->deleteFromDisk({listed}, {});
        if (!swapRemoveTree(target))
            return false;
    }
    return QFile::remove(markerPath);
}

int DraftDownloadSwap::recoverAll()
{
    if (journalRoot().isEmpty())
        return 0;
    const QDir root(journalRoot());
    if (!root.exists())
        return 0;
    int handled = 0;
    const QStringList markers = root.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString& name : markers) {
        const QString draftId = name.chopped(5);
        if (!swapSafeId(draftId))
            continue;
        if (recoverOne(draftId))
            ++handled;
        else
            qWarning().noquote() << kSwapLogTag << "swap not recovered" << draftId;
    }
    return handled;
}

} // namespace orv::app

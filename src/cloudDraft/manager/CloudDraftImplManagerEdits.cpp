#include "cloudDraft/manager/CloudDraftImplManager.h"

#include "cloudDraft/dao/CloudDraftDao.h"
#include "cloudDraft/dao/CloudDraftDaoManager.h"
#include "cloudDraft/dao/CloudDraftFolderDao.h"
#include "cloudDraft/manager/DraftCloudFileTaskManager.h"
#include "cloudDraft/model/CloudDraft.h"
#include "cloudDraft/model/CloudDraftFolder.h"
#include "cloudDraft/model/Draft.h"
#include "cloudDraft/model/DraftFolder.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

#include <memory>
#include <vector>

namespace orv::app {

namespace {

const QString kCdimeDeleteNotStored = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "删除未能保存，请重试"));

} // namespace

void CloudDraftImplManager::renameCloudFolder(CloudDraftFolder* draftFolder, const QString& newName)
{
    if (!draftFolder)
        return;
    const QString oldName = draftFolder->getName();
    draftFolder->setName(newName);
    CloudDraftDaoManager::instance()->getCloudDraftFolderDao()->insertOrUpdateDraftFolders({draftFolder});
    // The old name goes with the edit: a refused rename puts it back.
    DraftAndFolderCloudServiceTaskManager::instance()->renameFolder(draftFolder, newName, oldName);
}

void CloudDraftImplManager::renameCloudDraft(CloudDraft* cloudDraft, DraftModel* localDraft, const QString& name)
{
    if (!cloudDraft || !localDraft)
        return;
    cloudDraft->setTitle(name);
    if (CloudDraft* cached = getCachedCloudDraft(cloudDraft->getDraftId(), false); cached && cached != cloudDraft) {
        cached->setTitle(name);
        cached->setLocalVersion(cached->getVersion());
    }
    saveCloudDraftsToLocal({cloudDraft});
    // The new title reaches the server with the next upload.
    saveLocalDraftToCloud(localDraft, nullptr);
}

void CloudDraftImplManager::deleteCloudDraft(const QList<Draft*>& draftModels)
{
    QList<CloudDraft*> serverList;
    QList<CloudDraft*> localList;
    std::vector<std::unique_ptr<CloudDraft>> stored;
    for (Draft* entry : draftModels) {
        CloudDraft* cloudDraft = entry ? entry->getCloudDraft() : nullptr;
        if (!cloudDraft)
            continue;
        // The record the lists hold can lag the database: the stored record
        // says whether the server has the draft, or its cloud copy would be
        // left behind unnoticed.
        if (cloudDraft->getRemoteDraftId() == 0) {
            std::unique_ptr<CloudDraft> record(getCachedCloudDraft(cloudDraft->getDraftId(), true));
            if (record && record->getRemoteDraftId() != 0) {
                cloudDraft->setIsDelete(true);
                cloudDraft = record.get();
                stored.push_back(std::move(record));
            }
        }
        if (cloudDraft->getRemoteDraftId() != 0) {
            cloudDraft->setIsDelete(true);
            cloudDraft->clearLocalVersions();
            serverList.append(cloudDraft);
        } else {
            localList.append(cloudDraft);
        }
    }
    if (!localList.isEmpty())
        deleteLocalCloudDrafts(localList);
    if (serverList.isEmpty())
        return;
    // Stored before it is queued: after a restart the draft stays hidden
    // until the server has it deleted. A deletion the replay finds unmarked
    // is taken as undone and never sent, so one that cannot be marked is not
    // queued: the drafts stay as stored and the user is told.
    if (!CloudDraftDaoManager::instance()->getCloudDraftDao()->insertOrUpdateCloudDrafts(serverList)) {
        qWarning().noquote() << m_logTag << "deleteCloudDraft: the deletion could not be stored; nothing is sent";
        for (CloudDraft* draft : std::as_const(serverList))
            draft->setIsDelete(false);
        initCloudDataCacheLiveData();
        emit syncProblem(kCdimeDeleteNotStored);
        return;
    }
    DraftAndFolderCloudServiceTaskManager::instance()->deleteDrafts(serverList);
    // The lists the screens read leave the deleted drafts out from now on.
    initCloudDataCacheLiveData();
}

void CloudDraftImplManager::deleteCloudFolder(const QList<DraftFolder*>& draftFolderModels)
{
    QList<CloudDraftFolder*> folders;
    for (DraftFolder* entry : draftFolderModels) {
        CloudDraftFolder* folder = entry ? entry->getCloudDraftFolder() : nullptr;
        if (!folder)
            continue;
        folder->setIsDelete(true);
        folders.append(folder);
    }
    if (folders.isEmpty())
        return;
    // As for drafts: queued only once marked deleted.
    if (!CloudDraftDaoManager::instance()->getCloudDraftFolderDao()->insertOrUpdateDraftFolders(folders)) {
        qWarning().noquote() << m_logTag << "deleteCloudFolder: the deletion could not be stored; nothing is sent";
        for (CloudDraftFolder* folder : std::as_const(folders))
            folder->setIsDelete(false);
        initCloudDataCacheLiveData();
        emit syncProblem(kCdimeDeleteNotStored);
        return;
    }
    DraftAndFolderCloudServiceTaskManager::instance()->deleteFolders(folders);
    initCloudDataCacheLiveData();
}

void CloudDraftImplManager::moveCloudDraftAndFoldersTo(const QList<Draft*>& drafts, const QList<DraftFolder*>& folders,
                                                       const QString& draftFolderId)
{
    if (drafts.isEmpty() && folders.isEmpty())
        return;
    // The places before the move, so that a refused move can be undone.
    QJsonObject oldDraftParents;
    QJsonObject oldFolderParents;
    QList<CloudDraft*> moved;
    QList<CloudDraft*> serverDrafts;
    for (Draft* entry : drafts) {
        CloudDraft* cloudDraft = entry ? entry->getCloudDraft() : nullptr;
        if (!cloudDraft)
            continue;
        if (cloudDraft->getRemoteDraftId() == 0) {
            // A lagging list record would go to disk without the server id
            // and the move would never reach the server.
            const std::unique_ptr<CloudDraft> stored(getCachedCloudDraft(cloudDraft->getDraftId(), true));
            if (stored && stored->getRemoteDraftId() != 0)
                cloudDraft->setRemoteDraftId(stored->getRemoteDraftId());
        }
        oldDraftParents.insert(cloudDraft->getDraftId(), cloudDraft->getParentId());
        cloudDraft->setParentId(draftFolderId);
        moved.append(cloudDraft);
        if (cloudDraft->getRemoteDraftId() != 0)
            serverDrafts.append(cloudDraft);
    }
    if (!moved.isEmpty())
        CloudDraftDaoManager::instance()->getCloudDraftDao()->insertOrUpdateCloudDrafts(moved);
    QList<CloudDraftFolder*> movedFolders;
    for (DraftFolder* entry : folders) {
        CloudDraftFolder* folder = entry ? entry->getCloudDraftFolder() : nullptr;
        if (!folder)
            continue;
        oldFolderParents.insert(folder->getId(), folder->getParentId());
        folder->setParentId(draftFolderId);
        movedFolders.append(folder);
    }
    if (!movedFolders.isEmpty())
        CloudDraftDaoManager::instance()->getCloudDraftFolderDao()->insertOrUpdateDraftFolders(movedFolders);
    if (!moved.isEmpty() || !movedFolders.isEmpty())
        initCloudDataCacheLiveData();
    const QString previous = QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("drafts"), oldDraftParents},
                                  {QStringLiteral("folders"), oldFolderParents}})
            .toJson(QJsonDocument::Compact));
    DraftAndFolderCloudServiceTaskManager::instance()->moveDraftsAndFolders(serverDrafts, movedFolders, draftFolderId,
                                                                            previous);
}

void CloudDraftImplManager::deleteLocalCloudDrafts(const QList<CloudDraft*>& cloudDrafts)
{
    QList<CloudDraft*> drafts;
    for (CloudDraft* draft : cloudDrafts) {
        if (draft)
            drafts.append(draft);
    }
    if (drafts.isEmpty())
        return;
    for (CloudDraft* draft : std::as_const(drafts))
        draft->setIsDelete(true);
    CloudDraftDaoManager::instance()->getCloudDraftDao()->deleteCloudDrafts(drafts);
    for (CloudDraft* draft : std::as_const(drafts))
        deleteCloudDraftFileAndTasks(draft->getDraftId());
    QPointer<CloudDraftImplManager> self(this);
    runOnMainThread([self] {
        if (self)
            self->initCloudDataCacheLiveData();
    });
}

void CloudDraftImplManager::deleteLocalCloudDraftFolders(const QList<CloudDraftFolder*>& cloudDraftFolders)
{
    if (cloudDraftFolders.isEmpty())
        return;
    CloudDraftDaoManager::instance()->getCloudDraftFolderDao()->deleteCloudDraftFolders(cloudDraftFolders);
}

void CloudDraftImplManager::deleteCloudDrafts(const QStringList& draftIds, bool success)
{
    if (!draftIds.isEmpty())
        emit deleteCloudDraftResult(draftIds, success);
}

void CloudDraftImplManager::deleteCloudDraftFileAndTasks(const QString& draftId)
{
    DraftCloudFileTaskManager* tasks = DraftCloudFileTaskManager::instance();
    tasks->clearDraftCloudFiles(draftId);
    tasks->clearDraftTasks(draftId, true);
    tasks->clearDraftTasks(draftId, false);
    resetCloudDraftSyncState(draftId);
}

void CloudDraftImplManager::clearCloudDraft(const QList<CloudDraft*>& cloudDraftList)
{
    QList<CloudDraft*> localOnly;
    QList<CloudDraft*> onServer;
    for (CloudDraft* draft : cloudDraftList) {
        if (!draft)
            continue;
        (draft->getRemoteDraftId() == 0 ? localOnly : onServer).append(draft);
    }
    if (!localOnly.isEmpty())
        deleteLocalCloudDrafts(localOnly);
    if (onServer.isEmpty())
        return;
    // The cloud copies stay on the server; only the link to them goes.
    for (CloudDraft* draft : std::as_const(onServer))
        draft->clearLocalVersions();
    saveCloudDraftsToLocal(onServer);
    for (CloudDraft* draft : std::as_const(onServer))
        deleteCloudDraftFileAndTasks(draft->getDraftId());
}

void CloudDraftImplManager::clearCloudDraftFromDrafts(const QList<Draft*>& drafts)
{
    QList<CloudDraft*> records;
    for (Draft* entry : drafts) {
        if (CloudDraft* record = entry ? entry->getCloudDraft() : nullptr)
            records.append(record);
    }
    clearCloudDraft(records);
}

void CloudDraftImplManager::folderNameChange(const QString& draftId, const QString& newFolderName)
{
    {
        QMutexLocker lock(&m_lists->mutex());
        for (CloudDraftFolder* folder : m_lists->cloudFolders()) {
            if (folder && folder->getId() == draftId)
                folder->setName(newFolderName);
        }
    }
    emit folderNameChanged(draftId, newFolderName);
}

void CloudDraftImplManager::checkParentFolderAfterMoveSuccess(const QList<CloudDraft*>&,
                                                              const QList<CloudDraftFolder*>&, const QString&)
{
    if (m_cloudModelPair)
        emit draftAndFolderListChanged(m_cloudModelPair->getDraftFolderList(), m_cloudModelPair->getDraftList());
}

} // namespace orv::app

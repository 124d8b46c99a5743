#include "cloudDraft/manager/CloudDraftImplManager.h"

#include "cloudDraft/common/CommonParams.h"
#include "cloudDraft/dao/CloudDraftDao.h"
#include "cloudDraft/dao/CloudDraftDaoManager.h"
#include "cloudDraft/dao/CloudDraftFolderDao.h"
#include "cloudDraft/manager/DraftCloudFileTaskManager.h"
#include "component/DraftFolderModel.h"
#include "helper/UserHelper.h"

#include <QDebug>
#include <QPointer>

namespace orv::app {

void CloudDraftImplManager::initLists()
{
    m_lists = new CloudDraftLists(this);
    // A sign-in, sign-out or switch of account brings another user's records.
    auto userMayHaveChanged = [this] {
        const int userId = DraftFolderModel::signedInUserId() ? DraftFolderModel::signedInUserId()() : -1;
        if (userId != m_listsUserId)
            reloadCloudRecords();
    };
    connect(UserHelper::instance(), &UserHelper::isLoginChanged, this, userMayHaveChanged);
    connect(UserHelper::instance(), &UserHelper::userChanged, this, userMayHaveChanged);
    reloadCloudRecords();
}

void CloudDraftImplManager::reloadCloudRecords()
{
    const int userId = DraftFolderModel::signedInUserId() ? DraftFolderModel::signedInUserId()() : -1;
    m_listsUserId = userId;
    QList<CloudDraft*> drafts;
    QList<CloudDraftFolder*> folders;
    if (userId > 0) {
        CloudDraftDaoManager* daos = CloudDraftDaoManager::instance();
        drafts = daos->getCloudDraftDao()->getCloudDraftList(userId);
        folders = daos->getCloudDraftFolderDao()->getCloudDraftFolderList(userId);
    }
    m_lists->setCloudRecords(drafts, folders);
    emit draftListsChanged();
}

void CloudDraftImplManager::addOnDraftEventListener(SimpleDraftEventListener* listener)
{
    m_lists->addListener(listener);
}

void CloudDraftImplManager::removeOnDraftEventListener(SimpleDraftEventListener* listener)
{
    m_lists->removeListener(listener);
}

QString CloudDraftImplManager::getCloudDraftCoverUrl(CloudDraft* cloudDraft)
{
    return m_lists->coverUrl(cloudDraft);
}

QList<Draft*> CloudDraftImplManager::getBeginDrafts(const QString& folderId, int count)
{
    return m_lists->beginDrafts(folderId, count);
}

int CloudDraftImplManager::getPureCloudDraftFolderItemCount(const QString& folderId)
{
    return m_lists->pureCloudFolderCount(folderId);
}

int CloudDraftImplManager::getPureCloudDraftItemCount(const QString& folderId)
{
    return m_lists->pureCloudDraftCount(folderId);
}

void CloudDraftImplManager::getDraftAndFolders(NetworkCallable*) {}
CustomPair* CloudDraftImplManager::mergeLocalAndCloud(const QList<DraftFolderModel*>&, const QList<DraftModel*>&,
                                                      const QList<CloudDraftFolder*>&, const QList<CloudDraft*>&,
                                                      const QString&)
{
    return nullptr;
}
void CloudDraftImplManager::saveCloudFoldersToLocal(const QList<CloudDraftFolder*>&) {}
void CloudDraftImplManager::saveNewDraftCloudVersion(int, int) {}
void CloudDraftImplManager::clearNonExistCloudDrafts(const QList<CloudDraft*>&) {}
CustomPair* CloudDraftImplManager::switchLocalAndCloud(const QList<DraftFolderModel*>&, const QList<DraftModel*>&,
                                                       const QString&)
{
    return nullptr;
}
DraftFolder* CloudDraftImplManager::switchLocalFolder(DraftFolderModel*) { return nullptr; }
QList<Draft*> CloudDraftImplManager::simpleMergeDraft(const QList<CloudDraft*>&) { return {}; }
void CloudDraftImplManager::refreshLocalCloudDraftAndFolders(const QList<qint64>&, const QList<qint64>&) {}
void CloudDraftImplManager::refreshLocalCloudDraftLocalVersion(Draft*) {}
QList<CloudDraftFolder*> CloudDraftImplManager::getCloudDraftFolderList(const QList<DraftFolder*>&) { return {}; }
QList<CloudDraft*> CloudDraftImplManager::getCloudDraftList(const QList<Draft*>&) { return {}; }
QList<CloudDraftFolder*> CloudDraftImplManager::getCloudLocalDraftFolderList() { return {}; }
QList<CloudDraft*> CloudDraftImplManager::getCloudLocalDraftList() { return {}; }
void CloudDraftImplManager::initCloudDataCacheLiveData()
{
    runOnMainThread([this] { reloadCloudRecords(); });
}
void CloudDraftImplManager::refreshDraftAndFolderList() {}
void CloudDraftImplManager::saveCloudDraftsToLocal(const QList<CloudDraft*>&) {}

} // namespace orv::app

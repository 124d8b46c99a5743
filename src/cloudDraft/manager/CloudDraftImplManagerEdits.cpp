#include "cloudDraft/manager/CloudDraftImplManager.h"

namespace orv::app {

void CloudDraftImplManager::renameCloudFolder(CloudDraftFolder*, const QString&) {}
void CloudDraftImplManager::checkParentFolderAfterMoveSuccess(const QList<CloudDraft*>&,
                                                              const QList<CloudDraftFolder*>&, const QString&)
{
}
void CloudDraftImplManager::deleteLocalCloudDrafts(const QList<CloudDraft*>&) {}
void CloudDraftImplManager::deleteLocalCloudDraftFolders(const QList<CloudDraftFolder*>&) {}
void CloudDraftImplManager::renameCloudDraft(CloudDraft*, DraftModel*, const QString&) {}
void CloudDraftImplManager::deleteCloudDraft(const QList<Draft*>&) {}
void CloudDraftImplManager::deleteCloudFolder(const QList<DraftFolder*>&) {}
void CloudDraftImplManager::deleteCloudDraftFileAndTasks(const QString&) {}
void CloudDraftImplManager::clearCloudDraft(const QList<CloudDraft*>&) {}
void CloudDraftImplManager::moveCloudDraftAndFoldersTo(const QList<Draft*>&, const QList<DraftFolder*>&,
                                                       const QString&)
{
}
void CloudDraftImplManager::clearCloudDraftFromDrafts(const QList<Draft*>&) {}
void CloudDraftImplManager::folderNameChange(const QString&, const QString&) {}
void CloudDraftImplManager::deleteCloudDrafts(const QStringList&, bool) {}

} // namespace orv::app

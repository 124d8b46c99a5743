#include "cloudDraft/manager/CloudDraftImplManager.h"

namespace orv::app {

void CloudDraftImplManager::saveLocalDraftToCloud(DraftModel*, CommonCallback*) {}
void CloudDraftImplManager::cancelSaveLocalDraftToCloud(const QString&) {}
void CloudDraftImplManager::restartErrorTask(const QString&) {}
bool CloudDraftImplManager::isSaveLocalDraftToCloud(const QString&) { return false; }
void CloudDraftImplManager::draftUploadStateChange(const QString& draftId, const QList<CloudDraftFileTask*>&,
                                                   int state, const QString& msg)
{
    emit draftTransferStateChanged(draftId, true, state, msg);
}
int CloudDraftImplManager::getCloudDraftSyncProgress(const QString&) { return 0; }
int CloudDraftImplManager::getCloudDraftSyncProgressV2(const QString&) { return 0; }
bool CloudDraftImplManager::updateCloudDraftLocalVersion(CloudDraft*, bool, qint64) { return false; }
void CloudDraftImplManager::saveLocalFoldersToCloud(const QList<DraftFolderModel*>&) {}
bool CloudDraftImplManager::checkLocalDraftError(DraftModel*) { return false; }
bool CloudDraftImplManager::checkLocalUnChange(DraftModel*, const QList<CloudDraftFile*>&) { return false; }
bool CloudDraftImplManager::checkLocalDraftLostNonCoreFile(DraftModel*, CloudDraft*) { return false; }

} // namespace orv::app

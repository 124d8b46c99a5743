#include "cloudDraft/manager/CloudDraftImplManager.h"

namespace orv::app {

void CloudDraftImplManager::loadCloudDraftToLocal(DraftModel*, CloudDraft*, bool) {}
void CloudDraftImplManager::prefetchConflictCheck(const QString&) {}
void CloudDraftImplManager::draftDownloadStateChange(const QString& draftId, const QList<CloudDraftFile*>&,
                                                     const QList<CloudDraftFileTask*>&, int state,
                                                     const QString& msg)
{
    emit draftTransferStateChanged(draftId, false, state, msg);
}
bool CloudDraftImplManager::checkConflictBeforeLoad(DraftModel*, CloudDraft*) { return false; }
bool CloudDraftImplManager::handleCloudDraftConflict(CloudDraft*) { return false; }
void CloudDraftImplManager::cancelLoadCloudDraftToLocal(const QString&) {}
void CloudDraftImplManager::setCloudDraftDownloadInfo(CloudDraft*, const QList<CloudDraftFile*>&) {}
bool CloudDraftImplManager::isLoadingDraftFromCloud(CloudDraft*) { return false; }

} // namespace orv::app

#include "cloudDraft/manager/CloudDraftImplManager.h"

#include "cloudDraft/common/CommonParams.h"
#include "cloudDraft/dao/CloudDraftDao.h"
#include "cloudDraft/dao/CloudDraftDaoManager.h"
#include "cloudDraft/manager/DraftCloudFileTaskManager.h"
#include "cloudDraft/model/CloudDraft.h"
#include "helper/UserHelper.h"

#include <QPointer>

#include <memory>

namespace orv::app {

void CloudDraftImplManager::handleProcessFail(const QString& draftId, int code, const QString& msg)
{
    setCloudDraftSyncError(draftId, code, msg);
}

void CloudDraftImplManager::handleNetworkExceptionError(const QString& draftId, const QString& msg)
{
    setCloudDraftSyncError(draftId, kErrorNetwork, msg);
}

void CloudDraftImplManager::setDraftUploadProgressChanged(const QString& draftId)
{
    emit draftUploadProgressChanged(draftId);
}

bool CloudDraftImplManager::checkHadSyncToCloudSuccess(const QString& draftId)
{
    if (draftId.isEmpty())
        return false;
    const int userId = CommonParams::instance()->getUserId();
    std::unique_ptr<CloudDraft> record(
        CloudDraftDaoManager::instance()->getCloudDraftDao()->getCloudDraft(userId, draftId));
    return record && !record->getIsDelete() && record->getRemoteDraftId() != 0;
}

} // namespace orv::app

#include "cloudDraft/dao/CloudDraftDaoManager.h"

#include "cloudDraft/dao/CloudDraftDao.h"
#include "cloudDraft/dao/CloudDraftFileDao.h"
#include "cloudDraft/dao/CloudDraftFolderDao.h"
#include "cloudDraft/dao/DraftCloudFileTaskDao.h"
#include "cloudDraft/dao/DraftCloudServiceRecordDao.h"

namespace orv::app {

CloudDraftDaoManager::CloudDraftDaoManager(QObject* parent)
    : QObject(parent)
    , m_draftDao(new CloudDraftDao())
    , m_fileDao(new CloudDraftFileDao())
    , m_folderDao(new CloudDraftFolderDao())
    , m_taskDao(new DraftCloudFileTaskDao())
    , m_recordDao(new DraftCloudServiceRecordDao())
{
}

CloudDraftDaoManager* CloudDraftDaoManager::instance()
{
    // A function-local static: its first creation is safe from any thread.
    static CloudDraftDaoManager* const manager = new CloudDraftDaoManager();
    return manager;
}

} // namespace orv::app

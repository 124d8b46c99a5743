#include "cloudDraft/model/CloudFolderMaker.h"

#include "cloudDraft/model/CloudDraftFolder.h"
#include "component/DraftFolderModel.h"

namespace orv::app {

CloudDraftFolder* makeCloudDraftFolder(const CloudDraftFolderValues& values)
{
    auto* folder = new CloudDraftFolder();
    folder->setId(values.id);
    folder->setParentId(values.parentId);
    folder->setName(values.name.value_or(QString()));
    folder->setCreateTime(values.createTime);
    folder->setModifyTime(values.modifyTime);
    folder->setUserId(values.userId);
    folder->setIsShow(values.isShow);
    return folder;
}

void installCloudFolderMaker()
{
    DraftFolderModel::cloudFolderMaker() = &makeCloudDraftFolder;
}

} // namespace orv::app

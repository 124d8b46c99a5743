// Server records to local records.
#include "cloudDraft/common/CommonParams.h"
#include "cloudDraft/common/ModelConvert.h"
#include "cloudDraft/dao/CloudDraftDaoManager.h"
#include "cloudDraft/dao/CloudDraftFolderDao.h"
#include "cloudDraft/manager/CloudDraftImplManager.h"
#include "cloudDraft/model/CloudDraft.h"
#include "cloudDraft/model/CloudDraftFile.h"
#include "cloudDraft/model/CloudDraftFolder.h"
#include "cloudDraft/model/RemoteCloudDraft.h"
#include "cloudDraft/model/RemoteCloudDraftFolder.h"
#include "component/DraftModel.h"

#include <QCoreApplication>
#include <QThread>

namespace orv::app {

namespace {

// A new draft: on the GUI thread a child of the manager; elsewhere without
// a parent, moved to the GUI thread by mlHandOver.
CloudDraft* mlNewDraft()
{
    auto* app = QCoreApplication::instance();
    if (!app || CloudDraftImplManager::isMainThread())
        return new CloudDraft(app ? CloudDraftImplManager::instance() : nullptr);
    return new CloudDraft();
}

// A draft filled off the GUI thread is moved there without a parent: the
// worker that made it frees it, and a parent on the GUI thread would have
// its children changed by that worker while the GUI thread changes them too.
CloudDraft* mlHandOver(CloudDraft* draft)
{
    auto* app = QCoreApplication::instance();
    if (app && draft->thread() != app->thread())
        draft->moveToThread(app->thread());
    return draft;
}

} // namespace

CloudDraftFields ModelConvert::remoteCloudDraftFields(const RemoteCloudDraft* r, int userId)
{
    CloudDraftFields d;
    d.draftId = r->localDraftId();
    d.remoteDraftId = r->id();
    d.remoteParentId = r->parentId();
    d.userId = userId;
    d.version = r->version();
    d.height = r->height();
    d.width = r->width();
    d.title = r->draftName();
    d.cover = r->coverUrl();
    d.fileSize = r->fileSize();
    d.parentId = r->parentLocalId();
    d.createTime = ModelConvert::getServerTimeStamp(r->createTime());
    d.modifyTime = r->localSaveTime() * 1000;
    d.updateTime = ModelConvert::getServerTimeStamp(r->lastUpdateTime());
    d.draftType = r->draftType();
    return d;
}

namespace {

void mlFillDraft(CloudDraft* d, const RemoteCloudDraft* r, int userId)
{
    d->takeFields(ModelConvert::remoteCloudDraftFields(r, userId));
}

} // namespace

CloudDraft* ModelConvert::remoteCloudDraftToCloudDraft(const RemoteCloudDraft* remote)
{
    if (!remote)
        return nullptr;
    CloudDraft* draft = mlNewDraft();
    mlFillDraft(draft, remote, CommonParams::instance()->getUserId());
    return mlHandOver(draft);
}

QList<CloudDraft*> ModelConvert::remoteCloudDraftListToCloudDraftList(const QList<RemoteCloudDraft*>& remotes)
{
    QList<CloudDraft*> drafts;
    if (remotes.isEmpty())
        return drafts;
    const int userId = CommonParams::instance()->getUserId();
    for (const RemoteCloudDraft* remote : remotes) {
        if (!remote)
            continue;
        CloudDraft* draft = mlNewDraft();
        mlFillDraft(draft, remote, userId);
        drafts.append(mlHandOver(draft));
    }
    return drafts;
}

QList<CloudDraftFolder*>
ModelConvert::remoteCloudDraftFolderListToCloudDraftFolderList(const QList<RemoteCloudDraftFolder*>& remotes)
{
    QList<CloudDraftFolder*> folders;
    for (const RemoteCloudDraftFolder* r : remotes) {
        if (!r)
            continue;
        auto* f = new CloudDraftFolder();
        f->setId(r->localFolderId());
        f->setParentId(r->localParentFolderId());
        f->setRemoteId(r->id());
        f->setRemoteParentId(r->parentId());
        f->setName(r->folderName());
        f->setCreateTime(getServerTimeStamp(r->createTime()));
        f->setModifyTime(getServerTimeStamp(r->lastUpdateTime()));
        f->setUserId(r->userId());
        f->setRecycleTime(0);
        f->setRecycleId(QString());
        f->setIsShow(true);
        f->setIsDelete(false);
        folders.append(f);
    }
    return folders;
}

QList<CloudDraftFile*> ModelConvert::remoteCloudDraftFileListToCloudDraftFileList(
    const QList<RemoteCloudDraftFile*>& remotes, const QString& draftId, qint64 version)
{
    QList<CloudDraftFile*> files;
    if (remotes.isEmpty())
        return files;
    for (const RemoteCloudDraftFile* r : remotes)
        if (r)
            files.append(r->toCloudDraftFile(draftId, version));
    return files;
}

CloudDraft* ModelConvert::draftModelToCloudDraft(const DraftModel* model)
{
    if (!model)
        return nullptr;
    const int userId = CommonParams::instance()->getUserId();
    qint64 remoteParentId = 0;
    CloudDraftFolder* parent =
        CloudDraftDaoManager::instance()->getCloudDraftFolderDao()->getCloudDraftFolder(userId, model->getParentFolderId());
    if (parent) {
        remoteParentId = parent->getRemoteId();
        delete parent;
    }
    CloudDraft* d = mlNewDraft();
    d->setDraftId(model->getId());
    d->setRemoteDraftId(0);
    d->setRemoteParentId(remoteParentId);
    d->setUserId(userId);
    d->setVersion(0);
    d->setWidth(model->getCanvasWidth());
    d->setHeight(model->getCanvasHeight());
    d->setTitle(model->getName());
    d->setCover(QString());
    d->setFileSize(0);
    d->setParentId(model->getParentFolderId());
    d->setCreateTime(model->getCreateTime());
    d->setModifyTime(model->getTime());
    d->setUpdateTime(0);
    d->setRecycleTime(0);
    d->setRecycleId(QString());
    d->setDownloadCloudFileList(QString());
    d->setLocalVersion(0);
    d->setUploadVersion(0);
    d->setDownloadVersion(0);
    d->setIsDelete(false);
    return mlHandOver(d);
}

} // namespace orv::app

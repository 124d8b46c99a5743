#include "cloudDraft/model/ResultBase.h"

#include "cloudDraft/common/CommonParams.h"
#include "cloudDraft/common/ModelConvert.h"
#include "cloudDraft/model/CloudDraft.h"
#include "cloudDraft/model/CloudDraftFile.h"
#include "cloudDraft/model/CloudDraftFileTask.h"
#include "cloudDraft/model/CloudDraftFolder.h"
#include "cloudDraft/model/CloudDraftFolderContent.h"
#include "cloudDraft/model/RemoteCloudDraft.h"
#include "cloudDraft/model/RemoteCloudDraftFolder.h"
#include "component/DraftFolderModel.h"

#include <QSet>

#include <algorithm>

namespace orv::app {

ResultCloudDraft::~ResultCloudDraft() { qDeleteAll(m_data); }

void ResultCloudDraft::setData(const QList<RemoteCloudDraftWithFile*>& data)
{
    for (RemoteCloudDraftWithFile* old : std::as_const(m_data))
        if (!data.contains(old))
            delete old;
    m_data = data;
}

CloudDraft* ResultCloudDraft::firstCloudDraft() const
{
    if (m_data.isEmpty())
        return nullptr;
    return ModelConvert::remoteCloudDraftToCloudDraft(m_data.first());
}

QList<CloudDraftFile*> ResultCloudDraft::firstDraftFiles() const
{
    if (m_data.isEmpty())
        return {};
    const RemoteCloudDraftWithFile* first = m_data.first();
    return ModelConvert::remoteCloudDraftFileListToCloudDraftFileList(first->files(), first->localDraftId(),
                                                                      first->version());
}

ResultCloudDraftFolder::~ResultCloudDraftFolder() { delete m_data; }

void ResultCloudDraftFolder::setData(CloudDraftFolderContent* data)
{
    if (m_data != data)
        delete m_data;
    m_data = data;
}

QList<CloudDraftFolder*> ResultCloudDraftFolder::toCloudDraftFolders(const QList<DraftFolderModel*>& folders,
                                                                      qint64 firstParentRemoteId) const
{
    QList<CloudDraftFolder*> result;
    if (!isSuccess() || !m_data || m_data->ids.size() != folders.size())
        return result;
    for (qsizetype i = 0; i < folders.size(); ++i) {
        CloudDraftFolder* folder = folders.at(i) ? folders.at(i)->toCloudDraftFolder() : nullptr;
        if (!folder) {
            // A chain with a hole would give the next folder a wrong parent.
            qDeleteAll(result);
            return {};
        }
        folder->setRemoteId(m_data->ids.at(i));
        folder->setRemoteParentId(i == 0 ? firstParentRemoteId : m_data->ids.at(i - 1));
        result.append(folder);
    }
    return result;
}

SaveDraftContentResult::~SaveDraftContentResult() { delete m_data; }

void SaveDraftContentResult::setData(RemoteCloudDraftWithFile* data)
{
    if (m_data != data)
        delete m_data;
    m_data = data;
}

CloudDraft* SaveDraftContentResult::applyTo(CloudDraft* draft, const QString& cover, qint64 fileSize) const
{
    if (status() == kConflict)
        return m_data ? ModelConvert::remoteCloudDraftToCloudDraft(m_data) : nullptr;
    if (!isSuccess() || !draft || !m_data)
        return nullptr;
    draft->setRemoteDraftId(m_data->id());
    draft->setVersion(m_data->draftVersion());
    draft->setFileSize(fileSize);
    if (!cover.isEmpty())
        draft->setCover(cover);
    else if (!m_data->coverUrl().isEmpty())
        draft->setCover(m_data->coverUrl());
    draft->setUpdateTime(CommonParams::instance()->getCurrentTimeMillis());
    return draft;
}

QList<CloudDraftFile*> SaveDraftContentResult::toCloudDraftFiles(const QList<CloudDraftFileTask*>& tasks) const
{
    QList<CloudDraftFile*> result;
    if (status() == kConflict) {
        if (!m_data)
            return result;
        QSet<QString> seen;
        for (const RemoteCloudDraftFile* remote : m_data->files()) {
            if (!remote || seen.contains(remote->localPath()))
                continue;
            seen.insert(remote->localPath());
            result.append(remote->toCloudDraftFile(m_data->localDraftId(), m_data->version()));
        }
        std::stable_sort(result.begin(), result.end(), [](const CloudDraftFile* a, const CloudDraftFile* b) {
            return a->getLocalPath() < b->getLocalPath();
        });
        return result;
    }
    if (!isSuccess() || !m_data)
        return result;
    const int userId = CommonParams::instance()->getUserId();
    for (const CloudDraftFileTask* task : tasks) {
        if (!task)
            continue;
        auto* file = new CloudDraftFile();
        file->setId(0);
        file->setUserId(userId);
        file->setDraftId(task->getDraftId());
        file->setMd5(task->getMd5());
        file->setFileLength(task->getFileLength());
        file->setLocalPath(task->getLocalPath());
        file->setCloudPath(task->getCloudPath());
        file->setVersion(m_data->draftVersion());
        result.append(file);
    }
    return result;
}

ResultMoveDraftAndFolder::~ResultMoveDraftAndFolder() { delete m_data; }

void ResultMoveDraftAndFolder::setData(RemoteVersionInfo* data)
{
    if (m_data != data)
        delete m_data;
    m_data = data;
}

} // namespace orv::app

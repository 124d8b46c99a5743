#include "cloudDraft/model/RemoteCloudDraft.h"

#include "cloudDraft/common/CommonParams.h"
#include "cloudDraft/model/CloudDraftFile.h"

namespace orv::app {

CloudDraftFile* RemoteCloudDraftFile::toCloudDraftFile(const QString& draftId, qint64 version) const
{
    auto* file = new CloudDraftFile();
    file->setId(0);
    file->setUserId(CommonParams::instance()->getUserId());
    file->setDraftId(draftId);
    file->setVersion(version);
    file->setMd5(QString());
    file->setFileLength(m_fileSize);
    file->setLocalPath(m_localPath);
    file->setCloudPath(m_cloudPath);
    return file;
}

RemoteCloudDraftWithFile::~RemoteCloudDraftWithFile() { qDeleteAll(m_files); }

void RemoteCloudDraftWithFile::setFiles(const QList<RemoteCloudDraftFile*>& files)
{
    for (RemoteCloudDraftFile* old : std::as_const(m_files))
        if (!files.contains(old))
            delete old;
    m_files = files;
}

} // namespace orv::app

#include "cloudDraft/model/CloudDraftFileTask.h"


namespace orv::app {

CloudDraftFileTask::CloudDraftFileTask(QObject* parent)
    : QObject(parent)
{
}

void CloudDraftFileTask::setId(int value)
{
    m_id = value;
    emit idChanged();
}

void CloudDraftFileTask::setUserId(int value)
{
    m_userId = value;
    emit userIdChanged();
}

void CloudDraftFileTask::setDraftId(const QString& value)
{
    m_draftId = value;
    emit draftIdChanged();
}

void CloudDraftFileTask::setVersion(qint64 value)
{
    m_version = value;
    emit versionChanged();
}

void CloudDraftFileTask::setMd5(const QString& value)
{
    m_md5 = value;
    emit md5Changed();
}

void CloudDraftFileTask::setFileLength(qint64 value)
{
    m_fileLength = value;
    emit fileLengthChanged();
}

void CloudDraftFileTask::setLocalPath(const QString& value)
{
    m_localPath = value;
    emit localPathChanged();
}

void CloudDraftFileTask::setLocalUploadTmpPath(const QString& value)
{
    m_localUploadTmpPath = value;
    emit localUploadTmpPathChanged();
}

void CloudDraftFileTask::setCloudPath(const QString& value)
{
    m_cloudPath = value;
    emit cloudPathChanged();
}

void CloudDraftFileTask::setStatus(int value)
{
    m_status = value;
    emit statusChanged();
}

void CloudDraftFileTask::setCurrentLength(qint64 value)
{
    m_currentLength = value;
    emit currentLengthChanged();
}

void CloudDraftFileTask::setIsUpload(bool value)
{
    m_isUpload = value;
    emit isUploadChanged();
}

} // namespace orv::app

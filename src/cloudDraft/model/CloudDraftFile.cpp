#include "cloudDraft/model/CloudDraftFile.h"


namespace orv::app {

CloudDraftFile::CloudDraftFile(QObject* parent)
    : QObject(parent)
{
}

void CloudDraftFile::setId(int value)
{
    m_id = value;
    emit idChanged();
}

void CloudDraftFile::setUserId(int value)
{
    m_userId = value;
    emit userIdChanged();
}

void CloudDraftFile::setVersion(qint64 value)
{
    m_version = value;
    emit versionChanged();
}

void CloudDraftFile::setFileLength(qint64 value)
{
    m_fileLength = value;
    emit fileLengthChanged();
}

void CloudDraftFile::setDraftId(const QString& value)
{
    m_draftId = value;
    emit draftIdChanged();
}

void CloudDraftFile::setMd5(const QString& value)
{
    m_md5 = value;
    emit md5Changed();
}

void CloudDraftFile::setLocalPath(const QString& value)
{
    m_localPath = value;
    emit localPathChanged();
}

void CloudDraftFile::setCloudPath(const QString& value)
{
    m_cloudPath = value;
    emit cloudPathChanged();
}

} // namespace orv::app

#include "cloudDraft/model/CloudDraft.h"

#include <QDateTime>
#include <QQmlEngine>

namespace orv::app {

CloudDraft::CloudDraft(QObject* parent)
    : QObject(parent)
{
    // The QML engine must never delete it: the synchronisation owns it.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

void CloudDraft::setDraftId(const QString& value)
{
    m_draftId = value;
    emit draftIdChanged();
}

void CloudDraft::setRemoteDraftId(qint64 value)
{
    m_remoteDraftId = value;
    emit remoteDraftIdChanged();
}

void CloudDraft::setRemoteParentId(qint64 value)
{
    m_remoteParentId = value;
    emit remoteParentIdChanged();
}

void CloudDraft::setUserId(int value)
{
    m_userId = value;
    emit userIdChanged();
}

void CloudDraft::setDraftType(int value)
{
    m_draftType = value;
    emit draftTypeChanged();
}

void CloudDraft::setVersion(qint64 value)
{
    m_version = value;
    emit versionChanged();
}

void CloudDraft::setHeight(int value)
{
    m_height = value;
    emit heightChanged();
}

void CloudDraft::setWidth(int value)
{
    m_width = value;
    emit widthChanged();
}

void CloudDraft::setTitle(const QString& value)
{
    m_title = value;
    emit titleChanged();
}

void CloudDraft::setCover(const QString& value)
{
    m_cover = value;
    emit coverChanged();
}

void CloudDraft::setFileSize(qint64 value)
{
    m_fileSize = value;
    emit fileSizeChanged();
}

void CloudDraft::setParentId(const QString& value)
{
    m_parentId = value;
    emit parentIdChanged();
}

void CloudDraft::setCreateTime(qint64 value)
{
    m_createTime = value;
    emit createTimeChanged();
}

void CloudDraft::setModifyTime(qint64 value)
{
    m_modifyTime = value;
    emit modifyTimeChanged();
}

void CloudDraft::setUpdateTime(qint64 value)
{
    m_updateTime = value;
    emit updateTimeChanged();
}

void CloudDraft::setRecycleTime(qint64 value)
{
    m_recycleTime = value;
    emit recycleTimeChanged();
}

void CloudDraft::setRecycleId(const QString& value)
{
    m_recycleId = value;
    emit recycleIdChanged();
}

void CloudDraft::setLocalVersion(qint64 value)
{
    m_localVersion = value;
    emit localVersionChanged();
}

void CloudDraft::setUploadVersion(qint64 value)
{
    m_uploadVersion = value;
    emit uploadVersionChanged();
}

void CloudDraft::setDownloadVersion(qint64 value)
{
    m_downloadVersion = value;
    emit downloadVersionChanged();
}

void CloudDraft::setDownloadCloudFileList(const QString& value)
{
    m_downloadCloudFileList = value;
    emit downloadCloudFileListChanged();
}

void CloudDraft::setIsDelete(bool value)
{
    m_isDelete = value;
    emit isDeleteChanged();
}

void CloudDraft::updateUploadVersion()
{
    setUploadVersion(QDateTime::currentMSecsSinceEpoch());
}

void CloudDraft::clearLocalVersion()
{
    setLocalVersion(0);
}

void CloudDraft::clearUploadVersion()
{
    setUploadVersion(0);
}

void CloudDraft::clearDownloadVersion()
{
    setDownloadVersion(0);
    setDownloadCloudFileList(QString());
}

void CloudDraft::clearLocalVersions()
{
    setLocalVersion(0);
    setUploadVersion(0);
    clearDownloadVersion();
}

void CloudDraft::resetRemoteState()
{
    m_remoteDraftId = 0;
    m_version = 0;
    m_localVersion = 0;
    clearDownloadVersion();
}

void CloudDraft::copyRemoteValues(const CloudDraft& other)
{
    if (other.m_remoteDraftId != m_remoteDraftId)
        return;
    m_version = other.m_version;
    m_title = other.m_title;
    m_cover = other.m_cover;
    m_width = other.m_width;
    m_height = other.m_height;
    m_modifyTime = other.m_modifyTime;
}

void CloudDraft::setDownloadInfo(qint64 version, const QString& fileList)
{
    m_downloadVersion = version;
    m_downloadCloudFileList = fileList;
}

void CloudDraft::updateLocalVersion(bool afterUpload, qint64 version)
{
    m_localVersion = version;
    if (afterUpload) {
        m_uploadVersion = 0;
    } else {
        m_downloadVersion = 0;
        m_downloadCloudFileList.clear();
    }
}

} // namespace orv::app

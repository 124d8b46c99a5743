#include "cloudDraft/model/CloudDraft.h"

#include "cloudDraft/model/TakeField.h"

#include <QDateTime>
#include <QQmlEngine>

namespace orv::app {

CloudDraft::CloudDraft(QObject* parent)
    : QObject(parent)
{
    // The QML engine must never delete it: the synchronisation owns it.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

CloudDraftFields CloudDraft::fields() const
{
    CloudDraftFields f;
    f.draftId = m_draftId;
    f.remoteDraftId = m_remoteDraftId;
    f.remoteParentId = m_remoteParentId;
    f.userId = m_userId;
    f.draftType = m_draftType;
    f.version = m_version;
    f.height = m_height;
    f.width = m_width;
    f.title = m_title;
    f.cover = m_cover;
    f.fileSize = m_fileSize;
    f.parentId = m_parentId;
    f.createTime = m_createTime;
    f.modifyTime = m_modifyTime;
    f.updateTime = m_updateTime;
    f.recycleTime = m_recycleTime;
    f.recycleId = m_recycleId;
    f.localVersion = m_localVersion;
    f.uploadVersion = m_uploadVersion;
    f.downloadVersion = m_downloadVersion;
    f.downloadCloudFileList = m_downloadCloudFileList;
    f.isDelete = m_isDelete;
    return f;
}

bool CloudDraft::takeFields(const CloudDraftFields& f)
{
    bool changed = false;
    changed = takeField(this, m_draftId, f.draftId, &CloudDraft::draftIdChanged) || changed;
    changed = takeField(this, m_remoteDraftId, f.remoteDraftId, &CloudDraft::remoteDraftIdChanged) || changed;
    changed = takeField(this, m_remoteParentId, f.remoteParentId, &CloudDraft::remoteParentIdChanged) || changed;
    changed = takeField(this, m_userId, f.userId, &CloudDraft::userIdChanged) || changed;
    changed = takeField(this, m_draftType, f.draftType, &CloudDraft::draftTypeChanged) || changed;
    changed = takeField(this, m_version, f.version, &CloudDraft::versionChanged) || changed;
    changed = takeField(this, m_height, f.height, &CloudDraft::heightChanged) || changed;
    changed = takeField(this, m_width, f.width, &CloudDraft::widthChanged) || changed;
    changed = takeField(this, m_title, f.title, &CloudDraft::titleChanged) || changed;
    changed = takeField(this, m_cover, f.cover, &CloudDraft::coverChanged) || changed;
    changed = takeField(this, m_fileSize, f.fileSize, &CloudDraft::fileSizeChanged) || changed;
    changed = takeField(this, m_parentId, f.parentId, &CloudDraft::parentIdChanged) || changed;
    changed = takeField(this, m_createTime, f.createTime, &CloudDraft::createTimeChanged) || changed;
    changed = takeField(this, m_modifyTime, f.modifyTime, &CloudDraft::modifyTimeChanged) || changed;
    changed = takeField(this, m_updateTime, f.updateTime, &CloudDraft::updateTimeChanged) || changed;
    changed = takeField(this, m_recycleTime, f.recycleTime, &CloudDraft::recycleTimeChanged) || changed;
    changed = takeField(this, m_recycleId, f.recycleId, &CloudDraft::recycleIdChanged) || changed;
    changed = takeField(this, m_localVersion, f.localVersion, &CloudDraft::localVersionChanged) || changed;
    changed = takeField(this, m_uploadVersion, f.uploadVersion, &CloudDraft::uploadVersionChanged) || changed;
    changed = takeField(this, m_downloadVersion, f.downloadVersion, &CloudDraft::downloadVersionChanged) || changed;
    changed = takeField(this, m_downloadCloudFileList, f.downloadCloudFileList, &CloudDraft::downloadCloudFileListChanged) || changed;
    changed = takeField(this, m_isDelete, f.isDelete, &CloudDraft::isDeleteChanged) || changed;
    return changed;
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

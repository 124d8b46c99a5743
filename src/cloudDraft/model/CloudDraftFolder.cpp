#include "cloudDraft/model/CloudDraftFolder.h"

#include <QQmlEngine>

namespace orv::app {

CloudDraftFolder::CloudDraftFolder(QObject* parent)
    : QObject(parent)
{
    // The QML engine must never delete it: the synchronisation owns it.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

CloudDraftFolderFields CloudDraftFolder::fields() const
{
    CloudDraftFolderFields f;
    f.id = m_id;
    f.parentId = m_parentId;
    f.remoteId = m_remoteId;
    f.remoteParentId = m_remoteParentId;
    f.version = m_version;
    f.name = m_name;
    f.createTime = m_createTime;
    f.modifyTime = m_modifyTime;
    f.userId = m_userId;
    f.recycleTime = m_recycleTime;
    f.recycleId = m_recycleId;
    f.isShow = m_isShow;
    f.isDelete = m_isDelete;
    return f;
}

bool CloudDraftFolder::takeFields(const CloudDraftFolderFields& f)
{
    bool changed = false;
    if (m_id != f.id || m_id.isNull() != f.id.isNull()) {
        m_id = f.id;
        emit idChanged();
        changed = true;
    }
    if (m_parentId != f.parentId || m_parentId.isNull() != f.parentId.isNull()) {
        m_parentId = f.parentId;
        emit parentIdChanged();
        changed = true;
    }
    if (m_remoteId != f.remoteId) {
        m_remoteId = f.remoteId;
        emit remoteIdChanged();
        changed = true;
    }
    if (m_remoteParentId != f.remoteParentId) {
        m_remoteParentId = f.remoteParentId;
        emit remoteParentIdChanged();
        changed = true;
    }
    if (m_version != f.version) {
        m_version = f.version;
        emit versionChanged();
        changed = true;
    }
    if (m_name != f.name || m_name.isNull() != f.name.isNull()) {
        m_name = f.name;
        emit nameChanged();
        changed = true;
    }
    if (m_createTime != f.createTime) {
        m_createTime = f.createTime;
        emit createTimeChanged();
        changed = true;
    }
    if (m_modifyTime != f.modifyTime) {
        m_modifyTime = f.modifyTime;
        emit modifyTimeChanged();
        changed = true;
    }
    if (m_userId != f.userId) {
        m_userId = f.userId;
        emit userIdChanged();
        changed = true;
    }
    if (m_recycleTime != f.recycleTime) {
        m_recycleTime = f.recycleTime;
        emit recycleTimeChanged();
        changed = true;
    }
    if (m_recycleId != f.recycleId || m_recycleId.isNull() != f.recycleId.isNull()) {
        m_recycleId = f.recycleId;
        emit recycleIdChanged();
        changed = true;
    }
    if (m_isShow != f.isShow) {
        m_isShow = f.isShow;
        emit isShowChanged();
        changed = true;
    }
    if (m_isDelete != f.isDelete) {
        m_isDelete = f.isDelete;
        emit isDeleteChanged();
        changed = true;
    }
    return changed;
}

void CloudDraftFolder::setId(const QString& value)
{
    m_id = value;
    emit idChanged();
}

void CloudDraftFolder::setParentId(const QString& value)
{
    m_parentId = value;
    emit parentIdChanged();
}

void CloudDraftFolder::setRemoteId(qint64 value)
{
    m_remoteId = value;
    emit remoteIdChanged();
}

void CloudDraftFolder::setRemoteParentId(qint64 value)
{
    m_remoteParentId = value;
    emit remoteParentIdChanged();
}

void CloudDraftFolder::setVersion(int value)
{
    m_version = value;
    emit versionChanged();
}

void CloudDraftFolder::setName(const QString& value)
{
    m_name = value;
    emit nameChanged();
}

void CloudDraftFolder::setCreateTime(qint64 value)
{
    m_createTime = value;
    emit createTimeChanged();
}

void CloudDraftFolder::setModifyTime(qint64 value)
{
    m_modifyTime = value;
    emit modifyTimeChanged();
}

void CloudDraftFolder::setUserId(int value)
{
    m_userId = value;
    emit userIdChanged();
}

void CloudDraftFolder::setRecycleTime(qint64 value)
{
    m_recycleTime = value;
    emit recycleTimeChanged();
}

void CloudDraftFolder::setRecycleId(const QString& value)
{
    m_recycleId = value;
    emit recycleIdChanged();
}

void CloudDraftFolder::setIsShow(bool value)
{
    m_isShow = value;
    emit isShowChanged();
}

void CloudDraftFolder::setIsDelete(bool value)
{
    m_isDelete = value;
    emit isDeleteChanged();
}

} // namespace orv::app

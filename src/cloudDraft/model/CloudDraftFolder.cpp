#include "cloudDraft/model/CloudDraftFolder.h"

#include "cloudDraft/model/TakeField.h"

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
    changed = takeField(this, m_id, f.id, &CloudDraftFolder::idChanged) || changed;
    changed = takeField(this, m_parentId, f.parentId, &CloudDraftFolder::parentIdChanged) || changed;
    changed = takeField(this, m_remoteId, f.remoteId, &CloudDraftFolder::remoteIdChanged) || changed;
    changed = takeField(this, m_remoteParentId, f.remoteParentId, &CloudDraftFolder::remoteParentIdChanged) || changed;
    changed = takeField(this, m_version, f.version, &CloudDraftFolder::versionChanged) || changed;
    changed = takeField(this, m_name, f.name, &CloudDraftFolder::nameChanged) || changed;
    changed = takeField(this, m_createTime, f.createTime, &CloudDraftFolder::createTimeChanged) || changed;
    changed = takeField(this, m_modifyTime, f.modifyTime, &CloudDraftFolder::modifyTimeChanged) || changed;
    changed = takeField(this, m_userId, f.userId, &CloudDraftFolder::userIdChanged) || changed;
    changed = takeField(this, m_recycleTime, f.recycleTime, &CloudDraftFolder::recycleTimeChanged) || changed;
    changed = takeField(this, m_recycleId, f.recycleId, &CloudDraftFolder::recycleIdChanged) || changed;
    changed = takeField(this, m_isShow, f.isShow, &CloudDraftFolder::isShowChanged) || changed;
    changed = takeField(this, m_isDelete, f.isDelete, &CloudDraftFolder::isDeleteChanged) || changed;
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

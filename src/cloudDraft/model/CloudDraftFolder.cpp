#include "cloudDraft/model/CloudDraftFolder.h"

#include <QQmlEngine>

namespace orv::app {

CloudDraftFolder::CloudDraftFolder(QObject* parent)
    : QObject(parent)
{
    // The QML engine must never delete it: the synchronisation owns it.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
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

#include "cloudDraft/model/Draft.h"

#include "cloudDraft/manager/CloudDraftImplManager.h"

#include <QDebug>

namespace orv::app {
namespace {

const QString kUntitledDraft = QStringLiteral("未命名画布");

} // namespace

Draft::Draft(QObject* parent) : QObject(parent) {}

Draft::Draft(DraftModel* localDraft, CloudDraft* cloudDraft, QObject* parent)
    : QObject(parent), m_localDraft(localDraft), m_cloudDraft(cloudDraft)
{
}

qint64 Draft::getLastUpdateTime() const
{
    return m_cloudDraft ? m_cloudDraft->getUpdateTime() : 0;
}

qint64 Draft::getRemoteDraftId() const
{
    return m_cloudDraft ? m_cloudDraft->getRemoteDraftId() : 0;
}

QString Draft::getId() const
{
    if (m_localDraft && !m_localDraft->getId().isEmpty())
        return m_localDraft->getId();
    if (m_cloudDraft && !m_cloudDraft->getDraftId().isEmpty())
        return m_cloudDraft->getDraftId();
    return {};
}

QString Draft::getParentFolderId() const
{
    if (m_localDraft && !m_localDraft->getParentFolderId().isEmpty())
        return m_localDraft->getParentFolderId();
    if (m_cloudDraft && !m_cloudDraft->getParentId().isEmpty())
        return m_cloudDraft->getParentId();
    return {};
}

void Draft::setParentFolderId(const QString& parentFolderId)
{
    if (m_cloudDraft)
        m_cloudDraft->setParentId(parentFolderId);
    emit parentFolderIdChanged();
}

bool Draft::getIsAutoSave() const
{
    return m_localDraft && m_localDraft->isAutoSave();
}

int Draft::getCoverHeight() const
{
    if (m_localDraft && m_localDraft->getCoverHeight() > 0)
        return m_localDraft->getCoverHeight();
    if (m_cloudDraft)
        return qMax(0, m_cloudDraft->getHeight());
    return 0;
}

int Draft::getCoverWidth() const
{
    if (m_localDraft && m_localDraft->getCoverWidth() > 0)
        return m_localDraft->getCoverWidth();
    if (m_cloudDraft)
        return qMax(0, m_cloudDraft->getWidth());
    return 0;
}

QString Draft::getOriginTitle() const
{
    if (m_localDraft && !m_localDraft->getName().isEmpty())
        return m_localDraft->getName();
    if (m_cloudDraft && !m_cloudDraft->getTitle().isEmpty())
        return m_cloudDraft->getTitle();
    return {};
}

QString Draft::getTitle() const
{
    const QString title = getOriginTitle();
    return title.isEmpty() ? kUntitledDraft : title;
}

void Draft::setTitle(const QString& title)
{
    if (m_localDraft)
        m_localDraft->setName(title);
    if (m_cloudDraft)
        m_cloudDraft->setTitle(title);
    emit titleChanged();
}

void Draft::setName(const QString& name)
{
    if (m_localDraft)
        m_localDraft->setName(name);
    emit nameChanged();
}

qint64 Draft::getModifyTime() const
{
    if (m_localDraft && m_localDraft->getModifyTime() > 0)
        return m_localDraft->getModifyTime();
    if (m_cloudDraft)
        return qMax<qint64>(0, m_cloudDraft->getModifyTime());
    return 0;
}

qint64 Draft::getRecycleTime() const
{
    if (m_localDraft && m_localDraft->getRecycleTime() > 0)
        return m_localDraft->getRecycleTime();
    if (m_cloudDraft)
        return qMax<qint64>(0, m_cloudDraft->getRecycleTime());
    return 0;
}

QString Draft::getCoverPathNotMakeExists() const
{
    return m_localDraft ? m_localDraft->getCoverPath() : QString();
}

QString Draft::getFolderName() const
{
    return m_localDraft ? m_localDraft->getFolderName() : QString();
}

int Draft::getOwnerId() const
{
    return m_localDraft ? m_localDraft->getOwnerId() : -1;
}

void Draft::setState(int state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

bool Draft::isAnimPro() const
{
    if (m_localDraft)
        return m_localDraft->isAnimPro();
    return m_cloudDraft && m_cloudDraft->getDraftType() == 1;
}

qint64 Draft::getTime() const
{
    if (m_localDraft && m_localDraft->getModifyTime() > 0)
        return m_localDraft->getModifyTime() / 1000;
    if (m_cloudDraft && m_cloudDraft->getModifyTime() / 1000 > 0)
        return m_cloudDraft->getModifyTime() / 1000;
    return 0;
}

qint64 Draft::getUpdateTime() const
{
    return m_cloudDraft ? m_cloudDraft->getUpdateTime() : 0;
}

qint64 Draft::getFileSize() const
{
    return m_cloudDraft ? m_cloudDraft->getFileSize() : 0;
}

void Draft::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    emit selectedChanged();
}

void Draft::setDataChanged(int dataChanged)
{
    if (m_dataChanged == dataChanged)
        return;
    m_dataChanged = dataChanged;
    emit dataChangedChanged();
}

void Draft::setLocalDraft(DraftModel* localDraft)
{
    m_localDraft = localDraft;
    emit localDraftChanged();
}

void Draft::setCloudDraft(CloudDraft* cloudDraft)
{
    m_cloudDraft = cloudDraft;
    emit cloudDraftChanged();
}

QString Draft::getLocalFolderPath(Draft*) const
{
    return {};
}

QString Draft::getFolderPathNotMakeExist()
{
    if (m_folderPath.isEmpty() && m_localDraft)
        m_folderPath = m_localDraft->getPath();
    return m_folderPath;
}

QString Draft::getCoverPath() const
{
    QString path;
    if (m_cloudDraft)
        path = CloudDraftImplManager::instance()->getCloudDraftCoverUrl(m_cloudDraft.data());
    if (path.isEmpty() && m_localDraft)
        path = m_localDraft->getCoverPath();
    return path;
}

void Draft::setCoverPath(const QString&)
{
    emit coverPathChanged();
}

void Draft::clearLocalDraft()
{
    m_localDraft = nullptr;
    qDebug() << "Draft::clearLocalDraft" << getId();
    emit localDraftChanged();
}

} // namespace orv::app

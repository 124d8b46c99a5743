#include "cloudDraft/model/DraftFolder.h"

#include "cloudDraft/manager/CloudDraftImplManager.h"
#include "cloudDraft/model/Draft.h"

namespace orv::app {

DraftFolder::DraftFolder(QObject* parent) : QObject(parent) {}

DraftFolder::DraftFolder(DraftFolderModel* localFolder, CloudDraftFolder* cloudFolder, QObject* parent)
    : QObject(parent), m_localFolder(localFolder), m_cloudFolder(cloudFolder)
{
}

QString DraftFolder::getParentId() const
{
    if (m_localFolder && !m_localFolder->getParentId().isEmpty())
        return m_localFolder->getParentId();
    if (m_cloudFolder && !m_cloudFolder->getParentId().isEmpty())
        return m_cloudFolder->getParentId();
    return {};
}

void DraftFolder::setParentId(const QString& parentId)
{
    if (m_localFolder)
        m_localFolder->setParentId(parentId);
    if (m_cloudFolder)
        m_cloudFolder->setParentId(parentId);
    emit parentIdChanged();
}

qint64 DraftFolder::getModifyTime() const
{
    if (m_localFolder && m_localFolder->getModifyTime() > 0)
        return m_localFolder->getModifyTime();
    if (m_cloudFolder)
        return qMax<qint64>(0, m_cloudFolder->getModifyTime());
    return 0;
}

QString DraftFolder::getName() const
{
    if (m_localFolder && !m_localFolder->getName().isEmpty())
        return m_localFolder->getName();
    if (m_cloudFolder && !m_cloudFolder->getName().isEmpty())
        return m_cloudFolder->getName();
    return {};
}

void DraftFolder::setName(const QString& name)
{
    if (m_localFolder)
        m_localFolder->setName(name);
    emit nameChanged();
}

qint64 DraftFolder::getRecycleTime() const
{
    return m_localFolder ? m_localFolder->getRecycleTime() : 0;
}

QString DraftFolder::getId() const
{
    if (m_localFolder && !m_localFolder->getId().isEmpty())
        return m_localFolder->getId();
    if (m_cloudFolder && !m_cloudFolder->getId().isEmpty())
        return m_cloudFolder->getId();
    return {};
}

int DraftFolder::getSubCount() const
{
    int count = m_localFolder ? m_localFolder->getSubCount() : 0;
    if (m_cloudFolder) {
        CloudDraftImplManager* manager = CloudDraftImplManager::instance();
        count += manager->getPureCloudDraftFolderItemCount(m_cloudFolder->getId());
        count += manager->getPureCloudDraftItemCount(m_cloudFolder->getId());
    }
    return count;
}

void DraftFolder::setDataChanged(int dataChanged)
{
    if (m_dataChanged == dataChanged)
        return;
    m_dataChanged = dataChanged;
    emit dataChangedChanged();
}

void DraftFolder::emitImgPathsChanged()
{
    emit firstImgPathChanged();
    emit secondImgPathChanged();
    emit thirdImgPathChanged();
}

void DraftFolder::setDraftFolderModel(DraftFolderModel* localDraftFolder)
{
    m_localFolder = localDraftFolder;
    emit localDraftFolderChanged();
    emitImgPathsChanged();
}

void DraftFolder::setCloudDraftFolder(CloudDraftFolder* cloudDraftFolder)
{
    m_cloudFolder = cloudDraftFolder;
    emit cloudDraftFolderChanged();
    emitImgPathsChanged();
}

QList<DraftFolderModel*> DraftFolder::getSubFolders() const
{
    return m_localFolder ? m_localFolder->getSubFolders() : QList<DraftFolderModel*>();
}

QList<DraftModel*> DraftFolder::getSubDrafts() const
{
    return m_localFolder ? m_localFolder->getSubDrafts() : QList<DraftModel*>();
}

QList<Draft*> DraftFolder::getSubDrafts2() const
{
    if (!m_localFolder && !m_cloudFolder)
        return {};
    QString folderId;
    if (m_localFolder && !m_localFolder->getId().isEmpty())
        folderId = m_localFolder->getId();
    else if (m_cloudFolder)
        folderId = m_cloudFolder->getId();
    return CloudDraftImplManager::instance()->getBeginDrafts(folderId, 3);
}

QString DraftFolder::imgPath(int index) const
{
    const QList<Draft*> drafts = getSubDrafts2();
    if (index >= drafts.size() || !drafts.at(index))
        return {};
    const QString path = drafts.at(index)->getCoverPath();
    if (!path.isNull() && !path.startsWith(QLatin1String("http")))
        return QStringLiteral("file:///") + path;
    return path;
}

} // namespace orv::app

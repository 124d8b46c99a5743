#include "component/DraftModel.h"

#include <QDebug>

namespace orv::app {

DraftModel::DraftModel(QObject* parent) : QObject(parent) {}

bool DraftModel::getIsTouguangtaiOn() const
{
    return m_draft && m_draft->isTouguangtaiOn();
}

bool DraftModel::isWigglydraw() const
{
    return m_draft && m_draft->isWigglyDraw();
}

bool DraftModel::isAnimPro() const
{
    return m_draft && m_draft->isAnimPro();
}

QString DraftModel::getId() const
{
    return m_draft ? m_draft->getId() : QString();
}

QString DraftModel::getName() const
{
    return m_draft ? m_draft->getName() : QString();
}

QString DraftModel::getCoverPath() const
{
    return m_draft ? m_draft->getCoverPath() : QString();
}

QString DraftModel::getColorSpace() const
{
    return m_draft ? m_draft->getColorSpace() : QString();
}

int DraftModel::getCoverWidth() const
{
    return m_draft ? m_draft->getCoverWidth() : 0;
}

int DraftModel::getCoverHeight() const
{
    return m_draft ? m_draft->getCoverHeight() : 0;
}

int DraftModel::getPpi() const
{
    if (!m_draft)
        return 0;
    const int ppi = m_draft->getPpi();
    qDebug().noquote() << "getPpi" << ppi;
    return ppi;
}

int DraftModel::getCanvasWidth() const
{
    return m_draft ? m_draft->getCanvasWidth() : 0;
}

int DraftModel::getCanvasHeight() const
{
    return m_draft ? m_draft->getCanvasHeight() : 0;
}

qint32 DraftModel::getTime() const
{
    // Integer division truncates toward zero, as the seconds must.
    return m_draft ? static_cast<qint32>(m_draft->getCreateTime() / 1000) : 0;
}

qint64 DraftModel::getCreateTime() const
{
    if (!m_draft)
        return 0;
    const qint64 time = m_draft->getCreateTime();
    qDebug().noquote() << "getCreateTime" << time;
    return time;
}

qint64 DraftModel::getPaintTime() const
{
    if (!m_draft)
        return 0;
    const qint64 time = m_draft->getPaintTime();
    qDebug().noquote() << "getPaintTime" << time;
    return time;
}

qint64 DraftModel::getLineCount() const
{
    if (!m_draft)
        return 0;
    const qint64 count = m_draft->getLineCount();
    qDebug().noquote() << "getLineCount" << count;
    return count;
}

qint64 DraftModel::getSize() const
{
    return m_draft ? m_draft->getSize() : 0;
}

QString DraftModel::getPath() const
{
    return m_draft ? m_draft->getPath() : QString();
}

bool DraftModel::isAutoSave() const
{
    return m_draft && m_draft->isAutoSave();
}

int DraftModel::getOwnerId() const
{
    return m_draft ? m_draft->getOwnerId() : -1;
}

int DraftModel::getImportedImageCount() const
{
    return m_draft ? m_draft->getPicCount() : 0;
}

void DraftModel::setName(const QString& name)
{
    if (!m_draft)
        return;
    m_draft->setName(name);
    emit nameChanged();
}

qint64 DraftModel::getModifyTime() const
{
    return m_draft ? m_draft->getModifyTime() : 0;
}

OrvFolder* DraftModel::parentFolder() const
{
    return m_draft ? m_draft->getParentFolder() : nullptr;
}

QString DraftModel::getParentFolderId() const
{
    OrvFolder* folder = parentFolder();
    return folder ? folder->id() : QString();
}

QString DraftModel::getFolderName() const
{
    OrvFolder* folder = parentFolder();
    return folder ? folder->name() : QString();
}

qint64 DraftModel::getRecycleTime() const
{
    return m_draft ? m_draft->getRecycleTime() : 0;
}

void DraftModel::setParentFolderId(const QString& id)
{
    if (m_parentFolderId == id)
        return;
    m_parentFolderId = id;
    emit parentFolderIdChanged();
}

void DraftModel::setFolderName(const QString& name)
{
    if (m_folderName == name)
        return;
    m_folderName = name;
    emit folderNameChanged();
}

void DraftModel::setRecycleTime(qint64 time)
{
    if (m_recycleTime == time)
        return;
    m_recycleTime = time;
    emit recycleTimeChanged();
}

} // namespace orv::app

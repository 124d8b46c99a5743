#include "manager/DraftStoreModels.h"

#include <OrvFolder.h>

namespace orv::app {

DraftModel::DraftModel(QObject* parent) : QObject(parent) {}

QString DraftModel::getId() const
{
    return m_draft ? m_draft->getId() : QString();
}

QString DraftModel::getName() const
{
    return m_draft ? m_draft->getName() : QString();
}

DraftFolderModel::DraftFolderModel(QObject* parent) : QObject(parent) {}

QString DraftFolderModel::getId() const
{
    return m_folder ? m_folder->id() : QString();
}

QString DraftFolderModel::getName() const
{
    return m_folder ? m_folder->name() : QString();
}

QList<DraftFolderModel*> DraftFolderModel::getSubFolders()
{
    QList<DraftFolderModel*> models;
    if (!m_folder)
        return models;
    for (OrvFolder* folder : m_folder->subFolders()) {
        auto* model = new DraftFolderModel(this);
        model->setIntervalFolder(folder);
        models << model;
    }
    return models;
}

NewDraftParamsModel::NewDraftParamsModel(QObject* parent) : QObject(parent) {}

} // namespace orv::app

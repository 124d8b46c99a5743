#include "cloudDraft/manager/DraftAndFolderCloudServiceTaskManager.h"

namespace orv::app {

DraftAndFolderCloudServiceTaskManager::DraftAndFolderCloudServiceTaskManager(QObject* parent) : QObject(parent) {}

DraftAndFolderCloudServiceTaskManager* DraftAndFolderCloudServiceTaskManager::instance()
{
    static DraftAndFolderCloudServiceTaskManager* manager = new DraftAndFolderCloudServiceTaskManager();
    return manager;
}

void DraftAndFolderCloudServiceTaskManager::setCallback(ICallback* callback) { m_callback = callback; }
void DraftAndFolderCloudServiceTaskManager::saveFolders(const QList<DraftFolderModel*>&) {}
void DraftAndFolderCloudServiceTaskManager::restartTasks() {}
void DraftAndFolderCloudServiceTaskManager::stopTasks() {}
void DraftAndFolderCloudServiceTaskManager::clearTasks() {}

} // namespace orv::app

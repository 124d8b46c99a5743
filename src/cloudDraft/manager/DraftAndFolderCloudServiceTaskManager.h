#pragma once

#include <QList>
#include <QObject>

namespace orv::app {

class DraftFolderModel;

// What the queued-edit replayer reports a refused edit to.
class ICallback {
public:
    virtual ~ICallback() = default;
    virtual void onTaskFailed() = 0;
};

// The replayer of queued folder and draft edits: each edit is stored as a
// row, queued, and sent to the server in order on the replayer's own pool.
class DraftAndFolderCloudServiceTaskManager : public QObject {
    Q_OBJECT
public:
    static DraftAndFolderCloudServiceTaskManager* instance();

    void setCallback(ICallback* callback);
    // Queues the creation of these folders on the server (one path, each the
    // parent of the next).
    void saveFolders(const QList<DraftFolderModel*>& folders);
    // Lowers the stop flag and replays what is queued.
    void restartTasks();
    // Raises the stop flag and cancels the run.
    void stopTasks();
    // stopTasks, then drops every queued edit.
    void clearTasks();

private:
    explicit DraftAndFolderCloudServiceTaskManager(QObject* parent = nullptr);
    ICallback* m_callback = nullptr;
};

} // namespace orv::app

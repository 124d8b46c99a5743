#pragma once

#include <QObject>

namespace orv::app {

class CloudDraftDao;
class CloudDraftFileDao;
class CloudDraftFolderDao;
class DraftCloudFileTaskDao;
class DraftCloudServiceRecordDao;

// Holds the one access object of each cloud draft table for the process.
// Safe to reach first from any thread.
class CloudDraftDaoManager : public QObject {
    Q_OBJECT

public:
    static CloudDraftDaoManager* instance();

    CloudDraftDao* getCloudDraftDao() const { return m_draftDao; }
    CloudDraftFileDao* getCloudDraftFileDao() const { return m_fileDao; }
    CloudDraftFolderDao* getCloudDraftFolderDao() const { return m_folderDao; }
    DraftCloudFileTaskDao* getDraftCloudFileTaskDao() const { return m_taskDao; }
    DraftCloudServiceRecordDao* getDraftCloudServiceRecordDao() const { return m_recordDao; }

private:
    explicit CloudDraftDaoManager(QObject* parent = nullptr);

    CloudDraftDao* m_draftDao;
    CloudDraftFileDao* m_fileDao;
    CloudDraftFolderDao* m_folderDao;
    DraftCloudFileTaskDao* m_taskDao;
    DraftCloudServiceRecordDao* m_recordDao;
};

} // namespace orv::app

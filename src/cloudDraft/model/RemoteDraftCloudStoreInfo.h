#pragma once

#include <QObject>
#include <QString>

namespace orv::app {

// The user's cloud storage record: versions of the folder tree and the draft
// list, the quota and the last synchronisation. Every setter emits, even for
// an equal value, so a reload always tells the screens.
class RemoteDraftCloudStoreInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(int userId READ userId WRITE setUserId NOTIFY userIdChanged)
    Q_PROPERTY(int folderVersion READ folderVersion WRITE setFolderVersion NOTIFY folderVersionChanged)
    Q_PROPERTY(int draftListVersion READ draftListVersion WRITE setDraftListVersion NOTIFY draftListVersionChanged)
    Q_PROPERTY(qint64 allFileSize READ allFileSize WRITE setAllFileSize NOTIFY allFileSizeChanged)
    Q_PROPERTY(int allFileCount READ allFileCount WRITE setAllFileCount NOTIFY allFileCountChanged)
    Q_PROPERTY(QString createTime READ createTime WRITE setCreateTime NOTIFY createTimeChanged)
    Q_PROPERTY(qint64 maxSize READ maxSize WRITE setMaxSize NOTIFY maxSizeChanged)
    Q_PROPERTY(qint64 freeSize READ freeSize WRITE setFreeSize NOTIFY freeSizeChanged)
    Q_PROPERTY(qint64 syncTime READ syncTime WRITE setSyncTime NOTIFY syncTimeChanged)

public:
    explicit RemoteDraftCloudStoreInfo(QObject* parent = nullptr) : QObject(parent) {}

    int userId() const { return m_userId; }
    void setUserId(int v) { m_userId = v; emit userIdChanged(); }
    int folderVersion() const { return m_folderVersion; }
    void setFolderVersion(int v) { m_folderVersion = v; emit folderVersionChanged(); }
    int draftListVersion() const { return m_draftListVersion; }
    void setDraftListVersion(int v) { m_draftListVersion = v; emit draftListVersionChanged(); }
    qint64 allFileSize() const { return m_allFileSize; }
    void setAllFileSize(qint64 v) { m_allFileSize = v; emit allFileSizeChanged(); }
    int allFileCount() const { return m_allFileCount; }
    void setAllFileCount(int v) { m_allFileCount = v; emit allFileCountChanged(); }
    QString createTime() const { return m_createTime; }
    void setCreateTime(const QString& v) { m_createTime = v; emit createTimeChanged(); }
    qint64 maxSize() const { return m_maxSize; }
    void setMaxSize(qint64 v) { m_maxSize = v; emit maxSizeChanged(); }
    qint64 freeSize() const { return m_freeSize; }
    void setFreeSize(qint64 v) { m_freeSize = v; emit freeSizeChanged(); }
    qint64 syncTime() const { return m_syncTime; }
    void setSyncTime(qint64 v) { m_syncTime = v; emit syncTimeChanged(); }

signals:
    void userIdChanged();
    void folderVersionChanged();
    void draftListVersionChanged();
    void allFileSizeChanged();
    void allFileCountChanged();
    void createTimeChanged();
    void maxSizeChanged();
    void freeSizeChanged();
    void syncTimeChanged();

private:
    int m_userId = 0;
    int m_folderVersion = 0;
    int m_draftListVersion = 0;
    qint64 m_allFileSize = 0;
    int m_allFileCount = 0;
    QString m_createTime;
    qint64 m_maxSize = 0;
    qint64 m_freeSize = 0;
    qint64 m_syncTime = 0;
};

} // namespace orv::app

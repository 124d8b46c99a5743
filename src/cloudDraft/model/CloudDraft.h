#pragma once

#include <QObject>
#include <QString>

namespace orv::app {

// A cloud draft record's values without the object: what a worker reads
// from the database or the server and hands on.
struct CloudDraftFields {
    QString draftId;
    qint64 remoteDraftId = 0;
    qint64 remoteParentId = 0;
    int userId = 0;
    int draftType = 0;
    qint64 version = 0;
    int height = 0;
    int width = 0;
    QString title;
    QString cover;
    qint64 fileSize = 0;
    QString parentId;
    qint64 createTime = 0;
    qint64 modifyTime = 0;
    qint64 updateTime = 0;
    qint64 recycleTime = 0;
    QString recycleId;
    qint64 localVersion = 0;
    qint64 uploadVersion = 0;
    qint64 downloadVersion = 0;
    QString downloadCloudFileList;
    bool isDelete = false;
};

// One cloud draft as the program knows it locally; one row of the cloud_draft table.
// Every setter stores and emits, even when the value does not change.
class CloudDraft : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString draftId READ getDraftId WRITE setDraftId NOTIFY draftIdChanged)
    Q_PROPERTY(qint64 remoteDraftId READ getRemoteDraftId WRITE setRemoteDraftId NOTIFY remoteDraftIdChanged)
    Q_PROPERTY(qint64 remoteParentId READ getRemoteParentId WRITE setRemoteParentId NOTIFY remoteParentIdChanged)
    Q_PROPERTY(int userId READ getUserId WRITE setUserId NOTIFY userIdChanged)
    Q_PROPERTY(int draftType READ getDraftType WRITE setDraftType NOTIFY draftTypeChanged)
    Q_PROPERTY(qint64 version READ getVersion WRITE setVersion NOTIFY versionChanged)
    Q_PROPERTY(int height READ getHeight WRITE setHeight NOTIFY heightChanged)
    Q_PROPERTY(int width READ getWidth WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(QString title READ getTitle WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString cover READ getCover WRITE setCover NOTIFY coverChanged)
    Q_PROPERTY(qint64 fileSize READ getFileSize WRITE setFileSize NOTIFY fileSizeChanged)
    Q_PROPERTY(QString parentId READ getParentId WRITE setParentId NOTIFY parentIdChanged)
    Q_PROPERTY(qint64 createTime READ getCreateTime WRITE setCreateTime NOTIFY createTimeChanged)
    Q_PROPERTY(qint64 modifyTime READ getModifyTime WRITE setModifyTime NOTIFY modifyTimeChanged)
    Q_PROPERTY(qint64 updateTime READ getUpdateTime WRITE setUpdateTime NOTIFY updateTimeChanged)
    Q_PROPERTY(qint64 recycleTime READ getRecycleTime WRITE setRecycleTime NOTIFY recycleTimeChanged)
    Q_PROPERTY(QString recycleId READ getRecycleId WRITE setRecycleId NOTIFY recycleIdChanged)
    Q_PROPERTY(qint64 localVersion READ getLocalVersion WRITE setLocalVersion NOTIFY localVersionChanged)
    Q_PROPERTY(qint64 uploadVersion READ getUploadVersion WRITE setUploadVersion NOTIFY uploadVersionChanged)
    Q_PROPERTY(qint64 downloadVersion READ getDownloadVersion WRITE setDownloadVersion NOTIFY downloadVersionChanged)
    Q_PROPERTY(QString downloadCloudFileList READ getDownloadCloudFileList WRITE setDownloadCloudFileList NOTIFY downloadCloudFileListChanged)
    Q_PROPERTY(bool isDelete READ getIsDelete WRITE setIsDelete NOTIFY isDeleteChanged)

public:
    explicit CloudDraft(QObject* parent = nullptr);

    CloudDraftFields fields() const;
    // Takes the values over; only those that differ change and signal.
    // True when any did.
    bool takeFields(const CloudDraftFields& values);

    QString getDraftId() const { return m_draftId; }
    qint64 getRemoteDraftId() const { return m_remoteDraftId; }
    qint64 getRemoteParentId() const { return m_remoteParentId; }
    int getUserId() const { return m_userId; }
    int getDraftType() const { return m_draftType; }
    qint64 getVersion() const { return m_version; }
    int getHeight() const { return m_height; }
    int getWidth() const { return m_width; }
    QString getTitle() const { return m_title; }
    QString getCover() const { return m_cover; }
    qint64 getFileSize() const { return m_fileSize; }
    QString getParentId() const { return m_parentId; }
    qint64 getCreateTime() const { return m_createTime; }
    qint64 getModifyTime() const { return m_modifyTime; }
    qint64 getUpdateTime() const { return m_updateTime; }
    qint64 getRecycleTime() const { return m_recycleTime; }
    QString getRecycleId() const { return m_recycleId; }
    qint64 getLocalVersion() const { return m_localVersion; }
    qint64 getUploadVersion() const { return m_uploadVersion; }
    qint64 getDownloadVersion() const { return m_downloadVersion; }
    QString getDownloadCloudFileList() const { return m_downloadCloudFileList; }
    bool getIsDelete() const { return m_isDelete; }

    void setDraftId(const QString& value);
    void setRemoteDraftId(qint64 value);
    void setRemoteParentId(qint64 value);
    void setUserId(int value);
    void setDraftType(int value);
    void setVersion(qint64 value);
    void setHeight(int value);
    void setWidth(int value);
    void setTitle(const QString& value);
    void setCover(const QString& value);
    void setFileSize(qint64 value);
    void setParentId(const QString& value);
    void setCreateTime(qint64 value);
    void setModifyTime(qint64 value);
    void setUpdateTime(qint64 value);
    void setRecycleTime(qint64 value);
    void setRecycleId(const QString& value);
    void setLocalVersion(qint64 value);
    void setUploadVersion(qint64 value);
    void setDownloadVersion(qint64 value);
    void setDownloadCloudFileList(const QString& value);
    void setIsDelete(bool value);

public slots:
    // The screens call these.
    bool hasNewVersion() const { return m_localVersion != m_version; }
    void updateUploadVersion();
    void clearLocalVersion();
    void clearUploadVersion();
    // Clears the download version and then the list of files on disk.
    void clearDownloadVersion();
    void clearLocalVersions();

public:
    // Makes the record local-only again; only the download fields signal.
    void resetRemoteState();
    // Takes the server's view of the same draft; a record of another
    // remote id changes nothing.
    void copyRemoteValues(const CloudDraft& other);
    // These three change the fields without signals of their own.
    void setDownloadInfo(qint64 version, const QString& fileList);
    void updateLocalVersion(bool afterUpload, qint64 version);

signals:
    void draftIdChanged();
    void remoteDraftIdChanged();
    void remoteParentIdChanged();
    void userIdChanged();
    void draftTypeChanged();
    void versionChanged();
    void heightChanged();
    void widthChanged();
    void titleChanged();
    void coverChanged();
    void fileSizeChanged();
    void parentIdChanged();
    void createTimeChanged();
    void modifyTimeChanged();
    void updateTimeChanged();
    void recycleTimeChanged();
    void recycleIdChanged();
    void localVersionChanged();
    void uploadVersionChanged();
    void downloadVersionChanged();
    void downloadCloudFileListChanged();
    void isDeleteChanged();

private:
    QString m_draftId;
    qint64 m_remoteDraftId = 0;
    qint64 m_remoteParentId = 0;
    int m_userId = 0;
    int m_draftType = 0;
    qint64 m_version = 0;
    int m_height = 0;
    int m_width = 0;
    QString m_title;
    QString m_cover;
    qint64 m_fileSize = 0;
    QString m_parentId;
    qint64 m_createTime = 0;
    qint64 m_modifyTime = 0;
    qint64 m_updateTime = 0;
    qint64 m_recycleTime = 0;
    QString m_recycleId;
    qint64 m_localVersion = 0;
    qint64 m_uploadVersion = 0;
    qint64 m_downloadVersion = 0;
    QString m_downloadCloudFileList;
    bool m_isDelete = false;
};

} // namespace orv::app

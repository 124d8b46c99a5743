#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace orv::app {

class CloudDraftFile;

// One file of a draft as the server lists it.
class RemoteCloudDraftFile : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 id READ id WRITE setId NOTIFY idChanged)
    Q_PROPERTY(QString localPath READ localPath WRITE setLocalPath NOTIFY localPathChanged)
    Q_PROPERTY(QString cloudPath READ cloudPath WRITE setCloudPath NOTIFY cloudPathChanged)
    Q_PROPERTY(qint64 fileSize READ fileSize WRITE setFileSize NOTIFY fileSizeChanged)
    Q_PROPERTY(int draftId READ draftId WRITE setDraftId NOTIFY draftIdChanged)
    Q_PROPERTY(int userId READ userId WRITE setUserId NOTIFY userIdChanged)
    Q_PROPERTY(int version READ version WRITE setVersion NOTIFY versionChanged)

public:
    explicit RemoteCloudDraftFile(QObject* parent = nullptr) : QObject(parent) {}

    qint64 id() const { return m_id; }
    void setId(qint64 v)
    {
        if (m_id == v)
            return;
        m_id = v;
        emit idChanged();
    }
    QString localPath() const { return m_localPath; }
    void setLocalPath(const QString& v)
    {
        if (m_localPath == v)
            return;
        m_localPath = v;
        emit localPathChanged();
    }
    QString cloudPath() const { return m_cloudPath; }
    void setCloudPath(const QString& v)
    {
        if (m_cloudPath == v)
            return;
        m_cloudPath = v;
        emit cloudPathChanged();
    }
    qint64 fileSize() const { return m_fileSize; }
    void setFileSize(qint64 v)
    {
        if (m_fileSize == v)
            return;
        m_fileSize = v;
        emit fileSizeChanged();
    }
    int draftId() const { return m_draftId; }
    void setDraftId(int v)
    {
        if (m_draftId == v)
            return;
        m_draftId = v;
        emit draftIdChanged();
    }
    int userId() const { return m_userId; }
    void setUserId(int v)
    {
        if (m_userId == v)
            return;
        m_userId = v;
        emit userIdChanged();
    }
    int version() const { return m_version; }
    void setVersion(int v)
    {
        if (m_version == v)
            return;
        m_version = v;
        emit versionChanged();
    }

    // A new local file record (no parent) of this server file, for the
    // given local draft id and version.
    CloudDraftFile* toCloudDraftFile(const QString& draftId, qint64 version) const;

signals:
    void idChanged();
    void localPathChanged();
    void cloudPathChanged();
    void fileSizeChanged();
    void draftIdChanged();
    void userIdChanged();
    void versionChanged();

private:
    qint64 m_id = 0;
    QString m_localPath;
    QString m_cloudPath;
    qint64 m_fileSize = 0;
    int m_draftId = 0;
    int m_userId = 0;
    int m_version = 0;
};
// A draft as the server lists it. Times are the server's texts.
class RemoteCloudDraft : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 id READ id WRITE setId NOTIFY idChanged)
    Q_PROPERTY(int userId READ userId WRITE setUserId NOTIFY userIdChanged)
    Q_PROPERTY(QString draftName READ draftName WRITE setDraftName NOTIFY draftNameChanged)
    Q_PROPERTY(QString localDraftId READ localDraftId WRITE setLocalDraftId NOTIFY localDraftIdChanged)
    Q_PROPERTY(QString parentLocalId READ parentLocalId WRITE setParentLocalId NOTIFY parentLocalIdChanged)
    Q_PROPERTY(qint64 parentId READ parentId WRITE setParentId NOTIFY parentIdChanged)
    Q_PROPERTY(qint64 version READ version WRITE setVersion NOTIFY versionChanged)
    Q_PROPERTY(int width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(int height READ height WRITE setHeight NOTIFY heightChanged)
    Q_PROPERTY(QString coverUrl READ coverUrl WRITE setCoverUrl NOTIFY coverUrlChanged)
    Q_PROPERTY(QString createTime READ createTime WRITE setCreateTime NOTIFY createTimeChanged)
    Q_PROPERTY(QString lastUpdateTime READ lastUpdateTime WRITE setLastUpdateTime NOTIFY lastUpdateTimeChanged)
    Q_PROPERTY(qint64 localSaveTime READ localSaveTime WRITE setLocalSaveTime NOTIFY localSaveTimeChanged)
    Q_PROPERTY(int fileCount READ fileCount WRITE setFileCount NOTIFY fileCountChanged)
    Q_PROPERTY(qint64 fileSize READ fileSize WRITE setFileSize NOTIFY fileSizeChanged)
    Q_PROPERTY(qint64 draftId READ draftId WRITE setDraftId NOTIFY draftIdChanged)
    Q_PROPERTY(int draftType READ draftType WRITE setDraftType NOTIFY draftTypeChanged)

public:
    explicit RemoteCloudDraft(QObject* parent = nullptr) : QObject(parent) {}

    qint64 id() const { return m_id; }
    void setId(qint64 v)
    {
        if (m_id == v)
            return;
        m_id = v;
        emit idChanged();
    }
    int userId() const { return m_userId; }
    void setUserId(int v)
    {
        if (m_userId == v)
            return;
        m_userId = v;
        emit userIdChanged();
    }
    QString draftName() const { return m_draftName; }
    void setDraftName(const QString& v)
    {
        if (m_draftName == v)
            return;
        m_draftName = v;
        emit draftNameChanged();
    }
    QString localDraftId() const { return m_localDraftId; }
    void setLocalDraftId(const QString& v)
    {
        if (m_localDraftId == v)
            return;
        m_localDraftId = v;
        emit localDraftIdChanged();
    }
    QString parentLocalId() const { return m_parentLocalId; }
    void setParentLocalId(const QString& v)
    {
        if (m_parentLocalId == v)
            return;
        m_parentLocalId = v;
        emit parentLocalIdChanged();
    }
    qint64 parentId() const { return m_parentId; }
    void setParentId(qint64 v)
    {
        if (m_parentId == v)
            return;
        m_parentId = v;
        emit parentIdChanged();
    }
    qint64 version() const { return m_version; }
    void setVersion(qint64 v)
    {
        if (m_version == v)
            return;
        m_version = v;
        emit versionChanged();
    }
    int width() const { return m_width; }
    void setWidth(int v)
    {
        if (m_width == v)
            return;
        m_width = v;
        emit widthChanged();
    }
    int height() const { return m_height; }
    void setHeight(int v)
    {
        if (m_height == v)
            return;
        m_height = v;
        emit heightChanged();
    }
    QString coverUrl() const { return m_coverUrl; }
    void setCoverUrl(const QString& v)
    {
        if (m_coverUrl == v)
            return;
        m_coverUrl = v;
        emit coverUrlChanged();
    }
    QString createTime() const { return m_createTime; }
    void setCreateTime(const QString& v)
    {
        if (m_createTime == v)
            return;
        m_createTime = v;
        emit createTimeChanged();
    }
    QString lastUpdateTime() const { return m_lastUpdateTime; }
    void setLastUpdateTime(const QString& v)
    {
        if (m_lastUpdateTime == v)
            return;
        m_lastUpdateTime = v;
        emit lastUpdateTimeChanged();
    }
    qint64 localSaveTime() const { return m_localSaveTime; }
    void setLocalSaveTime(qint64 v)
    {
        if (m_localSaveTime == v)
            return;
        m_localSaveTime = v;
        emit localSaveTimeChanged();
    }
    int fileCount() const { return m_fileCount; }
    void setFileCount(int v)
    {
        if (m_fileCount == v)
            return;
        m_fileCount = v;
        emit fileCountChanged();
    }
    qint64 fileSize() const { return m_fileSize; }
    void setFileSize(qint64 v)
    {
        if (m_fileSize == v)
            return;
        m_fileSize = v;
        emit fileSizeChanged();
    }
    qint64 draftId() const { return m_draftId; }
    void setDraftId(qint64 v)
    {
        if (m_draftId == v)
            return;
        m_draftId = v;
        emit draftIdChanged();
    }
    int draftType() const { return m_draftType; }
    void setDraftType(int v)
    {
        if (m_draftType == v)
            return;
        m_draftType = v;
        emit draftTypeChanged();
    }

signals:
    void idChanged();
    void userIdChanged();
    void draftNameChanged();
    void localDraftIdChanged();
    void parentLocalIdChanged();
    void parentIdChanged();
    void versionChanged();
    void widthChanged();
    void heightChanged();
    void coverUrlChanged();
    void createTimeChanged();
    void lastUpdateTimeChanged();
    void localSaveTimeChanged();
    void fileCountChanged();
    void fileSizeChanged();
    void draftIdChanged();
    void draftTypeChanged();

private:
    qint64 m_id = 0;
    int m_userId = 0;
    QString m_draftName;
    QString m_localDraftId;
    QString m_parentLocalId;
    qint64 m_parentId = 0;
    qint64 m_version = 0;
    int m_width = 0;
    int m_height = 0;
    QString m_coverUrl;
    QString m_createTime;
    QString m_lastUpdateTime;
    qint64 m_localSaveTime = 0;
    int m_fileCount = 0;
    qint64 m_fileSize = 0;
    qint64 m_draftId = 0;
    int m_draftType = 0;
};
// A server draft with its files and the version counters of a save reply.
// It owns its file records: they are deleted with it.
class RemoteCloudDraftWithFile : public RemoteCloudDraft {
    Q_OBJECT

public:
    explicit RemoteCloudDraftWithFile(QObject* parent = nullptr) : RemoteCloudDraft(parent) {}
    ~RemoteCloudDraftWithFile() override;

    int draftListVersion() const { return m_draftListVersion; }
    void setDraftListVersion(int v) { m_draftListVersion = v; }
    int draftVersion() const { return m_draftVersion; }
    void setDraftVersion(int v) { m_draftVersion = v; }
    const QList<RemoteCloudDraftFile*>& files() const { return m_files; }
    // Takes the files over; the ones held before are deleted unless listed again.
    void setFiles(const QList<RemoteCloudDraftFile*>& files);

private:
    int m_draftListVersion = 0;
    int m_draftVersion = 0;
    QList<RemoteCloudDraftFile*> m_files;
};

} // namespace orv::app

#pragma once

#include <QMap>
#include <QObject>
#include <QString>

namespace orv::app {

// A folder as the server lists it. Times are the server's texts.
class RemoteCloudDraftFolder : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 id READ id WRITE setId NOTIFY idChanged)
    Q_PROPERTY(QString folderName READ folderName WRITE setFolderName NOTIFY folderNameChanged)
    Q_PROPERTY(qint64 parentId READ parentId WRITE setParentId NOTIFY parentIdChanged)
    Q_PROPERTY(QString localFolderId READ localFolderId WRITE setLocalFolderId NOTIFY localFolderIdChanged)
    Q_PROPERTY(QString localParentFolderId READ localParentFolderId WRITE setLocalParentFolderId NOTIFY localParentFolderIdChanged)
    Q_PROPERTY(QString createTime READ createTime WRITE setCreateTime NOTIFY createTimeChanged)
    Q_PROPERTY(QString lastUpdateTime READ lastUpdateTime WRITE setLastUpdateTime NOTIFY lastUpdateTimeChanged)
    Q_PROPERTY(int userId READ userId WRITE setUserId NOTIFY userIdChanged)

public:
    explicit RemoteCloudDraftFolder(QObject* parent = nullptr) : QObject(parent) {}

    qint64 id() const { return m_id; }
    void setId(qint64 v)
    {
        if (m_id == v)
            return;
        m_id = v;
        emit idChanged();
    }
    QString folderName() const { return m_folderName; }
    void setFolderName(const QString& v)
    {
        if (m_folderName == v)
            return;
        m_folderName = v;
        emit folderNameChanged();
    }
    qint64 parentId() const { return m_parentId; }
    void setParentId(qint64 v)
    {
        if (m_parentId == v)
            return;
        m_parentId = v;
        emit parentIdChanged();
    }
    QString localFolderId() const { return m_localFolderId; }
    void setLocalFolderId(const QString& v)
    {
        if (m_localFolderId == v)
            return;
        m_localFolderId = v;
        emit localFolderIdChanged();
    }
    QString localParentFolderId() const { return m_localParentFolderId; }
    void setLocalParentFolderId(const QString& v)
    {
        if (m_localParentFolderId == v)
            return;
        m_localParentFolderId = v;
        emit localParentFolderIdChanged();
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
    int userId() const { return m_userId; }
    void setUserId(int v)
    {
        if (m_userId == v)
            return;
        m_userId = v;
        emit userIdChanged();
    }

signals:
    void idChanged();
    void folderNameChanged();
    void parentIdChanged();
    void localFolderIdChanged();
    void localParentFolderIdChanged();
    void createTimeChanged();
    void lastUpdateTimeChanged();
    void userIdChanged();

private:
    qint64 m_id = 0;
    QString m_folderName;
    qint64 m_parentId = 0;
    QString m_localFolderId;
    QString m_localParentFolderId;
    QString m_createTime;
    QString m_lastUpdateTime;
    int m_userId = 0;
};
// The version counters a move returns, with each moved draft's version.
class RemoteVersionInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(int folderVersion READ folderVersion WRITE setFolderVersion NOTIFY folderVersionChanged)
    Q_PROPERTY(int draftListVersion READ draftListVersion WRITE setDraftListVersion NOTIFY draftListVersionChanged)

public:
    explicit RemoteVersionInfo(QObject* parent = nullptr) : QObject(parent) {}

    int folderVersion() const { return m_folderVersion; }
    void setFolderVersion(int v)
    {
        if (m_folderVersion == v)
            return;
        m_folderVersion = v;
        emit folderVersionChanged();
    }
    int draftListVersion() const { return m_draftListVersion; }
    void setDraftListVersion(int v)
    {
        if (m_draftListVersion == v)
            return;
        m_draftListVersion = v;
        emit draftListVersionChanged();
    }

    // Server draft id to that draft's version.
    QMap<qint64, int> draftVersions() const { return m_draftVersions; }
    void setDraftVersions(const QMap<qint64, int>& v)
    {
        if (m_draftVersions == v)
            return;
        m_draftVersions = v;
        emit draftVersionsChanged();
    }

signals:
    void folderVersionChanged();
    void draftListVersionChanged();
    void draftVersionsChanged();

private:
    int m_folderVersion = 0;
    int m_draftListVersion = 0;
    QMap<qint64, int> m_draftVersions;
};
// The body of a folder creation request.
class RequestBodyCreateFolder : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString localFolderId READ localFolderId WRITE setLocalFolderId NOTIFY localFolderIdChanged)
    Q_PROPERTY(QString localParentId READ localParentId WRITE setLocalParentId NOTIFY localParentIdChanged)
    Q_PROPERTY(qint64 parentId READ parentId WRITE setParentId NOTIFY parentIdChanged)

public:
    explicit RequestBodyCreateFolder(QObject* parent = nullptr) : QObject(parent) {}

    QString name() const { return m_name; }
    void setName(const QString& v)
    {
        if (m_name == v)
            return;
        m_name = v;
        emit nameChanged();
    }
    QString localFolderId() const { return m_localFolderId; }
    void setLocalFolderId(const QString& v)
    {
        if (m_localFolderId == v)
            return;
        m_localFolderId = v;
        emit localFolderIdChanged();
    }
    QString localParentId() const { return m_localParentId; }
    void setLocalParentId(const QString& v)
    {
        if (m_localParentId == v)
            return;
        m_localParentId = v;
        emit localParentIdChanged();
    }
    qint64 parentId() const { return m_parentId; }
    void setParentId(qint64 v)
    {
        if (m_parentId == v)
            return;
        m_parentId = v;
        emit parentIdChanged();
    }

signals:
    void nameChanged();
    void localFolderIdChanged();
    void localParentIdChanged();
    void parentIdChanged();

private:
    QString m_name;
    QString m_localFolderId;
    QString m_localParentId;
    qint64 m_parentId = 0;
};
} // namespace orv::app

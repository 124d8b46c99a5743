#pragma once

#include <QObject>
#include <QString>

namespace orv::app {

// A cloud folder record's values without the object.
struct CloudDraftFolderFields {
    QString id;
    QString parentId;
    qint64 remoteId = 0;
    qint64 remoteParentId = 0;
    int version = 0;
    QString name;
    qint64 createTime = 0;
    qint64 modifyTime = 0;
    int userId = 0;
    qint64 recycleTime = 0;
    QString recycleId;
    bool isShow = false;
    bool isDelete = false;
};

// One cloud folder; one row of cloud_draft_folder.
// Every setter stores and emits, even when the value does not change.
class CloudDraftFolder : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString id READ getId WRITE setId NOTIFY idChanged)
    Q_PROPERTY(QString parentId READ getParentId WRITE setParentId NOTIFY parentIdChanged)
    Q_PROPERTY(qint64 remoteId READ getRemoteId WRITE setRemoteId NOTIFY remoteIdChanged)
    Q_PROPERTY(qint64 remoteParentId READ getRemoteParentId WRITE setRemoteParentId NOTIFY remoteParentIdChanged)
    Q_PROPERTY(int version READ getVersion WRITE setVersion NOTIFY versionChanged)
    Q_PROPERTY(QString name READ getName WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(qint64 createTime READ getCreateTime WRITE setCreateTime NOTIFY createTimeChanged)
    Q_PROPERTY(qint64 modifyTime READ getModifyTime WRITE setModifyTime NOTIFY modifyTimeChanged)
    Q_PROPERTY(int userId READ getUserId WRITE setUserId NOTIFY userIdChanged)
    Q_PROPERTY(qint64 recycleTime READ getRecycleTime WRITE setRecycleTime NOTIFY recycleTimeChanged)
    Q_PROPERTY(QString recycleId READ getRecycleId WRITE setRecycleId NOTIFY recycleIdChanged)
    Q_PROPERTY(bool isShow READ getIsShow WRITE setIsShow NOTIFY isShowChanged)
    Q_PROPERTY(bool isDelete READ getIsDelete WRITE setIsDelete NOTIFY isDeleteChanged)

public:
    explicit CloudDraftFolder(QObject* parent = nullptr);

    CloudDraftFolderFields fields() const;
    // Takes the values over; only those that differ change and signal.
    // True when any did.
    bool takeFields(const CloudDraftFolderFields& values);

    QString getId() const { return m_id; }
    QString getParentId() const { return m_parentId; }
    qint64 getRemoteId() const { return m_remoteId; }
    qint64 getRemoteParentId() const { return m_remoteParentId; }
    int getVersion() const { return m_version; }
    QString getName() const { return m_name; }
    qint64 getCreateTime() const { return m_createTime; }
    qint64 getModifyTime() const { return m_modifyTime; }
    int getUserId() const { return m_userId; }
    qint64 getRecycleTime() const { return m_recycleTime; }
    QString getRecycleId() const { return m_recycleId; }
    bool getIsShow() const { return m_isShow; }
    bool getIsDelete() const { return m_isDelete; }

    void setId(const QString& value);
    void setParentId(const QString& value);
    void setRemoteId(qint64 value);
    void setRemoteParentId(qint64 value);
    void setVersion(int value);
    void setName(const QString& value);
    void setCreateTime(qint64 value);
    void setModifyTime(qint64 value);
    void setUserId(int value);
    void setRecycleTime(qint64 value);
    void setRecycleId(const QString& value);
    void setIsShow(bool value);
    void setIsDelete(bool value);

signals:
    void idChanged();
    void parentIdChanged();
    void remoteIdChanged();
    void remoteParentIdChanged();
    void versionChanged();
    void nameChanged();
    void createTimeChanged();
    void modifyTimeChanged();
    void userIdChanged();
    void recycleTimeChanged();
    void recycleIdChanged();
    void isShowChanged();
    void isDeleteChanged();

private:
    QString m_id;
    QString m_parentId;
    qint64 m_remoteId = 0;
    qint64 m_remoteParentId = 0;
    int m_version = 0;
    QString m_name;
    qint64 m_createTime = 0;
    qint64 m_modifyTime = 0;
    int m_userId = 0;
    qint64 m_recycleTime = 0;
    QString m_recycleId;
    bool m_isShow = false;
    bool m_isDelete = false;
};

} // namespace orv::app

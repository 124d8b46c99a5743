#pragma once

#include <QObject>
#include <QString>

namespace orv::app {
// One file of a cloud draft as it lies in the object store; one row of cloud_draft_file.
// Every setter stores and emits, even when the value does not change.
class CloudDraftFile : public QObject {
    Q_OBJECT
    Q_PROPERTY(int id READ getId WRITE setId NOTIFY idChanged)
    Q_PROPERTY(int userId READ getUserId WRITE setUserId NOTIFY userIdChanged)
    Q_PROPERTY(qint64 version READ getVersion WRITE setVersion NOTIFY versionChanged)
    Q_PROPERTY(qint64 fileLength READ getFileLength WRITE setFileLength NOTIFY fileLengthChanged)
    Q_PROPERTY(QString draftId READ getDraftId WRITE setDraftId NOTIFY draftIdChanged)
    Q_PROPERTY(QString md5 READ getMd5 WRITE setMd5 NOTIFY md5Changed)
    Q_PROPERTY(QString localPath READ getLocalPath WRITE setLocalPath NOTIFY localPathChanged)
    Q_PROPERTY(QString cloudPath READ getCloudPath WRITE setCloudPath NOTIFY cloudPathChanged)

public:
    explicit CloudDraftFile(QObject* parent = nullptr);

    int getId() const { return m_id; }
    int getUserId() const { return m_userId; }
    qint64 getVersion() const { return m_version; }
    qint64 getFileLength() const { return m_fileLength; }
    QString getDraftId() const { return m_draftId; }
    QString getMd5() const { return m_md5; }
    QString getLocalPath() const { return m_localPath; }
    QString getCloudPath() const { return m_cloudPath; }

    void setId(int value);
    void setUserId(int value);
    void setVersion(qint64 value);
    void setFileLength(qint64 value);
    void setDraftId(const QString& value);
    void setMd5(const QString& value);
    void setLocalPath(const QString& value);
    void setCloudPath(const QString& value);

signals:
    void idChanged();
    void userIdChanged();
    void versionChanged();
    void fileLengthChanged();
    void draftIdChanged();
    void md5Changed();
    void localPathChanged();
    void cloudPathChanged();

private:
    int m_id = -1;
    int m_userId = -1;
    qint64 m_version = -1;
    qint64 m_fileLength = 0;
    QString m_draftId;
    QString m_md5;
    QString m_localPath;
    QString m_cloudPath;
};

} // namespace orv::app

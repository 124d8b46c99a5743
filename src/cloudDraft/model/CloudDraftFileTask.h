#pragma once

#include <QObject>
#include <QString>

namespace orv::app {
// One upload or download of one draft file; one row of cloud_draft_file_task.
// Every setter stores and emits, even when the value does not change.
class CloudDraftFileTask : public QObject {
    Q_OBJECT
    Q_PROPERTY(int id READ getId WRITE setId NOTIFY idChanged)
    Q_PROPERTY(int userId READ getUserId WRITE setUserId NOTIFY userIdChanged)
    Q_PROPERTY(QString draftId READ getDraftId WRITE setDraftId NOTIFY draftIdChanged)
    Q_PROPERTY(qint64 version READ getVersion WRITE setVersion NOTIFY versionChanged)
    Q_PROPERTY(QString md5 READ getMd5 WRITE setMd5 NOTIFY md5Changed)
    Q_PROPERTY(qint64 fileLength READ getFileLength WRITE setFileLength NOTIFY fileLengthChanged)
    Q_PROPERTY(QString localPath READ getLocalPath WRITE setLocalPath NOTIFY localPathChanged)
    Q_PROPERTY(QString localUploadTmpPath READ getLocalUploadTmpPath WRITE setLocalUploadTmpPath NOTIFY localUploadTmpPathChanged)
    Q_PROPERTY(QString cloudPath READ getCloudPath WRITE setCloudPath NOTIFY cloudPathChanged)
    Q_PROPERTY(int status READ getStatus WRITE setStatus NOTIFY statusChanged)
    Q_PROPERTY(qint64 currentLength READ getCurrentLength WRITE setCurrentLength NOTIFY currentLengthChanged)
    Q_PROPERTY(bool isUpload READ getIsUpload WRITE setIsUpload NOTIFY isUploadChanged)

public:
    explicit CloudDraftFileTask(QObject* parent = nullptr);

    int getId() const { return m_id; }
    int getUserId() const { return m_userId; }
    QString getDraftId() const { return m_draftId; }
    qint64 getVersion() const { return m_version; }
    QString getMd5() const { return m_md5; }
    qint64 getFileLength() const { return m_fileLength; }
    QString getLocalPath() const { return m_localPath; }
    QString getLocalUploadTmpPath() const { return m_localUploadTmpPath; }
    QString getCloudPath() const { return m_cloudPath; }
    int getStatus() const { return m_status; }
    qint64 getCurrentLength() const { return m_currentLength; }
    bool getIsUpload() const { return m_isUpload; }

    void setId(int value);
    void setUserId(int value);
    void setDraftId(const QString& value);
    void setVersion(qint64 value);
    void setMd5(const QString& value);
    void setFileLength(qint64 value);
    void setLocalPath(const QString& value);
    void setLocalUploadTmpPath(const QString& value);
    void setCloudPath(const QString& value);
    void setStatus(int value);
    void setCurrentLength(qint64 value);
    void setIsUpload(bool value);

    // Where the transfer writes: the object key for an upload, the local
    // path for a download.
    QString targetPath() const { return m_isUpload ? m_cloudPath : m_localPath; }

signals:
    void idChanged();
    void userIdChanged();
    void draftIdChanged();
    void versionChanged();
    void md5Changed();
    void fileLengthChanged();
    void localPathChanged();
    void localUploadTmpPathChanged();
    void cloudPathChanged();
    void statusChanged();
    void currentLengthChanged();
    void isUploadChanged();

private:
    int m_id = 0;
    int m_userId = 0;
    QString m_draftId;
    qint64 m_version = 0;
    QString m_md5;
    qint64 m_fileLength = 0;
    QString m_localPath;
    QString m_localUploadTmpPath;
    QString m_cloudPath;
    int m_status = 0;
    qint64 m_currentLength = 0;
    bool m_isUpload = false;
};

} // namespace orv::app

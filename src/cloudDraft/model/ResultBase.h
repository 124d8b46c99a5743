#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

namespace orv::app {

class CloudDraft;
class CloudDraftFile;
class CloudDraftFileTask;
class CloudDraftFolder;
class CloudDraftFolderContent;
class DraftFolderModel;
class RemoteCloudDraftWithFile;
class RemoteVersionInfo;

// The envelope of a cloud draft API result. A reply refused by its parser
// (bad JSON, a required field missing or of the wrong type) has status 0 and
// says why in msg, and carries no data.
class ResultBase : public QObject {
    Q_OBJECT

public:
    static constexpr int kSuccess = 1;

    explicit ResultBase(QObject* parent = nullptr) : QObject(parent) {}

    bool isSuccess() const { return m_status == kSuccess; }
    int status() const { return m_status; }
    void setStatus(int v) { m_status = v; }
    QString msg() const { return m_msg; }
    void setMsg(const QString& v) { m_msg = v; }

private:
    int m_status = 0;
    QString m_msg;
};

// The draft list reply. Owns its drafts.
class ResultCloudDraft : public ResultBase {
    Q_OBJECT

public:
    explicit ResultCloudDraft(QObject* parent = nullptr) : ResultBase(parent) {}
    ~ResultCloudDraft() override;

    const QList<RemoteCloudDraftWithFile*>& data() const { return m_data; }
    // Takes the drafts over; the ones held before are deleted unless listed again.
    void setData(const QList<RemoteCloudDraftWithFile*>& data);

    // A new local draft of the first listed one; null when none.
    CloudDraft* firstCloudDraft() const;
    // New local file records (no parent) of the first draft's files.
    QList<CloudDraftFile*> firstDraftFiles() const;

private:
    QList<RemoteCloudDraftWithFile*> m_data;
};

// The folder creation reply. Owns its content.
class ResultCloudDraftFolder : public ResultBase {
    Q_OBJECT

public:
    explicit ResultCloudDraftFolder(QObject* parent = nullptr) : ResultBase(parent) {}
    ~ResultCloudDraftFolder() override;

    CloudDraftFolderContent* data() const { return m_data; }
    void setData(CloudDraftFolderContent* data);

    // The created chain of folders as local records (no parent), each the
    // parent of the next; empty unless successful with one id per folder.
    QList<CloudDraftFolder*> toCloudDraftFolders(const QList<DraftFolderModel*>& folders,
                                                 qint64 firstParentRemoteId) const;

private:
    CloudDraftFolderContent* m_data = nullptr;
};

// The reply to saving a draft's content; status 81 is a conflict, whose data
// is the server's current draft. Owns its data.
class SaveDraftContentResult : public ResultBase {
    Q_OBJECT

public:
    static constexpr int kConflict = 81;

    explicit SaveDraftContentResult(QObject* parent = nullptr) : ResultBase(parent) {}
    ~SaveDraftContentResult() override;

    RemoteCloudDraftWithFile* data() const { return m_data; }
    void setData(RemoteCloudDraftWithFile* data);

    // Success: the draft updated and returned. Conflict: a new draft of the
    // server's. Otherwise null and the draft untouched.
    CloudDraft* applyTo(CloudDraft* draft, const QString& cover, qint64 fileSize) const;
    // The file records (no parent) the save leaves: the tasks' on success,
    // the server's on conflict, none otherwise.
    QList<CloudDraftFile*> toCloudDraftFiles(const QList<CloudDraftFileTask*>& tasks) const;

private:
    RemoteCloudDraftWithFile* m_data = nullptr;
};

// The free storage reply, in bytes.
class ResultDraftCloudFreeSize : public ResultBase {
    Q_OBJECT

public:
    explicit ResultDraftCloudFreeSize(QObject* parent = nullptr) : ResultBase(parent) {}

    qint64 data() const { return m_data; }
    void setData(qint64 v) { m_data = v; }

private:
    qint64 m_data = 0;
};

// The reply to moving drafts and folders. Owns its data.
class ResultMoveDraftAndFolder : public ResultBase {
    Q_OBJECT

public:
    explicit ResultMoveDraftAndFolder(QObject* parent = nullptr) : ResultBase(parent) {}
    ~ResultMoveDraftAndFolder() override;

    RemoteVersionInfo* data() const { return m_data; }
    void setData(RemoteVersionInfo* data);

private:
    RemoteVersionInfo* m_data = nullptr;
};

} // namespace orv::app

#pragma once

#include "cloudDraft/model/CloudDraft.h"

#include <QList>
#include <QObject>
#include <QString>

namespace orv::app {

class CloudDraftFile;
class CloudDraftFolder;
class DraftFolderModel;
class DraftModel;
class RemoteCloudDraft;
class RemoteCloudDraftFile;
class RemoteCloudDraftFolder;
class ResultCloudDraft;
class ResultCloudDraftFolder;
class ResultDraftCloudFreeSize;
class ResultMoveDraftAndFolder;
class SaveDraftContentResult;

// Conversions of the cloud draft records: local records to compact JSON,
// the server's replies to result records, server times to milliseconds and
// server records to local ones. Stateless; callable from any
// thread.
class ModelConvert : public QObject {
    Q_OBJECT

public:
    // The server's zone: China Standard Time, UTC+08:00 all year.
    static constexpr int kServerUtcOffsetSeconds = 8 * 3600;

    // Serialisers. An empty file list gives "[]"; the other empty lists an
    // empty text.
    static QString cloudDraftFileListToJsonString(const QList<CloudDraftFile*>& files);
    static QString cloudDraftFolderListToJsonString(const QList<CloudDraftFolder*>& folders);
    static QString cloudDraftFolderToJsonString(const CloudDraftFolder* folder);
    static QString cloudDraftListToJsonString(const QList<CloudDraft*>& drafts);
    static QString draftFolderModelListToJsonString(const QList<DraftFolderModel*>& folders);

    // Parsers: always a new result without a parent, owned by the caller.
    static ResultCloudDraft* jsonStringToResultCloudDraft(const QString& json);
    static ResultCloudDraftFolder* jsonStringToResultCloudDraftFolder(const QString& json);
    static ResultDraftCloudFreeSize* jsonStringToResultDraftCloudFreeSize(const QString& json);
    static ResultMoveDraftAndFolder* jsonStringToResultMoveDraftAndFolder(const QString& json);
    static SaveDraftContentResult* jsonStringToSaveDraftContentResult(const QString& json);

    // "yyyy-MM-dd HH:mm:ss" in the server's zone to milliseconds since the
    // epoch, whatever the machine's zone; 0 when the text does not match.
    static qint64 getServerTimeStamp(const QString& text);

    // Server records to local ones. Drafts belong to the GUI thread; made on
    // the GUI thread they are children of the cloud draft manager, made on a
    // worker they have no parent and are the worker's to free. Folders and
    // files have no parent.
    // While nobody is logged in drafts and files get user id -1.
    static CloudDraft* remoteCloudDraftToCloudDraft(const RemoteCloudDraft* remote);
    // A server draft's values as the local record takes them, for the user.
    static CloudDraftFields remoteCloudDraftFields(const RemoteCloudDraft* remote, int userId);
    static QList<CloudDraft*> remoteCloudDraftListToCloudDraftList(const QList<RemoteCloudDraft*>& remotes);
    static QList<CloudDraftFolder*>
    remoteCloudDraftFolderListToCloudDraftFolderList(const QList<RemoteCloudDraftFolder*>& remotes);
    static QList<CloudDraftFile*> remoteCloudDraftFileListToCloudDraftFileList(
        const QList<RemoteCloudDraftFile*>& remotes, const QString& draftId, qint64 version);
    // The first cloud record of a local draft; its server parent comes from
    // the local copy of the parent folder's cloud record.
    static CloudDraft* draftModelToCloudDraft(const DraftModel* model);
};

} // namespace orv::app

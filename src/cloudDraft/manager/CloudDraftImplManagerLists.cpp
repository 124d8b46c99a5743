#include "cloudDraft/manager/CloudDraftImplManager.h"

#include "cloudDraft/common/CloudListReply.h"
#include "cloudDraft/common/CommonParams.h"
#include "cloudDraft/dao/CloudDraftDao.h"
#include "cloudDraft/dao/CloudDraftDaoManager.h"
#include "cloudDraft/dao/CloudDraftDbManager.h"
#include "cloudDraft/dao/CloudDraftFolderDao.h"
#include "cloudDraft/dao/CloudRecordJournal.h"
#include "cloudDraft/manager/DraftCloudFileTaskManager.h"
#include "component/DraftFolderModel.h"
#include "helper/UserHelper.h"

#include "cloudDraft/common/ModelConvert.h"
#include "cloudDraft/model/Draft.h"
#include "cloudDraft/model/DraftFolder.h"
#include "cloudDraft/model/RemoteCloudDraft.h"
#include "cloudDraft/model/RemoteCloudDraftFolder.h"
#include "cloudDraft/model/RemoteDraftCloudStoreInfo.h"
#include "component/DraftModel.h"
#include "component/Network.h"
#include "controller/CloudDraftController.h"
#include "manager/DraftStoreManager.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QMutexLocker>
#include <QPointer>
#include <QCoreApplication>
#include <QSet>
#include <QThread>

#include <functional>
#include <memory>
#include <utility>

namespace orv::app {

namespace {

const QString kCdimlRootId = QStringLiteral("__root__");
const QString kCloudListUnreadable = QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "云端草稿列表的回复无法读取，本地记录未改动"));

// A null or empty id and the engine's root id all name the top level.
QString cdimlNormalise(const QString& id)
{
    return (id.isEmpty() || id == kCdimlRootId) ? QString() : id;
}

int cdimlUserId()
{
    return CommonParams::instance()->getUserId();
}

// A whole number sent as a number or as text; 0 for anything else.
qint64 cdimlInt64(const QJsonValue& value)
{
    if (value.isDouble())
        return qint64(value.toDouble());
    if (value.isString()) {
        bool ok = false;
        const qint64 parsed = value.toString().toLongLong(&ok);
        return ok ? parsed : 0;
    }
    return 0;
}

const QStringList kCdimlFolderFields{QStringLiteral("id"), QStringLiteral("parentId"), QStringLiteral("folderName"),
                                     QStringLiteral("localFolderId"), QStringLiteral("localParentFolderId"),
                                     QStringLiteral("createTime"), QStringLiteral("lastUpdateTime"),
                                     QStringLiteral("userId")};
const QStringList kCdimlDraftFields{
    QStringLiteral("id"),           QStringLiteral("parentId"),   QStringLiteral("version"),
    QStringLiteral("localSaveTime"), QStringLiteral("fileSize"),  QStringLiteral("draftId"),
    QStringLiteral("draftType"),    QStringLiteral("userId"),     QStringLiteral("width"),
    QStringLiteral("height"),       QStringLiteral("fileCount"),  QStringLiteral("draftName"),
    QStringLiteral("localDraftId"), QStringLiteral("parentLocalId"), QStringLiteral("coverUrl"),
    QStringLiteral("createTime"),   QStringLiteral("lastUpdateTime")};

// Sets the record's properties of these names from the reply object, each
// read as the property's own type; absent or null values are left alone.
void cdimlFill(QObject* record, const QJsonObject& o, const QStringList& fields)
{
    const QMetaObject* meta = record->metaObject();
    for (const QString& field : fields) {
        const QJsonValue value = o.value(field);
        if (value.isUndefined() || value.isNull())
            continue;
        const int index = meta->indexOfProperty(field.toLatin1().constData());
        if (index < 0)
            continue;
        const QMetaProperty property = meta->property(index);
        switch (property.metaType().id()) {
        case QMetaType::QString:
            property.write(record, value.isString() ? value.toString() : QString::number(cdimlInt64(value)));
            break;
        case QMetaType::Int:
            property.write(record, int(cdimlInt64(value)));
            break;
        case QMetaType::LongLong:
            property.write(record, cdimlInt64(value));
            break;
        default:
            property.write(record, value.toVariant());
            break;
        }
    }
}

// The signed-in user's records not marked deleted, fresh from the database,
// made children of owner. Nothing while nobody is signed in.
void cdimlReadRecords(QObject* owner, QList<CloudDraftFolder*>* folders, QList<CloudDraft*>* drafts)
{
    const int userId = cdimlUserId();
    if (userId == -1)
        return;
    CloudDraftDaoManager* daos = CloudDraftDaoManager::instance();
    if (folders) {
        *folders = daos->getCloudDraftFolderDao()->getCloudDraftFolderList(userId);
        for (CloudDraftFolder* folder : std::as_const(*folders))
            folder->setParent(owner);
    }
    if (drafts) {
        *drafts = daos->getCloudDraftDao()->getCloudDraftList(userId);
        for (CloudDraft* draft : std::as_const(*drafts))
            draft->setParent(owner);
    }
}

// Set while the list worker reconciles an answer: it reads the records for
// the lists at its end, so the writes it makes ask for no read of their own.
thread_local bool tCdimlReadFollows = false;

struct CdimlReadFollows {
    CdimlReadFollows() { tCdimlReadFollows = true; }
    ~CdimlReadFollows() { tCdimlReadFollows = false; }
};

} // namespace


void CloudDraftImplManager::initLists()
{
    m_lists = new CloudDraftLists(this);
    // A sign-in, sign-out or switch of account brings another user's records.
    auto userMayHaveChanged = [this] {
        const int userId = DraftFolderModel::signedInUserId() ? DraftFolderModel::signedInUserId()() : -1;
        if (userId != m_listsUserId)
            reloadCloudRecords();
    };
    connect(UserHelper::instance(), &UserHelper::isLoginChanged, this, userMayHaveChanged);
    connect(UserHelper::instance(), &UserHelper::userChanged, this, userMayHaveChanged);
    // The announcement carries records a screen must not hold on to.
    connect(this, &CloudDraftImplManager::draftAndFolderListChanged, this, &CloudDraftImplManager::draftListsChanged);
    // The lists follow every single write as it is made; the list worker's
    // reconcile is followed by the read it makes at its end instead.
    QPointer<CloudDraftImplManager> self(this);
    CloudDraftDao::writeFeed() = [self](const QList<CloudDraftFields>& written, const QStringList& deleted) {
        if (tCdimlReadFollows)
            return;
        runOnMainThread([self, written, deleted] {
            if (self)
                self->takeCloudRecordsWritten(written, deleted, {}, {});
        });
    };
    CloudDraftFolderDao::writeFeed() = [self](const QList<CloudDraftFolderFields>& written,
                                              const QStringList& deleted) {
        if (tCdimlReadFollows)
            return;
        runOnMainThread([self, written, deleted] {
            if (self)
                self->takeCloudRecordsWritten({}, {}, written, deleted);
        });
    };
    reloadCloudRecords();
}

void CloudDraftImplManager::takeCloudRecordsWritten(const QList<CloudDraftFields>& drafts,
                                                    const QStringList& deletedDrafts,
                                                    const QList<CloudDraftFolderFields>& folders,
                                                    const QStringList& deletedFolders)
{
    if (m_lists->takeWritten(m_listsUserId, drafts, deletedDrafts, folders, deletedFolders))
        emit draftListsChanged();
}

void CloudDraftImplManager::reloadCloudRecords()
{
    const int userId = DraftFolderModel::signedInUserId() ? DraftFolderModel::signedInUserId()() : -1;
    if (userId != m_listsUserId) {
        // Another user's records go at once, not when the read comes.
        m_listsUserId = userId;
        m_lists->setCloudRecords({}, {});
        emit draftListsChanged();
    }
    if (userId <= 0)
        return;
    ++m_recordReadsAsked;
    if (m_recordReadQueued.exchange(true))
        return;
    QPointer<CloudDraftImplManager> self(this);
    m_listPool.start([self, userId] {
        if (!self)
            return;
        self->m_recordReadQueued.store(false);
        // Asked for before a read already under way began: that one brings it.
        const quint64 asked = self->m_recordReadsAsked.load();
        if (self->m_recordReadsCovered.load() >= asked)
            return;
        self->m_recordReadsCovered.store(asked);
        std::shared_ptr<CloudRecordsRead> read = self->m_lists->readRecords(userId, self->m_lists->epoch());
        runOnMainThread([self, read]() mutable {
            if (!self)
                return;
            self->takeCloudRecordsRead(*read);
            self->dropRecordsRead(std::move(read));
        });
    });
}

void CloudDraftImplManager::takeCloudRecordsRead(CloudRecordsRead& read)
{
    // Read for a user who is not the one signed in any more.
    if (read.userId != m_listsUserId)
        return;
    bool changed = false;
    if (m_lists->takeRead(read, &changed) && changed)
        emit draftListsChanged();
}

void CloudDraftImplManager::dropRecordsRead(std::shared_ptr<CloudRecordsRead> read)
{
    if (!read)
        return;
    // Records made for the read and not taken over live on this thread.
    qDeleteAll(std::exchange(read->drafts.made, {}));
    qDeleteAll(std::exchange(read->folders.made, {}));
    // The rows of tens of thousands of records are freed on the list worker,
    // not here.
    m_listPool.start([read = std::move(read)]() mutable { read.reset(); });
}

void CloudDraftImplManager::addOnDraftEventListener(SimpleDraftEventListener* listener)
{
    m_lists->addListener(listener);
}

void CloudDraftImplManager::removeOnDraftEventListener(SimpleDraftEventListener* listener)
{
    m_lists->removeListener(listener);
}

QString CloudDraftImplManager::getCloudDraftCoverUrl(CloudDraft* cloudDraft)
{
    return m_lists->coverUrl(cloudDraft);
}

QList<Draft*> CloudDraftImplManager::getBeginDrafts(const QString& folderId, int count)
{
    return m_lists->beginDrafts(folderId, count);
}

int CloudDraftImplManager::getPureCloudDraftFolderItemCount(const QString& folderId)
{
    return m_lists->pureCloudFolderCount(folderId);
}

int CloudDraftImplManager::getPureCloudDraftItemCount(const QString& folderId)
{
    return m_lists->pureCloudDraftCount(folderId);
}

void CloudDraftImplManager::getDraftAndFolders(NetworkCallable* callable)
{
    bool idle = false;
    if (!m_syncCloud.compare_exchange_strong(idle, true))
        return;
    CommonParams* params = CommonParams::instance();
    // This read resets the record to the signed-in user when it was another's.
    RemoteDraftCloudStoreInfo* info = params->getDraftCloudStoreInfo();
    const int oldFolderVersion = info->folderVersion();
    const int oldDraftListVersion = info->draftListVersion();
    // The session's user, whom the request is made for: the stored copy of
    // it may not have heard of a sign-in yet when the sign-in asks for this.
    const int userId = DraftFolderModel::signedInUserId() ? DraftFolderModel::signedInUserId()() : -1;
    // What is written here from now on (an upload that ends, a rename) is
    // newer than the answer: the reconcile leaves those records alone.
    const quint64 since = CloudRecordJournal::mark();

    QPointer<NetworkCallable> caller(callable);
    auto* request = new NetworkCallable();
    connect(request, &NetworkCallable::start, this, [caller] {
        if (caller)
            emit caller->start();
    });
    // The reply is read and reconciled with the records on the list worker,
    // which also reads the records for the lists; the GUI thread only takes
    // the result over, in one step. The request's end waits for that.
    struct Fetch {
        bool reconciling = false;
        bool ended = false;
    };
    auto fetch = std::make_shared<Fetch>();
    auto endFetch = [this, caller, request] {
        if (caller)
            emit caller->finish();
        m_syncCloud.exchange(false);
        request->deleteLater();
    };
    connect(request, &NetworkCallable::success, this,
            [this, caller, oldFolderVersion, oldDraftListVersion, userId, since, fetch, endFetch](const QString& result) {
                fetch->reconciling = true;
                QPointer<CloudDraftImplManager> self(this);
                m_listPool.start([self, caller, result, oldFolderVersion, oldDraftListVersion, userId, since, fetch,
                                  endFetch] {
                    if (!self)
                        return;
                    auto outcome = std::make_shared<ListReconciled>(self->reconcileListReply(
                        result, ListRequest{oldFolderVersion, oldDraftListVersion, userId, since}));
                    runOnMainThread([self, caller, result, outcome, fetch, endFetch] {
                        if (!self)
                            return;
                        const bool taken = self->announceListReply(*outcome);
                        self->dropRecordsRead(std::move(outcome->records));
                        // The caller hears how the answer went and need not
                        // read a list of tens of thousands of drafts again.
                        if (caller) {
                            if (!taken)
                                emit caller->error(-1, kCloudListUnreadable, result);
                            else if (outcome->serverStatus != 1)
                                emit caller->error(int(outcome->serverStatus), outcome->serverMessage, result);
                            else
                                emit caller->success(result);
                        }
                        fetch->reconciling = false;
                        if (fetch->ended)
                            endFetch();
                    });
                });
            });
    connect(request, &NetworkCallable::error, this,
            [caller](int status, const QString& errorString, const QString& result) {
                if (caller)
                    emit caller->error(status, errorString, result);
            });
    connect(request, &NetworkCallable::finish, this, [fetch, endFetch] {
        if (fetch->reconciling)
            fetch->ended = true;
        else
            endFetch();
    });
    CloudDraftController::instance()->info(oldFolderVersion, oldDraftListVersion, request);
}

CloudDraftImplManager::ListReconciled CloudDraftImplManager::reconcileListReply(const QString& result,
                                                                               const ListRequest& asked)
{
    const CdimlReadFollows readFollows;
    ListReconciled out;
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(result.toUtf8(), &parseError);
    QString why;
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        why = QStringLiteral("the answer is not a JSON object");
    else if (cdimlInt64(doc.object().value(QStringLiteral("status"))) == 1)
        cloudListReplyFits(doc.object(), &why);
    if (!why.isEmpty()) {
        // A malformed answer changes no record: the lists stay as they are.
        qWarning().noquote() << m_logTag << "getDraftAndFolders: the server's answer was refused:" << why;
        out.refused = true;
        return out;
    }
    const QJsonObject reply = doc.object();
    out.serverStatus = cdimlInt64(reply.value(QStringLiteral("status")));
    out.serverMessage = reply.value(QStringLiteral("msg")).toString();
    qDebug().noquote() << "【云端草稿】getDraftAndFolders answer of" << result.size() << "characters";
    const int userId = cdimlUserId();
    // An answer for the user signed in when it was asked for, and only then.
    // A list that moved is merged with the local drafts and folders here,
    // off the GUI thread, before the records are read for the lists.
    if (cdimlInt64(reply.value(QStringLiteral("status"))) == 1 && userId == asked.userId && userId != -1
        && reconcileListData(reply, asked))
        mergeCloudIntoLocal();
    // The records as the answer left them, for the lists.
    m_recordReadsCovered.store(m_recordReadsAsked.load());
    out.records = m_lists->readRecords(asked.userId, m_lists->epoch());
    return out;
}

bool CloudDraftImplManager::reconcileListData(const QJsonObject& reply, const ListRequest& asked)
{
    CommonParams* params = CommonParams::instance();
    RemoteDraftCloudStoreInfo* info = params->getDraftCloudStoreInfo();
    const qint64 now = params->getCurrentTimeMillis();
    const int userId = asked.userId;
    bool versionsGiven = false;
    int newFolderVersion = 0;
    int newDraftListVersion = 0;
    // The server's records are read into these, which go when this returns.
    QObject scratch;
    QList<RemoteCloudDraftFolder*> remoteFolders;
    QList<RemoteCloudDraft*> remoteDrafts;
    info->setSyncTime(now);
    const QJsonValue dataValue = reply.value(QStringLiteral("data"));
    if (dataValue.isObject()) {
        const QJsonObject data = dataValue.toObject();
        const QJsonValue infoValue = data.value(QStringLiteral("info"));
        if (infoValue.isObject()) {
            const QJsonObject o = infoValue.toObject();
            info->setUserId(int(cdimlInt64(o.value(QStringLiteral("userId")))));
            info->setAllFileCount(int(cdimlInt64(o.value(QStringLiteral("allFileCount")))));
            info->setAllFileSize(cdimlInt64(o.value(QStringLiteral("allFileSize"))));
            info->setMaxSize(cdimlInt64(o.value(QStringLiteral("maxSize"))));
            info->setFreeSize(cdimlInt64(o.value(QStringLiteral("freeSize"))));
            const QJsonValue created = o.value(QStringLiteral("createTime"));
            info->setCreateTime(created.isString() ? created.toString() : QString());
            versionsGiven = true;
            newFolderVersion = int(cdimlInt64(o.value(QStringLiteral("folderVersion"))));
            newDraftListVersion = int(cdimlInt64(o.value(QStringLiteral("draftListVersion"))));
        }
        for (const QJsonValue& value : data.value(QStringLiteral("folders")).toArray()) {
            if (!value.isObject())
                continue;
            auto* folder = new RemoteCloudDraftFolder(&scratch);
            cdimlFill(folder, value.toObject(), kCdimlFolderFields);
            remoteFolders.append(folder);
        }
        for (const QJsonValue& value : data.value(QStringLiteral("draftList")).toArray()) {
            if (!value.isObject())
                continue;
            auto* draft = new RemoteCloudDraft(&scratch);
            cdimlFill(draft, value.toObject(), kCdimlDraftFields);
            remoteDrafts.append(draft);
        }
        info->setFreeSize(cdimlInt64(data.value(QStringLiteral("freeSize"))));
        info->setMaxSize(cdimlInt64(data.value(QStringLiteral("maxSize"))));
    }
    const bool foldersMoved = newFolderVersion > 0 && newFolderVersion != asked.folderVersion;
    const bool draftsMoved = newDraftListVersion > 0 && newDraftListVersion != asked.draftListVersion;
    CloudDraftDaoManager* daos = CloudDraftDaoManager::instance();
    CloudDraftFolderDao* folderDao = daos->getCloudDraftFolderDao();
    CloudDraftDao* draftDao = daos->getCloudDraftDao();

    // The folder side: the server's folders, with what edits made here and
    // not taken by the server yet made of them (the answer is older than
    // those); the folders it no longer lists go, uploaded or not.
    QList<CloudDraftFolder*> freshFolders;
    QStringList goneFolders;
    if (foldersMoved) {
        freshFolders = ModelConvert::remoteCloudDraftFolderListToCloudDraftFolderList(remoteFolders);
        const DraftAndFolderCloudServiceTaskManager::PendingFolderEdits pending =
            DraftAndFolderCloudServiceTaskManager::pendingFolderEdits(userId);
        QSet<QString> listed;
        for (CloudDraftFolder* folder : std::as_const(freshFolders)) {
            folder->setParent(&scratch);
            const QString id = folder->getId();
            if (pending.names.contains(id))
                folder->setName(pending.names.value(id));
            if (pending.parents.contains(id))
                folder->setParentId(pending.parents.value(id));
            if (pending.deleted.contains(id))
                folder->setIsDelete(true);
            listed.insert(id);
        }
        for (const CloudDraftFolderFields& known : folderDao->getCloudDraftFolderFields(userId))
            if (!listed.contains(known.id))
                goneFolders.append(known.id);
    }

    // The draft side, matched by local id through one index each, not by a
    // scan per record: a list of tens of thousands stays linear.
    QList<CloudDraftFields> toWrite;
    QStringList goneDrafts;
    if (draftsMoved) {
        QList<CloudDraftFields> fresh;
        fresh.reserve(remoteDrafts.size());
        for (const RemoteCloudDraft* remote : std::as_const(remoteDrafts))
            fresh.append(ModelConvert::remoteCloudDraftFields(remote, userId));
        QHash<QString, CloudDraftFields> known;
        for (CloudDraftFields& draft : draftDao->getCloudDraftFields(userId)) {
            const QString id = draft.draftId;
            known.insert(id, std::move(draft));
        }
        QSet<QString> deletedHere;
        QList<QString> deletedIds;
        for (const CloudDraftFields& deleted : draftDao->getCloudDraftFields(userId, true)) {
            deletedHere.insert(deleted.draftId + QLatin1Char('|') + QString::number(deleted.remoteDraftId));
            deletedIds.append(deleted.draftId);
        }
        QSet<QString> listed;
        for (CloudDraftFields& record : fresh) {
            listed.insert(record.draftId);
            const auto found = known.constFind(record.draftId);
            if (found == known.constEnd()) {
                // A deletion made here and not sent yet is not undone.
                if (!deletedHere.contains(record.draftId + QLatin1Char('|') + QString::number(record.remoteDraftId)))
                    toWrite.append(record);
                continue;
            }
            const CloudDraftFields& match = found.value();
            // A title given here that has not reached the server yet (the
            // server's draft is no newer than the one known here) is not
            // taken back by the cloud's older title.
            if (match.remoteDraftId == record.remoteDraftId && record.version <= match.version
                && match.title != record.title) {
                qDebug().noquote() << m_logTag << "the title given here waits for its upload:" << match.draftId;
                record.title = match.title;
            }
            // The bookkeeping belongs to that server draft only.
            if (match.remoteDraftId == record.remoteDraftId) {
                record.localVersion = match.localVersion;
                record.downloadVersion = match.downloadVersion;
                record.uploadVersion = match.uploadVersion;
                record.downloadCloudFileList = match.downloadCloudFileList;
            }
            const bool same = match.version == record.version && match.remoteDraftId == record.remoteDraftId
                              && match.parentId == record.parentId && match.title == record.title;
            if (!same)
                toWrite.append(record);
        }
        // Records the list did not name: the ones never uploaded stay, the
        // others went from the server, as did the deletions made here of
        // drafts the server no longer has.
        for (auto it = known.cbegin(); it != known.cend(); ++it)
            if (!listed.contains(it.key()) && it->remoteDraftId != 0)
                goneDrafts.append(it.key());
        for (const QString& id : std::as_const(deletedIds))
            if (!listed.contains(id))
                goneDrafts.append(id);
    }

    // One turn for the check and the writes: what was written here since the
    // request went out is newer than the answer and stays as it is, and
    // nobody writes between the check and the writes.
    bool draftsLeft = false;
    bool foldersLeft = false;
    QStringList dropped;
    if (foldersMoved || draftsMoved) {
        const CloudDraftDbManager::WriteTurn turn;
        if (!turn) {
            draftsLeft = draftsMoved;
            foldersLeft = foldersMoved;
        } else {
            const QSet<QString> newerDrafts = CloudRecordJournal::changedSince(CloudRecordJournal::Drafts, asked.since);
            const QSet<QString> newerFolders =
                CloudRecordJournal::changedSince(CloudRecordJournal::Folders, asked.since);
            if (foldersMoved) {
                foldersLeft = !newerFolders.isEmpty();
                freshFolders.removeIf([&](CloudDraftFolder* f) { return newerFolders.contains(f->getId()); });
                goneFolders.removeIf([&](const QString& id) { return newerFolders.contains(id); });
                saveCloudFoldersToLocal(freshFolders);
                if (!goneFolders.isEmpty())
                    folderDao->deleteCloudDraftFoldersByIds(goneFolders);
            }
            if (draftsMoved) {
                draftsLeft = !newerDrafts.isEmpty();
                if (draftsLeft)
                    qDebug().noquote() << m_logTag << newerDrafts.size()
                                       << "records changed here while the list was asked for stay as they are";
                toWrite.removeIf([&](const CloudDraftFields& d) { return newerDrafts.contains(d.draftId); });
                goneDrafts.removeIf([&](const QString& id) { return newerDrafts.contains(id); });
                if (!toWrite.isEmpty())
                    draftDao->insertOrUpdateCloudDraftFields(toWrite);
                if (!goneDrafts.isEmpty() && draftDao->deleteCloudDraftsByIds(goneDrafts))
                    dropped = goneDrafts;
            }
        }
    }
    // Their files and tasks go after the turn: those have writers of their own.
    for (const QString& id : std::as_const(dropped))
        deleteCloudDraftFileAndTasks(id);

    // A side left partly as it was keeps its old version, so that the next
    // fetch brings its list again. The versions are stored once the records
    // are.
    if (versionsGiven) {
        info->setFolderVersion(foldersLeft ? asked.folderVersion : newFolderVersion);
        info->setDraftListVersion(draftsLeft ? asked.draftListVersion : newDraftListVersion);
    }
    params->saveDraftCloudStoreInfo(info);
    return foldersMoved || draftsMoved;
}

bool CloudDraftImplManager::announceListReply(ListReconciled& outcome)
{
    if (outcome.refused) {
        emit syncProblem(kCloudListUnreadable);
        return false;
    }
    if (outcome.records && outcome.records->userId == m_listsUserId)
        m_lists->takeRead(*outcome.records);
    refreshDraftAndFolderList();
    return true;
}



CustomPair* CloudDraftImplManager::mergeLocalAndCloud(const QList<DraftFolderModel*>& draftFolderList,
                                                      const QList<DraftModel*>& draftList,
                                                      const QList<CloudDraftFolder*>&, const QList<CloudDraft*>&,
                                                      const QString& folderId)
{
    if (m_needHandleConflict)
        mergeCloudIntoLocal();
    const QString wanted = cdimlNormalise(folderId);
    auto* pair = new CustomPair(this);
    // The caller's cloud lists may be stale: the database has the truth.
    QList<CloudDraftFolder*> cloudFolders;
    QList<CloudDraft*> cloudDrafts;
    cdimlReadRecords(pair, &cloudFolders, &cloudDrafts);

    QList<CloudDraftFolder*> folderRecords;
    for (CloudDraftFolder* folder : std::as_const(cloudFolders)) {
        // No top-level alias here: "__root__" is not the empty id.
        if (folder->getParentId() == wanted)
            folderRecords.append(folder);
    }
    QList<CloudDraft*> draftRecords;
    for (CloudDraft* draft : std::as_const(cloudDrafts))
        if (cdimlNormalise(draft->getParentId()) == wanted)
            draftRecords.append(draft);

    const QList<DraftFolder*> folderEntries = pairFolders(draftFolderList, folderRecords, pair);

    QList<Draft*> draftEntries;
    QSet<QString> draftIds;
    QHash<QString, CloudDraft*> recordById;
    for (CloudDraft* record : std::as_const(draftRecords))
        if (!recordById.contains(record->getDraftId()))
            recordById.insert(record->getDraftId(), record);
    for (DraftModel* local : draftList) {
        if (!local)
            continue;
        CloudDraft* match = recordById.value(local->getId());
        auto* entry = new Draft(local, match, pair);
        draftEntries.append(entry);
        draftIds.insert(entry->getId());
    }
    for (CloudDraft* record : std::as_const(draftRecords)) {
        if (draftIds.contains(record->getDraftId()))
            continue;
        auto* entry = new Draft(nullptr, record, pair);
        if (DraftModel* local = DraftManager::instance()->getDraftById(record->getDraftId())) {
            if (local->getRecycleTime() <= 0) {
                local->setParent(entry);
                entry->setLocalDraft(local);
            } else {
                delete local;
            }
        }
        draftEntries.append(entry);
        draftIds.insert(entry->getId());
    }
    return finishMerge(pair, folderEntries, draftEntries, wanted);
}

QList<DraftFolder*> CloudDraftImplManager::pairFolders(const QList<DraftFolderModel*>& localFolders,
                                                      const QList<CloudDraftFolder*>& folderRecords, QObject* owner)
{
    QList<DraftFolder*> entries;
    QSet<QString> ids;
    QHash<QString, CloudDraftFolder*> recordById;
    for (CloudDraftFolder* record : folderRecords)
        if (!recordById.contains(record->getId()))
            recordById.insert(record->getId(), record);
    for (DraftFolderModel* local : localFolders) {
        if (!local)
            continue;
        CloudDraftFolder* match = recordById.value(local->getId());
        auto* entry = new DraftFolder(local, match, owner);
        entries.append(entry);
        ids.insert(entry->getId());
    }
    for (CloudDraftFolder* record : folderRecords) {
        if (ids.contains(record->getId()))
            continue;
        auto* entry = new DraftFolder(nullptr, record, owner);
        entries.append(entry);
        ids.insert(entry->getId());
    }
    return entries;
}

bool CloudDraftImplManager::folderEntryPasses(const DraftFolder* entry, const QString& wanted)
{
    const QString parentId = entry->getParentId();
    return wanted.isEmpty() ? (parentId.isEmpty() || parentId == kCdimlRootId)
                            : (!entry->getId().isEmpty() && parentId == wanted);
}

void CloudDraftImplManager::mergeCloudIntoLocal()
{
    QMutexLocker mergeLocker(&m_mergeMutex);
    m_needHandleConflict = false;
    const int userId = cdimlUserId();
    if (userId == -1)
        return;
    DraftManager* store = DraftManager::instance();
    CloudDraftDaoManager* daos = CloudDraftDaoManager::instance();
    // Models made here live on the GUI thread; they go from its event loop.
    QList<QObject*> made;
    const auto keep = [&made](QObject* model) {
        if (model)
            made.append(model);
        return model;
    };
    const QList<CloudDraftFolder*> folderRecords = daos->getCloudDraftFolderDao()->getCloudDraftFolderList(userId);
    QList<CloudDraftFields> draftRecords = daos->getCloudDraftDao()->getCloudDraftFields(userId);

    std::unique_ptr<DraftFolderModel> root(store->getRootFolder());
    const QString rootId = root ? root->getId() : QString();
    const auto atTop = [&rootId](const QString& parentId) {
        return parentId.isEmpty() || parentId == kCdimlRootId || parentId == rootId;
    };
    // Every local folder and draft, walked once: the records are matched
    // through indexes, not through a store query per record.
    QHash<QString, DraftFolderModel*> localFolders;
    QHash<QString, DraftModel*> localDrafts;
    QSet<QString> topDrafts;
    QList<DraftFolderModel*> topFolders;
    std::function<void(DraftFolderModel*, int)> walk = [&](DraftFolderModel* folder, int depth) {
        for (DraftModel* draft : folder->getSubDrafts()) {
            keep(draft);
            localDrafts.insert(draft->getId(), draft);
            if (depth == 0)
                topDrafts.insert(draft->getId());
        }
        for (DraftFolderModel* sub : folder->getSubFolders()) {
            keep(sub);
            if (localFolders.contains(sub->getId()))
                continue;
            localFolders.insert(sub->getId(), sub);
            if (depth == 0)
                topFolders.append(sub);
            if (depth < 64)
                walk(sub, depth + 1);
        }
    };
    if (root && root->getInternalFolder())
        walk(root.get(), 0);

    // The cloud side wins: its name, parent, time and owner.
    auto takeCloudValues = [](DraftFolderModel* local, const CloudDraftFolder* record) {
        if (local->getParentId() != record->getParentId())
            local->setParentId(record->getParentId());
        if (local->getName() != record->getName())
            local->setName(record->getName());
        if (record->getModifyTime() > local->getModifyTime())
            local->setModifyTime(record->getModifyTime());
        if (local->getUserId() != record->getUserId())
            local->setUserId(record->getUserId());
    };
    // Each folder's parent after the cloud's values are taken.
    struct FolderPlace {
        QString parentId;
        DraftFolderModel* local = nullptr;
        CloudDraftFolder* record = nullptr;
    };
    QHash<QString, FolderPlace> places;
    QHash<QString, CloudDraftFolder*> folderById;
    for (CloudDraftFolder* record : folderRecords)
        if (!folderById.contains(record->getId()))
            folderById.insert(record->getId(), record);
    for (DraftFolderModel* local : std::as_const(topFolders)) {
        CloudDraftFolder* match = folderById.value(local->getId());
        if (match)
            takeCloudValues(local, match);
        places.insert(local->getId(), FolderPlace{local->getParentId(), local, match});
    }
    for (CloudDraftFolder* record : std::as_const(folderById)) {
        if (places.contains(record->getId()))
            continue;
        DraftFolderModel* local = record->getId().isEmpty() ? nullptr : localFolders.value(record->getId());
        if (local)
            takeCloudValues(local, record);
        const QString parentId = local && !local->getParentId().isEmpty() ? local->getParentId() : record->getParentId();
        places.insert(record->getId(), FolderPlace{parentId, local, record});
    }

    // A folder is placed when its parents lead to the top level; what is
    // left has a missing parent or sits in a cycle, and goes to the top.
    QHash<QString, bool> placed;
    std::function<bool(const QString&, int)> reachesTop = [&](const QString& id, int depth) {
        const auto known = placed.constFind(id);
        if (known != placed.constEnd())
            return known.value();
        const auto place = places.constFind(id);
        placed.insert(id, false);
        const bool ok = place != places.constEnd() && depth < 256
                        && (atTop(place->parentId) || reachesTop(place->parentId, depth + 1));
        placed.insert(id, ok);
        return ok;
    };
    QList<CloudDraftFolder*> movedFolders;
    QSet<QString> existingFolders;
    for (auto it = places.begin(); it != places.end(); ++it) {
        existingFolders.insert(it.key());
        if (reachesTop(it.key(), 0))
            continue;
        if (it->local)
            it->local->setParentId(QString());
        if (it->record) {
            it->record->setParentId(QString());
            movedFolders.append(it->record);
        }
    }
    for (auto it = localFolders.cbegin(); it != localFolders.cend(); ++it)
        existingFolders.insert(it.key());
    saveCloudFoldersToLocal(movedFolders);

    // Uploaded drafts take the cloud's folder here, and at the top level its
    // title. A draft whose folder is gone goes to the top level on the cloud
    // side; one in a folder just moved to the top stays in it. The records
    // are written together, not one by one.
    QList<CloudDraftFields> movedDrafts;
    QSet<QString> seenDrafts;
    for (CloudDraftFields& record : draftRecords) {
        if (seenDrafts.contains(record.draftId))
            continue;
        seenDrafts.insert(record.draftId);
        DraftModel* local = localDrafts.value(record.draftId);
        if (local && record.remoteDraftId != 0) {
            if (local->getParentFolderId() != record.parentId)
                local->setParentFolderId(record.parentId);
            if (topDrafts.contains(record.draftId) && local->getName() != record.title)
                local->setName(record.title);
        }
        const QString parentId = local && !local->getParentFolderId().isEmpty() ? local->getParentFolderId()
                                                                                 : record.parentId;
        if (parentId.isEmpty() || existingFolders.contains(parentId) || record.parentId.isEmpty())
            continue;
        record.parentId.clear();
        movedDrafts.append(record);
    }
    if (!movedDrafts.isEmpty())
        daos->getCloudDraftDao()->insertOrUpdateCloudDraftFields(movedDrafts);
    if (!movedFolders.isEmpty() || !movedDrafts.isEmpty())
        initCloudDataCacheLiveData();
    qDeleteAll(folderRecords);
    for (QObject* model : std::as_const(made))
        model->deleteLater();
}

CustomPair* CloudDraftImplManager::finishMerge(CustomPair* pair, const QList<DraftFolder*>& folderEntries,
                                               const QList<Draft*>& draftEntries, const QString& wanted)
{
    QList<DraftFolder*> folders;
    for (DraftFolder* entry : folderEntries) {
        if (folderEntryPasses(entry, wanted))
            folders.append(entry);
    }
    QList<Draft*> drafts;
    for (Draft* entry : draftEntries) {
        const QString parentId = entry->getParentFolderId();
        const bool passes = wanted.isEmpty() ? (parentId.isEmpty() || parentId == kCdimlRootId)
                                             : (!parentId.isEmpty() && parentId == wanted);
        if (passes)
            drafts.append(entry);
    }
    pair->setDraftFolderList(folders);
    pair->setDraftList(drafts);
    m_mergedPair = pair;
    return pair;
}

void CloudDraftImplManager::saveCloudFoldersToLocal(const QList<CloudDraftFolder*>& saveFolders)
{
    if (saveFolders.isEmpty())
        return;
    CloudDraftDaoManager::instance()->getCloudDraftFolderDao()->insertOrUpdateDraftFolders(saveFolders);
}

void CloudDraftImplManager::saveNewDraftCloudVersion(int folderVersion, int draftListVersion)
{
    CommonParams* params = CommonParams::instance();
    RemoteDraftCloudStoreInfo* info = params->getDraftCloudStoreInfo();
    if (folderVersion != 0)
        info->setFolderVersion(followedListVersion(info->folderVersion(), folderVersion));
    if (draftListVersion != 0)
        info->setDraftListVersion(followedListVersion(info->draftListVersion(), draftListVersion));
    params->saveDraftCloudStoreInfo(info);
}

void CloudDraftImplManager::clearNonExistCloudDrafts(const QList<CloudDraft*>& serverCloudDraftList)
{
    QSet<QString> onServer;
    for (CloudDraft* draft : serverCloudDraftList)
        if (draft)
            onServer.insert(draft->getDraftId());
    CloudDraftDao* dao = CloudDraftDaoManager::instance()->getCloudDraftDao();
    QStringList gone;
    for (const CloudDraftFields& draft : dao->getCloudDraftFields(cdimlUserId(), true)) {
        if (!onServer.contains(draft.draftId))
            gone.append(draft.draftId);
    }
    if (gone.isEmpty() || !dao->deleteCloudDraftsByIds(gone))
        return;
    for (const QString& id : std::as_const(gone))
        deleteCloudDraftFileAndTasks(id);
    initCloudDataCacheLiveData();
}

CustomPair* CloudDraftImplManager::switchLocalAndCloud(const QList<DraftFolderModel*>& draftFolderList,
                                                       const QList<DraftModel*>& draftList, const QString&)
{
    auto* pair = new CustomPair(this);
    QList<DraftFolder*> folders;
    for (DraftFolderModel* folder : draftFolderList)
        folders.append(new DraftFolder(folder, nullptr, pair));
    QList<Draft*> drafts;
    for (DraftModel* draft : draftList)
        drafts.append(new Draft(draft, nullptr, pair));
    pair->setDraftFolderList(folders);
    pair->setDraftList(drafts);
    return pair;
}

DraftFolder* CloudDraftImplManager::switchLocalFolder(DraftFolderModel* oriFolderModel)
{
    return new DraftFolder(oriFolderModel, nullptr, this);
}

QList<Draft*> CloudDraftImplManager::simpleMergeDraft(const QList<CloudDraft*>& cloudDrafts)
{
    QList<Draft*> entries;
    for (CloudDraft* draft : cloudDrafts)
        entries.append(new Draft(nullptr, draft, this));
    return entries;
}

void CloudDraftImplManager::refreshLocalCloudDraftAndFolders(const QList<qint64>& deleteCloudDraftIds,
                                                             const QList<qint64>& deleteCloudDraftFolderIds)
{
    QList<CloudDraftFolder*> folders;
    QList<CloudDraft*> drafts;
    if (m_cloudModelPair) {
        for (CloudDraft* draft : m_cloudModelPair->getDraftList())
            if (draft && !deleteCloudDraftIds.contains(draft->getRemoteDraftId()))
                drafts.append(draft);
        for (CloudDraftFolder* folder : m_cloudModelPair->getDraftFolderList())
            if (folder && !deleteCloudDraftFolderIds.contains(folder->getRemoteId()))
                folders.append(folder);
        QList<CloudDraftFolder*> keptFolders = folders;
        QList<CloudDraft*> keptDrafts = drafts;
        m_cloudModelPair->setDraftFolderList(keptFolders);
        m_cloudModelPair->setDraftList(keptDrafts);
    }
    initCloudDataCacheLiveData();
    emit draftAndFolderListChanged(folders, drafts);
    emit refreshDraftList();
}

void CloudDraftImplManager::refreshLocalCloudDraftLocalVersion(Draft* draft)
{
    if (!draft || !draft->getCloudDraft())
        return;
    CloudDraft* record = draft->getCloudDraft();
    qint64 target = 0;
    {
        QMutexLocker lock(&m_sharedMutex);
        const auto found = m_downloadTargetVersions.constFind(record->getDraftId());
        if (found == m_downloadTargetVersions.constEnd())
            return;
        target = found.value();
        m_downloadTargetVersions.remove(record->getDraftId());
    }
    record->updateLocalVersion(false, target);
}

QList<CloudDraftFolder*> CloudDraftImplManager::getCloudDraftFolderList(const QList<DraftFolder*>& list)
{
    QList<CloudDraftFolder*> out;
    for (DraftFolder* entry : list)
        if (entry && entry->getCloudDraftFolder())
            out.append(entry->getCloudDraftFolder());
    return out;
}

QList<CloudDraft*> CloudDraftImplManager::getCloudDraftList(const QList<Draft*>& list)
{
    QList<CloudDraft*> out;
    for (Draft* entry : list)
        if (entry && entry->getCloudDraft())
            out.append(entry->getCloudDraft());
    return out;
}

QList<CloudDraftFolder*> CloudDraftImplManager::getCloudLocalDraftFolderList()
{
    QList<CloudDraftFolder*> folders;
    cdimlReadRecords(this, &folders, nullptr);
    return folders;
}

QList<CloudDraft*> CloudDraftImplManager::getCloudLocalDraftList()
{
    QList<CloudDraft*> drafts;
    cdimlReadRecords(this, nullptr, &drafts);
    return drafts;
}

void CloudDraftImplManager::initCloudDataCacheLiveData()
{
    if (tCdimlReadFollows)
        return;
    QPointer<CloudDraftImplManager> self(this);
    runOnMainThread([self] {
        if (self)
            self->reloadCloudRecords();
    });
}

void CloudDraftImplManager::refreshDraftAndFolderList()
{
    QList<CloudDraftFolder*> folders = m_lists->cloudFolders();
    QList<CloudDraft*> drafts = m_lists->cloudDrafts();
    if (m_cloudModelPair)
        m_cloudModelPair->deleteLater();
    m_cloudModelPair = new CloudModelPair();
    QList<CloudDraftFolder*> pairFolders = folders;
    QList<CloudDraft*> pairDrafts = drafts;
    m_cloudModelPair->setDraftFolderList(pairFolders);
    m_cloudModelPair->setDraftList(pairDrafts);
    emit draftAndFolderListChanged(folders, drafts);
}

void CloudDraftImplManager::saveCloudDraftsToLocal(const QList<CloudDraft*>& list)
{
    if (list.isEmpty())
        return;
    if (!CloudDraftDaoManager::instance()->getCloudDraftDao()->insertOrUpdateCloudDrafts(list))
        qWarning().noquote() << m_logTag << "saveCloudDraftsToLocal: the records were not written:" << list.size();
    initCloudDataCacheLiveData();
}

} // namespace orv::app

#include "cloudDraft/manager/CloudDraftImplManager.h"

#include "cloudDraft/common/CloudListReply.h"
#include "cloudDraft/common/CommonParams.h"
#include "cloudDraft/dao/CloudDraftDao.h"
#include "cloudDraft/dao/CloudDraftDaoManager.h"
#include "cloudDraft/dao/CloudDraftFolderDao.h"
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

namespace orv::app {

namespace {

const QString kCdimlRootId = QStringLiteral("__root__");
const QString kCloudListUnreadable = QStringLiteral("云端草稿列表的回复无法读取，本地记录未改动");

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
    reloadCloudRecords();
}

void CloudDraftImplManager::reloadCloudRecords()
{
    const int userId = DraftFolderModel::signedInUserId() ? DraftFolderModel::signedInUserId()() : -1;
    m_listsUserId = userId;
    QList<CloudDraft*> drafts;
    QList<CloudDraftFolder*> folders;
    if (userId > 0) {
        CloudDraftDaoManager* daos = CloudDraftDaoManager::instance();
        drafts = daos->getCloudDraftDao()->getCloudDraftList(userId);
        folders = daos->getCloudDraftFolderDao()->getCloudDraftFolderList(userId);
    }
    m_lists->setCloudRecords(drafts, folders);
    emit draftListsChanged();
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
    initCloudDataCacheLiveData();
    CommonParams* params = CommonParams::instance();
    // This read resets the record to the signed-in user when it was another's.
    RemoteDraftCloudStoreInfo* info = params->getDraftCloudStoreInfo();
    const int oldFolderVersion = info->folderVersion();
    const int oldDraftListVersion = info->draftListVersion();
    const int userId = cdimlUserId();
    CloudDraftDaoManager* daos = CloudDraftDaoManager::instance();
    QList<CloudDraft*> draftSnapshot = daos->getCloudDraftDao()->getCloudDraftList(userId);
    QList<CloudDraftFolder*> folderSnapshot = daos->getCloudDraftFolderDao()->getCloudDraftFolderList(userId);
    // The snapshots live until the reply is handled (or the request ends
    // without one), then go with the pair they are announced in.
    auto* holder = new QObject(this);
    for (CloudDraft* draft : std::as_const(draftSnapshot))
        draft->setParent(holder);
    for (CloudDraftFolder* folder : std::as_const(folderSnapshot))
        folder->setParent(holder);

    QPointer<NetworkCallable> caller(callable);
    QPointer<QObject> snapshots(holder);
    auto* request = new NetworkCallable();
    connect(request, &NetworkCallable::start, this, [caller] {
        if (caller)
            emit caller->start();
    });
    // The reply is read and reconciled with the records on the list worker;
    // the GUI thread only takes the result over, in one step. The request's
    // end waits for that.
    struct Fetch {
        bool reconciling = false;
        bool ended = false;
    };
    auto fetch = std::make_shared<Fetch>();
    auto endFetch = [this, caller, snapshots, request] {
        if (caller)
            emit caller->finish();
        m_syncCloud.exchange(false);
        // Snapshots not taken over by an announcement go now.
        if (snapshots && snapshots->parent() == this)
            snapshots->deleteLater();
        request->deleteLater();
    };
    connect(request, &NetworkCallable::success, this,
            [this, caller, snapshots, oldFolderVersion, oldDraftListVersion, draftSnapshot, folderSnapshot, fetch,
             endFetch](const QString& result) {
                if (!snapshots) {
                    if (caller)
                        emit caller->success(result);
                    return;
                }
                fetch->reconciling = true;
                QPointer<CloudDraftImplManager> self(this);
                m_listPool.start([self, caller, snapshots, result, oldFolderVersion, oldDraftListVersion,
                                  draftSnapshot, folderSnapshot, fetch, endFetch] {
                    if (!self)
                        return;
                    auto outcome = std::make_shared<ListReconciled>(self->reconcileListReply(
                        result, oldFolderVersion, oldDraftListVersion, draftSnapshot, folderSnapshot));
                    runOnMainThread([self, caller, snapshots, result, outcome, fetch, endFetch] {
                        if (!self)
                            return;
                        const bool taken = self->announceListReply(*outcome, snapshots.data());
                        if (caller) {
                            if (taken)
                                emit caller->success(result);
                            else
                                emit caller->error(-1, kCloudListUnreadable, result);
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

CloudDraftImplManager::ListReconciled
CloudDraftImplManager::reconcileListReply(const QString& result, int oldFolderVersion, int oldDraftListVersion,
                                          const QList<CloudDraft*>& draftSnapshotIn,
                                          const QList<CloudDraftFolder*>& folderSnapshotIn)
{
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
    qDebug().noquote() << "【云端草稿】getDraftAndFolders answer of" << result.size() << "characters";

    // Everything made here is announced with the new pair or dropped with
    // it; made on this worker, it goes to the GUI thread at the end.
    auto* announced = new CloudModelPair();
    QList<CloudDraft*> draftSnapshot = draftSnapshotIn;
    QList<CloudDraftFolder*> folderSnapshot = folderSnapshotIn;
    QList<CloudDraftFolder*> foldersToAnnounce = folderSnapshot;
    QList<CloudDraft*> draftsToAnnounce = draftSnapshot;

    if (cdimlInt64(reply.value(QStringLiteral("status"))) == 1) {
        CommonParams* params = CommonParams::instance();
        RemoteDraftCloudStoreInfo* info = params->getDraftCloudStoreInfo();
        const qint64 now = params->getCurrentTimeMillis();
        info->setSyncTime(now);
        int newFolderVersion = 0;
        int newDraftListVersion = 0;
        QList<RemoteCloudDraftFolder*> remoteFolders;
        QList<RemoteCloudDraft*> remoteDrafts;
        auto* remotes = new QObject(announced);
        const QJsonValue dataValue = reply.value(QStringLiteral("data"));
        if (dataValue.isObject()) {
            const QJsonObject data = dataValue.toObject();
            const QJsonValue infoValue = data.value(QStringLiteral("info"));
            if (infoValue.isObject()) {
                const QJsonObject o = infoValue.toObject();
                info->setUserId(int(cdimlInt64(o.value(QStringLiteral("userId")))));
                info->setFolderVersion(int(cdimlInt64(o.value(QStringLiteral("folderVersion")))));
                info->setDraftListVersion(int(cdimlInt64(o.value(QStringLiteral("draftListVersion")))));
                info->setAllFileCount(int(cdimlInt64(o.value(QStringLiteral("allFileCount")))));
                info->setAllFileSize(cdimlInt64(o.value(QStringLiteral("allFileSize"))));
                info->setMaxSize(cdimlInt64(o.value(QStringLiteral("maxSize"))));
                info->setFreeSize(cdimlInt64(o.value(QStringLiteral("freeSize"))));
                const QJsonValue created = o.value(QStringLiteral("createTime"));
                info->setCreateTime(created.isString() ? created.toString() : QString());
                info->setSyncTime(now);
                newFolderVersion = info->folderVersion();
                newDraftListVersion = info->draftListVersion();
            }
            for (const QJsonValue& value : data.value(QStringLiteral("folders")).toArray()) {
                if (!value.isObject())
                    continue;
                auto* folder = new RemoteCloudDraftFolder(remotes);
                cdimlFill(folder, value.toObject(), kCdimlFolderFields);
                remoteFolders.append(folder);
            }
            for (const QJsonValue& value : data.value(QStringLiteral("draftList")).toArray()) {
                if (!value.isObject())
                    continue;
                auto* draft = new RemoteCloudDraft(remotes);
                cdimlFill(draft, value.toObject(), kCdimlDraftFields);
                remoteDrafts.append(draft);
            }
            info->setFreeSize(cdimlInt64(data.value(QStringLiteral("freeSize"))));
            info->setMaxSize(cdimlInt64(data.value(QStringLiteral("maxSize"))));
        }
        params->saveDraftCloudStoreInfo(info);

        if (newFolderVersion > 0 && newFolderVersion != oldFolderVersion) {
            out.needHandleConflict = true;
            QList<CloudDraftFolder*> fresh = ModelConvert::remoteCloudDraftFolderListToCloudDraftFolderList(remoteFolders);
            // An edit made here that the server has not taken yet keeps what
            // it made of the folder: the server's answer is older than it.
            const DraftAndFolderCloudServiceTaskManager::PendingFolderEdits pending =
                DraftAndFolderCloudServiceTaskManager::pendingFolderEdits(cdimlUserId());
            QSet<QString> listed;
            for (CloudDraftFolder* folder : std::as_const(fresh)) {
                folder->setParent(announced);
                const QString id = folder->getId();
                if (pending.names.contains(id))
                    folder->setName(pending.names.value(id));
                if (pending.parents.contains(id))
                    folder->setParentId(pending.parents.value(id));
                if (pending.deleted.contains(id))
                    folder->setIsDelete(true);
                listed.insert(id);
            }
            folderSnapshot.removeIf([&listed](CloudDraftFolder* known) { return listed.contains(known->getId()); });
            saveCloudFoldersToLocal(fresh);
            // Folders the server no longer lists go, uploaded or not.
            if (!folderSnapshot.isEmpty())
                deleteLocalCloudDraftFolders(folderSnapshot);
            foldersToAnnounce.clear();
            for (CloudDraftFolder* folder : std::as_const(fresh))
                if (!folder->getIsDelete())
                    foldersToAnnounce.append(folder);
        }

        if (newDraftListVersion > 0 && newDraftListVersion != oldDraftListVersion) {
            out.needHandleConflict = true;
            QList<CloudDraft*> fresh = ModelConvert::remoteCloudDraftListToCloudDraftList(remoteDrafts);
            // Matched by local id through one index each, not by a scan per
            // record: a list of tens of thousands stays linear.
            QHash<QString, CloudDraft*> known;
            known.reserve(draftSnapshot.size());
            for (CloudDraft* draft : std::as_const(draftSnapshot))
                known.insert(draft->getDraftId(), draft);
            QSet<QString> deletedHere;
            const int userId = cdimlUserId();
            CloudDraftDao* dao = CloudDraftDaoManager::instance()->getCloudDraftDao();
            const QList<CloudDraft*> deletedRecords = dao->getDeletedCloudDraftList(userId);
            for (const CloudDraft* deleted : deletedRecords)
                deletedHere.insert(deleted->getDraftId() + QLatin1Char('|') + QString::number(deleted->getRemoteDraftId()));
            qDeleteAll(deletedRecords);
            QSet<QString> listed;
            QList<CloudDraft*> toWrite;
            for (CloudDraft* record : std::as_const(fresh)) {
                record->setParent(announced);
                listed.insert(record->getDraftId());
                if (CloudDraft* match = known.take(record->getDraftId())) {
                    // A title given here that has not reached the server yet
                    // (the server's draft is no newer than the one known
                    // here) is not taken back by the cloud's older title.
                    if (match->getRemoteDraftId() == record->getRemoteDraftId()
                        && record->getVersion() <= match->getVersion() && match->getTitle() != record->getTitle()) {
                        qDebug().noquote() << m_logTag << "the title given here waits for its upload:"
                                           << match->getDraftId();
                        record->setTitle(match->getTitle());
                    }
                    // The bookkeeping belongs to that server draft only.
                    if (match->getRemoteDraftId() == record->getRemoteDraftId()) {
                        record->setLocalVersion(match->getLocalVersion());
                        record->setDownloadVersion(match->getDownloadVersion());
                        record->setUploadVersion(match->getUploadVersion());
                        record->setDownloadCloudFileList(match->getDownloadCloudFileList());
                    }
                    const bool same = match->getVersion() == record->getVersion()
                                      && match->getRemoteDraftId() == record->getRemoteDraftId()
                                      && match->getParentId() == record->getParentId()
                                      && match->getTitle() == record->getTitle();
                    if (!same)
                        toWrite.append(record);
                } else if (!deletedHere.contains(record->getDraftId() + QLatin1Char('|')
                                                 + QString::number(record->getRemoteDraftId()))) {
                    // A deletion made here and not sent yet is not undone.
                    toWrite.append(record);
                }
            }
            // Records the list did not name: the ones never uploaded stay,
            // the others went from the server.
            QList<CloudDraft*> neverUploaded;
            QList<CloudDraft*> gone;
            for (CloudDraft* draft : std::as_const(draftSnapshot)) {
                if (listed.contains(draft->getDraftId()))
                    continue;
                if (draft->getRemoteDraftId() == 0)
                    neverUploaded.append(draft);
                else
                    gone.append(draft);
            }
            draftSnapshot = gone;
            saveCloudDraftsToLocal(toWrite);
            if (!draftSnapshot.isEmpty())
                deleteLocalCloudDrafts(draftSnapshot);
            clearNonExistCloudDrafts(fresh);
            draftsToAnnounce = fresh + neverUploaded;
        }
    }

    out.announced = announced;
    out.folders = foldersToAnnounce;
    out.drafts = draftsToAnnounce;
    if (QCoreApplication* app = QCoreApplication::instance())
        announced->moveToThread(app->thread());
    return out;
}

bool CloudDraftImplManager::announceListReply(const ListReconciled& outcome, QObject* snapshotHolder)
{
    if (outcome.refused) {
        emit syncProblem(kCloudListUnreadable);
        return false;
    }
    if (snapshotHolder)
        snapshotHolder->setParent(outcome.announced);
    if (outcome.needHandleConflict)
        m_needHandleConflict = true;
    if (m_cloudModelPair)
        m_cloudModelPair->deleteLater();
    m_cloudModelPair = outcome.announced;
    // The pair takes its lists over; the announcement gets copies.
    QList<CloudDraftFolder*> pairFolders = outcome.folders;
    QList<CloudDraft*> pairDrafts = outcome.drafts;
    m_cloudModelPair->setDraftFolderList(pairFolders);
    m_cloudModelPair->setDraftList(pairDrafts);
    emit draftAndFolderListChanged(outcome.folders, outcome.drafts);
    return true;
}



CustomPair* CloudDraftImplManager::mergeLocalAndCloud(const QList<DraftFolderModel*>& draftFolderList,
                                                      const QList<DraftModel*>& draftList,
                                                      const QList<CloudDraftFolder*>& cloudFolderList,
                                                      const QList<CloudDraft*>& cloudDraftList,
                                                      const QString& folderId)
{
    if (m_needHandleConflict)
        return mergeAndSave(draftFolderList, draftList, cloudFolderList, cloudDraftList, folderId);
    const QString wanted = cdimlNormalise(folderId);
    auto* pair = new CustomPair(this);
    // The caller's cloud lists may be stale: the database has the truth.
    QList<CloudDraftFolder*> cloudFolders;
    QList<CloudDraft*> cloudDrafts;
    cdimlReadRecords(pair, &cloudFolders, &cloudDrafts);

    QList<CloudDraftFolder*> folderRecords;
    for (CloudDraftFolder* folder : std::as_const(cloudFolders)) {
        qDebug() << m_logTag << folder << folder->getName() << folder->getParentId() << wanted << folder->getId();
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
    for (DraftModel* local : draftList) {
        if (!local)
            continue;
        CloudDraft* match = nullptr;
        for (CloudDraft* record : std::as_const(draftRecords))
            if (record->getDraftId() == local->getId()) {
                match = record;
                break;
            }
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
    for (DraftFolderModel* local : localFolders) {
        if (!local)
            continue;
        CloudDraftFolder* match = nullptr;
        for (CloudDraftFolder* record : folderRecords)
            if (record->getId() == local->getId()) {
                match = record;
                break;
            }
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

CustomPair* CloudDraftImplManager::mergeAndSave(const QList<DraftFolderModel*>& draftFolderList,
                                                const QList<DraftModel*>& draftList,
                                                const QList<CloudDraftFolder*>&, const QList<CloudDraft*>&,
                                                const QString& folderId)
{
    QMutexLocker mergeLocker(&m_mergeMutex);
    m_needHandleConflict = false;
    const QString wanted = cdimlNormalise(folderId);
    auto* pair = new CustomPair(this);
    QList<CloudDraftFolder*> cloudFolders;
    QList<CloudDraft*> cloudDrafts;
    cdimlReadRecords(pair, &cloudFolders, &cloudDrafts);
    qDebug() << m_logTag << "mergeAndSave  draftFolderList=" << draftFolderList.size()
             << " draftList=" << draftList.size() << " cloudDraftFolders=" << cloudFolders.size()
             << " cloudDrafts=" << cloudDrafts.size() << QThread::currentThread();
    DraftManager* store = DraftManager::instance();

    // The cloud side wins: its name, parent, time and owner.
    auto takeCloudValues = [](DraftFolderModel* local, CloudDraftFolder* record) {
        local->setParentId(record->getParentId());
        local->setName(record->getName());
        local->setModifyTime(qMax(local->getModifyTime(), record->getModifyTime()));
        local->setUserId(record->getUserId());
    };
    QList<DraftFolder*> folderEntries;
    QSet<QString> folderIds;
    // Matched through an index, not a scan per entry.
    QHash<QString, CloudDraftFolder*> folderById;
    for (CloudDraftFolder* record : std::as_const(cloudFolders))
        if (!folderById.contains(record->getId()))
            folderById.insert(record->getId(), record);
    for (DraftFolderModel* local : draftFolderList) {
        if (!local)
            continue;
        CloudDraftFolder* match = folderById.value(local->getId());
        if (match)
            takeCloudValues(local, match);
        auto* entry = new DraftFolder(local, match, pair);
        folderEntries.append(entry);
        folderIds.insert(entry->getId());
    }
    for (CloudDraftFolder* record : std::as_const(cloudFolders)) {
        if (folderIds.contains(record->getId()))
            continue;
        DraftFolderModel* local = record->getId().isEmpty() ? nullptr : store->getFolderById(record->getId());
        auto* entry = new DraftFolder(nullptr, record, pair);
        if (local) {
            local->setParent(entry);
            takeCloudValues(local, record);
            entry->setDraftFolderModel(local);
        }
        folderEntries.append(entry);
        folderIds.insert(entry->getId());
    }

    QList<Draft*> draftEntries;
    QSet<QString> draftIds;
    QHash<QString, CloudDraft*> draftById;
    for (CloudDraft* record : std::as_const(cloudDrafts))
        if (!draftById.contains(record->getDraftId()))
            draftById.insert(record->getDraftId(), record);
    for (DraftModel* local : draftList) {
        if (!local)
            continue;
        CloudDraft* match = draftById.value(local->getId());
        if (match && match->getRemoteDraftId() != 0) {
            local->setParentFolderId(match->getParentId());
            local->setName(match->getTitle());
        }
        auto* entry = new Draft(local, match, pair);
        draftEntries.append(entry);
        draftIds.insert(entry->getId());
    }
    for (CloudDraft* record : std::as_const(cloudDrafts)) {
        if (draftIds.contains(record->getDraftId()))
            continue;
        auto* entry = new Draft(nullptr, record, pair);
        if (DraftModel* local = store->getDraftById(record->getDraftId())) {
            local->setParent(entry);
            if (record->getRemoteDraftId() != 0)
                local->setParentFolderId(record->getParentId());
            entry->setLocalDraft(local);
        }
        draftEntries.append(entry);
        draftIds.insert(entry->getId());
    }

    // Place folders whose parent is the top level or already placed, pass by
    // pass; what is left has a missing parent or sits in a cycle.
    QMap<QString, DraftFolder*> placed;
    QList<DraftFolder*> pending = folderEntries;
    while (!pending.isEmpty()) {
        const QMap<QString, DraftFolder*> before = placed;
        QList<DraftFolder*> selected;
        for (DraftFolder* entry : std::as_const(pending)) {
            const QString parentId = entry->getParentId();
            if (parentId.isEmpty() || parentId == kCdimlRootId || before.contains(parentId))
                selected.append(entry);
        }
        if (selected.isEmpty())
            break;
        for (DraftFolder* entry : std::as_const(selected)) {
            placed.insert(entry->getId(), entry);
            pending.removeOne(entry);
        }
    }
    QList<CloudDraftFolder*> movedFolders;
    QSet<QString> existingFolders;
    for (DraftFolder* entry : std::as_const(pending)) {
        entry->setParentId(QString());
        existingFolders.insert(entry->getId());
        if (CloudDraftFolder* record = entry->getCloudDraftFolder())
            movedFolders.append(record);
    }
    saveCloudFoldersToLocal(movedFolders);
    folderEntries = pending + placed.values();
    for (auto it = placed.cbegin(); it != placed.cend(); ++it)
        existingFolders.insert(it.key());

    // A draft whose folder is gone goes to the top level on the cloud side;
    // one in a folder just moved to the top stays in it. The records are
    // written together, not one by one.
    QList<CloudDraft*> movedDrafts;
    for (Draft* entry : std::as_const(draftEntries)) {
        const QString parentId = entry->getParentFolderId();
        if (parentId.isEmpty() || existingFolders.contains(parentId))
            continue;
        entry->setParentFolderId(QString());
        if (CloudDraft* record = entry->getCloudDraft())
            movedDrafts.append(record);
    }
    saveCloudDraftsToLocal(movedDrafts);

    CustomPair* result = finishMerge(pair, folderEntries, draftEntries, wanted);
    for (Draft* entry : result->getDraftList())
        qDebug() << m_logTag << "合并后的最终结果 " << entry << " local=" << entry->getLocalDraft()
                 << " cloud=" << entry->getCloudDraft();
    return result;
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
    const QList<CloudDraft*> deleted =
        CloudDraftDaoManager::instance()->getCloudDraftDao()->getDeletedCloudDraftList(cdimlUserId());
    QList<CloudDraft*> gone;
    for (CloudDraft* draft : deleted) {
        if (!onServer.contains(draft->getDraftId()))
            gone.append(draft);
    }
    if (!gone.isEmpty())
        deleteLocalCloudDrafts(gone);
    // The deletion is done with them when it returns; nobody else holds them
    // (and the list worker that may run this has no event loop).
    qDeleteAll(deleted);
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
    qDebug() << m_logTag << "saveCloudDraftsToLocal enter, count=" << list.size() << "thread="
             << QThread::currentThread();
    if (list.isEmpty())
        return;
    const bool written = CloudDraftDaoManager::instance()->getCloudDraftDao()->insertOrUpdateCloudDrafts(list);
    qDebug() << m_logTag << "saveCloudDraftsToLocal insertOrUpdateCloudDrafts result=" << (written ? 1 : 0);
    initCloudDataCacheLiveData();
}

} // namespace orv::app

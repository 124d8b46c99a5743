// One machine of the synchronisation checks: a work root (engine drafts), a
// settings root (cloud draft database), a signed-in user, and the program
// pointed at the loopback API server and object store. Runs one command
// and prints one result line "@@PEER@@<json>" on stdout; its state stays
// in its roots, so the next run is the same machine after a restart.
//
//   sync_peer --work DIR --settings DIR --api URL [--control URL] --oss URL [--user ID] COMMAND [options]
//
// Commands:
//   make --title T [--folder a/b] [--layers N] [--side S] [--seed K]
//   edit --draft ID --seed K [--layers N] [--side S]
//   upload --draft ID
//   list
//   download --draft ID
//   hashes
//   mkfolder --path a/b
//   rename-folder --path a/b --name N
//   move-folder --path a/b --to c/d ("" for the top level)
//   delete-folder --path a/b
//   drain           replays what is queued and waits until nothing is
//   [--wait stored|asked|sent|none] after an edit: wait for its row, for
//                   its request to be on its way to the server, for the
//                   queue to empty, or not at all (default sent)
//   [--call PATH]   with --wait asked: the request's path; the wait ends
//                   once the server has it
//   [--die-at-swap-step N] the program kills itself as soon as a download's
//                   put-in-place has written step N (1 begun .. 4 committed)
//   [--exit program] leave as the program does after its main loop
//   [--die-at-log TEXT [--die-at-log-after ARM]] the program kills itself on
//                   the first log line holding TEXT (after a line holding ARM)

#include "peer_layers.h"

#include "cloudDraft/common/CommonCallback.h"
#include "cloudDraft/common/CommonParams.h"
#include "cloudDraft/manager/CloudDraftImplManager.h"
#include "cloudDraft/manager/DraftCloudFileTaskManager.h"
#include "cloudDraft/manager/DraftDownloadSwap.h"
#include "cloudDraft/model/CloudDraft.h"
#include "cloudDraft/model/CloudDraftFolder.h"
#include "cloudDraft/model/CloudFolderMaker.h"
#include "cloudDraft/model/Draft.h"
#include "cloudDraft/model/DraftFolder.h"
#include "cloudDraft/model/ListPairs.h"
#include "component/DraftFolderModel.h"
#include "component/DraftModel.h"
#include "component/Network.h"
#include "component/NewDraftParamsModel.h"
#include "controller/CloudDraftController.h"
#include "helper/AppInfo.h"
#include "helper/SettingsHelper.h"
#include "helper/UserHelper.h"
#include "manager/DraftStoreManager.h"
#include "manager/OssManager.h"

#include <EnginePaths.h>
#include <OrvEngine.h>
#include <manager/Database.h>
#include <manager/DraftRuntime.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSet>
#include <QThread>

#include <csignal>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace orv::app;
using namespace orv::test::peer;

namespace {

constexpr int kPeerWaitMs = 180000;

struct PeerArgs {
    QString work;
    QString settings;
    QString api;
    QString control; // the loopback server's control paths
    QString oss;
    int user = 4242;
    QString command;
    QMap<QString, QString> options;

    QString opt(const QString& key, const QString& fallback = QString()) const
    {
        return options.value(key, fallback);
    }
    int optInt(const QString& key, int fallback) const
    {
        bool ok = false;
        const int value = options.value(key).toInt(&ok);
        return ok ? value : fallback;
    }
};

void peerPrint(const QJsonObject& result)
{
    const QByteArray line = "@@PEER@@" + QJsonDocument(result).toJson(QJsonDocument::Compact) + "\n";
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

QJsonObject peerFail(const QString& why)
{
    return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), why}};
}

// Lets the event loop run until done() holds or the deadline passes.
bool peerWaitFor(const std::function<bool()>& done, int deadlineMs = kPeerWaitMs)
{
    QDeadlineTimer deadline(deadlineMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

DraftManager* peerStore() { return DraftManager::instance(); }

// The lists of the last draftAndFolderListChanged: what the draft page keeps
// as its cloud lists and merges with.
QList<QPointer<CloudDraftFolder>> g_peerCloudFolders;
QList<QPointer<CloudDraft>> g_peerCloudDrafts;
bool g_peerAnnounced = false;

template <class T>
QList<T*> peerAlive(const QList<QPointer<T>>& list)
{
    QList<T*> out;
    for (const QPointer<T>& p : list) {
        if (p)
            out << p.data();
    }
    return out;
}

QList<CloudDraftFolder*> peerCloudFolders() { return peerAlive(g_peerCloudFolders); }
QList<CloudDraft*> peerCloudDrafts() { return peerAlive(g_peerCloudDrafts); }
CloudDraftImplManager* peerSync() { return CloudDraftImplManager::instance(); }

QStringList peerPathParts(const QString& path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

DraftFolderModel* peerSubFolder(DraftFolderModel* parent, const QString& name)
{
    for (DraftFolderModel* folder : parent->getSubFolders()) {
        if (folder->getName() == name)
            return folder;
    }
    return nullptr;
}

// The chain of folders of a path (outermost first); made where missing when
// create, else empty when a part is missing.
QList<DraftFolderModel*> peerFolderChain(const QString& path, bool create, QList<DraftFolderModel*>* made = nullptr)
{
    QList<DraftFolderModel*> chain;
    DraftFolderModel* parent = peerStore()->getRootFolder();
    for (const QString& part : peerPathParts(path)) {
        DraftFolderModel* next = peerSubFolder(parent, part);
        if (!next && create) {
            next = peerStore()->createFolder(part, parent);
            if (next && made)
                made->append(next);
        }
        if (!next)
            return {};
        chain.append(next);
        parent = next;
    }
    return chain;
}

DraftFolderModel* peerFolderAt(const QString& path)
{
    if (peerPathParts(path).isEmpty())
        return peerStore()->getRootFolder();
    const QList<DraftFolderModel*> chain = peerFolderChain(path, false);
    return chain.isEmpty() ? nullptr : chain.last();
}

CloudDraftFolder* peerCloudFolder(const QString& localId)
{
    for (CloudDraftFolder* folder : peerCloudFolders()) {
        if (folder->getId() == localId)
            return folder;
    }
    return nullptr;
}

int peerQueuedRows(const PeerArgs& args)
{
    const QString name = QStringLiteral("peer-check");
    int rows = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(args.settings + QStringLiteral("/db/orvina.db"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("SELECT COUNT(*) FROM draft_and_folder_modify_record WHERE userId = ?"));
            query.addBindValue(args.user);
            if (query.exec() && query.next())
                rows = query.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// Set by the first server call a worker hands to this thread and waits for.
std::atomic<bool> g_peerAsked{false};

// How many calls of path the loopback server recorded, or -1.
int peerServerCalls(const PeerArgs& args, const QString& path)
{
    if (args.control.isEmpty())
        return -1;
    QNetworkAccessManager network;
    QUrl url(args.control + QStringLiteral("/__control/requests"));
    url.setQuery(QStringLiteral("path=") + QString::fromLatin1(QUrl::toPercentEncoding(path)));
    QNetworkReply* reply = network.get(QNetworkRequest(url));
    const bool finished = peerWaitFor([reply] { return reply->isFinished(); });
    const QJsonDocument listed = QJsonDocument::fromJson(reply->readAll());
    const bool ok = finished && reply->error() == QNetworkReply::NoError && listed.isArray();
    delete reply;
    return ok ? int(listed.array().size()) : -1;
}

// What the server held of the call --wait asked waits for, before the edit.
int peerCallsBefore(const PeerArgs& args)
{
    const QString path = args.opt(QStringLiteral("call"));
    return args.opt(QStringLiteral("wait")) == QLatin1String("asked") && !path.isEmpty()
        ? peerServerCalls(args, path)
        : 0;
}

// Waits after an edit as --wait says; the result tells what was seen.
QJsonObject peerAfterEdit(const PeerArgs& args, int rowsBefore, int callsBefore)
{
    const QString wait = args.opt(QStringLiteral("wait"), QStringLiteral("sent"));
    bool reached = true;
    if (wait == QLatin1String("stored")) {
        reached = peerWaitFor([&] { return peerQueuedRows(args) > rowsBefore; });
    } else if (wait == QLatin1String("asked")) {
        // Handed over is not yet sent: the program's thread connects and
        // writes it in later events, which a loaded machine may not have
        // run before the program leaves.
        const QString path = args.opt(QStringLiteral("call"));
        reached = !path.isEmpty() && callsBefore >= 0 && peerWaitFor([] { return g_peerAsked.load(); })
            && peerWaitFor([&] { return peerServerCalls(args, path) > callsBefore; });
    } else if (wait == QLatin1String("sent")) {
        reached = peerWaitFor([&] { return peerQueuedRows(args) == 0; });
    }
    return {{QStringLiteral("ok"), reached}, {QStringLiteral("queued"), peerQueuedRows(args)}};
}

void peerWriteCoreFiles(const QString& folder, quint32 seed)
{
    for (const char* name : {"paint.dat", "brush.dat"}) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            continue;
        const QByteArray bytes = peerLayerPixels(16, seed + quint32(qHash(QLatin1String(name))));
        file.write(bytes);
    }
}

bool peerWriteLayers(DraftModel* draft, int layers, int side, quint32 seed)
{
    const QString dir = draft->getPath() + QStringLiteral("/layers");
    if (draft->getPath().isEmpty() || !QDir().mkpath(dir))
        return false;
    for (int i = 0; i < layers; ++i) {
        if (!peerWriteLayer(dir + QStringLiteral("/layer%1").arg(i), side, seed * 31u + quint32(i)))
            return false;
    }
    peerWriteCoreFiles(draft->getPath(), seed);
    // Writes the draft's info record again, as a save does.
    draft->setName(draft->getName());
    return QFile::exists(draft->getPath() + QStringLiteral("/info"));
}

QJsonObject peerDraftJson(DraftModel* draft, const QString& folderPath)
{
    const QMap<QString, QString> hashes = peerLayerHashes(draft->getPath() + QStringLiteral("/layers"));
    QJsonObject layers;
    bool complete = !hashes.isEmpty();
    for (auto it = hashes.cbegin(); it != hashes.cend(); ++it) {
        layers.insert(it.key(), it.value());
        complete = complete && !it.value().isEmpty();
    }
    const bool core = QFile::exists(draft->getPath() + QStringLiteral("/paint.dat"))
                      && QFile::exists(draft->getPath() + QStringLiteral("/brush.dat"))
                      && QFile::exists(draft->getPath() + QStringLiteral("/info"));
    return {{QStringLiteral("id"), draft->getId()},
            {QStringLiteral("title"), draft->getName()},
            {QStringLiteral("folder"), folderPath},
            {QStringLiteral("path"), draft->getPath()},
            {QStringLiteral("layers"), layers},
            {QStringLiteral("digest"), peerDigest(hashes)},
            {QStringLiteral("complete"), complete && core}};
}

void peerWalk(DraftFolderModel* folder, const QString& path, QJsonArray& drafts, QJsonArray& folders)
{
    for (DraftModel* draft : folder->getSubDrafts())
        drafts.append(peerDraftJson(draft, path));
    for (DraftFolderModel* sub : folder->getSubFolders()) {
        const QString subPath = path.isEmpty() ? sub->getName() : path + QLatin1Char('/') + sub->getName();
        folders.append(QJsonObject{{QStringLiteral("id"), sub->getId()},
                                   {QStringLiteral("name"), sub->getName()},
                                   {QStringLiteral("path"), subPath}});
        peerWalk(sub, subPath, drafts, folders);
    }
}

QJsonObject peerLocal()
{
    QJsonArray drafts;
    QJsonArray folders;
    peerWalk(peerStore()->getRootFolder(), QString(), drafts, folders);
    return {{QStringLiteral("drafts"), drafts}, {QStringLiteral("folders"), folders}};
}

QJsonObject peerCloud()
{
    QJsonArray drafts;
    for (CloudDraft* d : peerCloudDrafts()) {
        drafts.append(QJsonObject{{QStringLiteral("draftId"), d->getDraftId()},
                                  {QStringLiteral("remoteDraftId"), QString::number(d->getRemoteDraftId())},
                                  {QStringLiteral("title"), d->getTitle()},
                                  {QStringLiteral("parentId"), d->getParentId()},
                                  {QStringLiteral("version"), QString::number(d->getVersion())},
                                  {QStringLiteral("localVersion"), QString::number(d->getLocalVersion())}});
    }
    QJsonArray folders;
    for (CloudDraftFolder* f : peerCloudFolders()) {
        folders.append(QJsonObject{{QStringLiteral("id"), f->getId()},
                                   {QStringLiteral("name"), f->getName()},
                                   {QStringLiteral("parentId"), f->getParentId()},
                                   {QStringLiteral("remoteId"), QString::number(f->getRemoteId())}});
    }
    return {{QStringLiteral("drafts"), drafts}, {QStringLiteral("folders"), folders}};
}

// Fetches the server list and waits for it to be merged in.
QJsonObject peerFetchLists()
{
    auto* callable = new NetworkCallable(peerSync());
    bool finished = false;
    bool failed = false;
    QString error;
    // The handlers write to this frame: they go with `watch`.
    QObject watch;
    QObject::connect(callable, &NetworkCallable::finish, &watch, [&] { finished = true; });
    QObject::connect(callable, &NetworkCallable::error, &watch, [&](int status, const QString& text, const QString&) {
        failed = true;
        error = QStringLiteral("%1 %2").arg(status).arg(text);
    });
    g_peerAnnounced = false;
    peerSync()->getDraftAndFolders(callable);
    const bool done =
        peerWaitFor([&] { return finished && !peerSync()->isSyncCloud() && (failed || g_peerAnnounced); });
    callable->deleteLater();
    if (!done)
        return peerFail(QStringLiteral("the list request did not finish"));
    if (failed)
        return peerFail(error);
    return {{QStringLiteral("ok"), true}};
}

QJsonObject peerMake(const PeerArgs& args)
{
    QList<DraftFolderModel*> made;
    const QList<DraftFolderModel*> chain = peerFolderChain(args.opt(QStringLiteral("folder")), true, &made);
    DraftFolderModel* folder = chain.isEmpty() ? peerStore()->getRootFolder() : chain.last();
    if (!peerPathParts(args.opt(QStringLiteral("folder"))).isEmpty() && chain.isEmpty())
        return peerFail(QStringLiteral("folder not made"));
    NewDraftParamsModel params;
    params.setTitle(args.opt(QStringLiteral("title"), QStringLiteral("draft")));
    const int side = args.optInt(QStringLiteral("side"), 64);
    params.setWidth(side);
    params.setHeight(side);
    DraftModel* draft = peerStore()->createDraft(&params, folder);
    if (!draft)
        return peerFail(QStringLiteral("draft not made"));
    if (!peerWriteLayers(draft, args.optInt(QStringLiteral("layers"), 3), side,
                         quint32(args.optInt(QStringLiteral("seed"), 1))))
        return peerFail(QStringLiteral("layers not written"));
    QJsonObject out = peerDraftJson(draft, args.opt(QStringLiteral("folder")));
    out.insert(QStringLiteral("ok"), true);
    return out;
}

QJsonObject peerEdit(const PeerArgs& args)
{
    DraftModel* draft = peerStore()->getDraftById(args.opt(QStringLiteral("draft")));
    if (!draft)
        return peerFail(QStringLiteral("no such draft"));
    const int side = args.optInt(QStringLiteral("side"), draft->getCanvasWidth() > 0 ? draft->getCanvasWidth() : 64);
    if (!peerWriteLayers(draft, args.optInt(QStringLiteral("layers"), 3), side,
                         quint32(args.optInt(QStringLiteral("seed"), 2))))
        return peerFail(QStringLiteral("layers not written"));
    QJsonObject out = peerDraftJson(draft, QString());
    out.insert(QStringLiteral("ok"), true);
    return out;
}

QJsonObject peerUpload(const PeerArgs& args)
{
    const QString id = args.opt(QStringLiteral("draft"));
    DraftModel* draft = peerStore()->getDraftById(id);
    if (!draft)
        return peerFail(QStringLiteral("no such draft"));
    // The server's folders and versions first, as the draft page does.
    const QJsonObject listed = peerFetchLists();
    if (!listed.value(QStringLiteral("ok")).toBool())
        return listed;
    if (!peerSync()->isSyncOpen(draft))
        peerSync()->openSync(draft);
    bool ended = false;
    bool success = false;
    bool conflict = false;
    bool started = false;
    int code = 0;
    QString message;
    // Drafts whose upload runs: a conflict starts the upload of a copy.
    QSet<QString> syncing;
    QSet<QString> othersEnded;
    QJsonArray others;
    // The callback outlives this call (the worker holds it); the handlers,
    // which write to this frame, go with `watch`.
    auto* callback = new CommonCallback(peerSync());
    QObject watch;
    QObject::connect(peerSync(),
                     qOverload<const QString&, CloudDraft*, DraftModel*, CloudDraft*>(&CloudDraftImplManager::saveSuccess),
                     &watch, [&](const QString& draftId, CloudDraft*, DraftModel*, CloudDraft*) {
                         if (draftId == id) {
                             ended = true;
                             success = true;
                         }
                     });
    QObject::connect(peerSync(), &CloudDraftImplManager::saveError, &watch,
                     [&](const QString& draftId, int errorCode, const QString& text) {
                         if (draftId == id) {
                             ended = true;
                             code = errorCode;
                             message = text;
                         } else {
                             others.append(QJsonObject{{QStringLiteral("draftId"), draftId},
                                                       {QStringLiteral("code"), errorCode},
                                                       {QStringLiteral("error"), text}});
                         }
                     });
    QObject::connect(peerSync(), &CloudDraftImplManager::saveConflictChanged, &watch, [&] { conflict = true; });
    QObject::connect(peerSync(), &CloudDraftImplManager::draftSyncState, &watch,
                     [&](const QString& draftId, int state) {
                         if (state == CloudDraftImplManager::kStateSyncing) {
                             syncing.insert(draftId);
                             started = started || draftId == id;
                         } else {
                             if (syncing.remove(draftId) && draftId != id)
                                 othersEnded.insert(draftId);
                             // A conflict ends the draft's own upload without a
                             // save signal: its local work went to a copy.
                             if (draftId == id && started && conflict)
                                 ended = true;
                         }
                     });
    QObject::connect(callback, &CommonCallback::error, &watch, [&](int errorCode, const QString& text) {
        ended = true;
        code = errorCode;
        message = text;
    }, Qt::QueuedConnection);
    // The callback's success only means that the file tasks were made; the
    // upload ends with the manager's saveSuccess or saveError.
    peerSync()->saveLocalDraftToCloud(draft, callback);
    const bool done = peerWaitFor([&] {
        return ended && syncing.isEmpty() && (!conflict || !othersEnded.isEmpty())
               && peerSync()->recordedSyncState(id) != CloudDraftImplManager::kStateSyncing;
    });
    const int state = peerSync()->getCloudDraftState(id);
    return {{QStringLiteral("ok"), done && (success || (conflict && state == CloudDraftImplManager::kStateSuccess))},
            {QStringLiteral("state"), state},
            {QStringLiteral("conflict"), conflict},
            {QStringLiteral("code"), code},
            {QStringLiteral("others"), others},
            {QStringLiteral("copies"), QJsonArray::fromStringList(QStringList(othersEnded.cbegin(), othersEnded.cend()))},
            {QStringLiteral("error"), done ? message : QStringLiteral("no end of the upload")}};
}

QJsonObject peerList(const PeerArgs&)
{
    QJsonObject out = peerFetchLists();
    out.insert(QStringLiteral("cloud"), peerCloud());
    out.insert(QStringLiteral("local"), peerLocal());
    // The merged entries of every folder the user can open, as the draft
    // page builds them.
    QJsonArray merged;
    QStringList folderIds{QString()};
    for (CloudDraftFolder* f : peerCloudFolders())
        folderIds << f->getId();
    for (DraftFolderModel* f : peerStore()->getAllDraftFolderModels()) {
        if (f != peerStore()->getRootFolder() && !folderIds.contains(f->getId()))
            folderIds << f->getId();
    }
    folderIds.removeDuplicates();
    for (const QString& folderId : folderIds) {
        DraftFolderModel* local = folderId.isEmpty() ? peerStore()->getRootFolder()
                                                     : peerStore()->getFolderById(folderId);
        const QList<DraftFolderModel*> localFolders = local ? local->getSubFolders() : QList<DraftFolderModel*>{};
        const QList<DraftModel*> localDrafts = local ? local->getSubDrafts() : QList<DraftModel*>{};
        CustomPair* pair = peerSync()->mergeLocalAndCloud(localFolders, localDrafts, peerCloudFolders(),
                                                          peerCloudDrafts(), folderId);
        if (!pair)
            continue;
        for (DraftFolder* entry : pair->getDraftFolderList()) {
            merged.append(QJsonObject{{QStringLiteral("kind"), QStringLiteral("folder")},
                                      {QStringLiteral("in"), folderId},
                                      {QStringLiteral("id"), entry->getId()},
                                      {QStringLiteral("name"), entry->getName()},
                                      {QStringLiteral("local"), entry->getDraftFolderModel() != nullptr},
                                      {QStringLiteral("cloud"), entry->getCloudDraftFolder() != nullptr}});
        }
        for (Draft* entry : pair->getDraftList()) {
            merged.append(QJsonObject{{QStringLiteral("kind"), QStringLiteral("draft")},
                                      {QStringLiteral("in"), folderId},
                                      {QStringLiteral("id"), entry->getId()},
                                      {QStringLiteral("name"), entry->getTitle()},
                                      {QStringLiteral("local"), entry->getLocalDraft() != nullptr},
                                      {QStringLiteral("cloud"), entry->getCloudDraft() != nullptr}});
        }
    }
    out.insert(QStringLiteral("merged"), merged);
    return out;
}

QJsonObject peerDownloadOne(const QString& id)
{
    CloudDraft* cloud = peerSync()->getCachedCloudDraft(id, true);
    if (!cloud)
        return peerFail(QStringLiteral("no cloud record"));
    DraftModel* local = peerStore()->getDraftById(id);
    bool ended = false;
    bool success = false;
    int code = 0;
    QString message;
    QObject guard;
    QObject::connect(peerSync(), &CloudDraftImplManager::loadSuccess, &guard, [&](const QString& draftId) {
        if (draftId == id) {
            ended = true;
            success = true;
        }
    });
    QObject::connect(peerSync(), &CloudDraftImplManager::onLoadError, &guard,
                     [&](const QString& draftId, int errorCode, const QString& text) {
                         if (draftId == id) {
                             ended = true;
                             code = errorCode;
                             message = text;
                         }
                     });
    peerSync()->loadCloudDraftToLocal(local, cloud, local == nullptr ? false : !cloud->hasNewVersion());
    const bool done = peerWaitFor([&] {
        return ended && peerSync()->recordedSyncState(id) != CloudDraftImplManager::kStateSyncing;
    });
    return {{QStringLiteral("ok"), done && success},
            {QStringLiteral("state"), peerSync()->getCloudDraftState(id)},
            {QStringLiteral("code"), code},
            {QStringLiteral("error"), done ? message : QStringLiteral("no end of the download")}};
}

// One draft, or with "*" every cloud draft that is missing here or has a
// newer version.
QJsonObject peerDownload(const PeerArgs& args)
{
    const QString id = args.opt(QStringLiteral("draft"));
    const QJsonObject listed = peerFetchLists();
    if (!listed.value(QStringLiteral("ok")).toBool())
        return listed;
    if (id != QLatin1String("*"))
        return peerDownloadOne(id);
    QStringList ids;
    for (CloudDraft* d : peerCloudDrafts()) {
        if (!peerStore()->getDraftById(d->getDraftId()) || d->hasNewVersion())
            ids << d->getDraftId();
    }
    QJsonArray results;
    bool ok = true;
    for (const QString& one : std::as_const(ids)) {
        QJsonObject r = peerDownloadOne(one);
        ok = ok && r.value(QStringLiteral("ok")).toBool();
        r.insert(QStringLiteral("draftId"), one);
        results.append(r);
    }
    return {{QStringLiteral("ok"), ok}, {QStringLiteral("downloads"), results}};
}

QJsonObject peerHashes(const PeerArgs&)
{
    QJsonObject out = peerLocal();
    out.insert(QStringLiteral("ok"), true);
    return out;
}

QJsonObject peerMkfolder(const PeerArgs& args)
{
    const int before = peerQueuedRows(args);
    const int callsBefore = peerCallsBefore(args);
    QList<DraftFolderModel*> made;
    const QList<DraftFolderModel*> chain = peerFolderChain(args.opt(QStringLiteral("path")), true, &made);
    if (chain.isEmpty())
        return peerFail(QStringLiteral("folder not made"));
    peerSync()->saveLocalFoldersToCloud(chain);
    QJsonObject out = peerAfterEdit(args, before, callsBefore);
    out.insert(QStringLiteral("id"), chain.last()->getId());
    return out;
}

DraftFolder* peerFolderEntry(DraftFolderModel* local)
{
    auto* entry = new DraftFolder(peerSync());
    entry->setDraftFolderModel(local);
    entry->setCloudDraftFolder(local ? peerCloudFolder(local->getId()) : nullptr);
    return entry;
}

QJsonObject peerFolderEdit(const PeerArgs& args)
{
    const QJsonObject listed = peerFetchLists();
    if (!listed.value(QStringLiteral("ok")).toBool() && args.opt(QStringLiteral("wait")) != QLatin1String("stored"))
        return listed;
    DraftFolderModel* local = peerFolderAt(args.opt(QStringLiteral("path")));
    if (!local || local == peerStore()->getRootFolder())
        return peerFail(QStringLiteral("no such folder"));
    const int before = peerQueuedRows(args);
    const int callsBefore = peerCallsBefore(args);
    if (args.command == QLatin1String("rename-folder")) {
        CloudDraftFolder* cloud = peerCloudFolder(local->getId());
        if (!cloud)
            return peerFail(QStringLiteral("the folder has no cloud record"));
        peerSync()->renameCloudFolder(cloud, args.opt(QStringLiteral("name")));
    } else if (args.command == QLatin1String("move-folder")) {
        DraftFolderModel* target = peerFolderAt(args.opt(QStringLiteral("to")));
        if (!target)
            return peerFail(QStringLiteral("no such target folder"));
        const QString targetId = target == peerStore()->getRootFolder() ? QString() : target->getId();
        peerSync()->moveCloudDraftAndFoldersTo({}, {peerFolderEntry(local)}, targetId);
    } else {
        peerSync()->deleteCloudFolder({peerFolderEntry(local)});
    }
    return peerAfterEdit(args, before, callsBefore);
}

QJsonObject peerDrain(const PeerArgs& args)
{
    if (peerSync()->serviceTaskManager())
        peerSync()->serviceTaskManager()->restartTasks();
    const bool drained = peerWaitFor([&] { return peerQueuedRows(args) == 0; });
    return {{QStringLiteral("ok"), drained}, {QStringLiteral("queued"), peerQueuedRows(args)}};
}

// Kills the program on a log line, for moments no step marks.
struct PeerLogKill {
    QString text;
    QString arm;
    std::atomic<bool> armed{false};
    QtMessageHandler previous = nullptr;
};
PeerLogKill g_peerLogKill;

void peerLogKillHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (g_peerLogKill.previous)
        g_peerLogKill.previous(type, context, message);
    if (!g_peerLogKill.armed.load() && message.contains(g_peerLogKill.arm))
        g_peerLogKill.armed.store(true);
    else if (g_peerLogKill.armed.load() && message.contains(g_peerLogKill.text))
        std::raise(SIGKILL);
}

bool peerParse(const QStringList& argv, PeerArgs& args)
{
    for (int i = 1; i < argv.size(); ++i) {
        const QString& a = argv.at(i);
        if (!a.startsWith(QStringLiteral("--"))) {
            if (!args.command.isEmpty())
                return false;
            args.command = a;
            continue;
        }
        if (i + 1 >= argv.size())
            return false;
        const QString key = a.mid(2);
        const QString value = argv.at(++i);
        if (key == QLatin1String("work"))
            args.work = value;
        else if (key == QLatin1String("settings"))
            args.settings = value;
        else if (key == QLatin1String("api"))
            args.api = value;
        else if (key == QLatin1String("control"))
            args.control = value;
        else if (key == QLatin1String("oss"))
            args.oss = value;
        else if (key == QLatin1String("user"))
            args.user = value.toInt();
        else
            args.options.insert(key, value);
    }
    return !args.work.isEmpty() && !args.settings.isEmpty() && !args.api.isEmpty() && !args.oss.isEmpty()
           && !args.command.isEmpty();
}

// The program's own start, as far as drafts and the cloud are concerned.
bool peerStart(const PeerArgs& args)
{
    QDir().mkpath(args.work);
    QDir().mkpath(args.settings);
    orv::paths::setWorkRootPath(args.work);
    orv::paths::createWorkFolders();
    // Jobs for the engine's IO thread only tidy caches of the work root.
    orv::drafts::setGlobalIoPoster([](int64_t, orv::drafts::Job) {});
    Database::getInstance()->onInit();
    SettingsHelper::instance()->setRootDir(args.settings);
    AppInfo::instance()->setBaseUrl(args.api);
    OssManager::setEndpoint(args.oss);
    OssManager::clearCredentialsCache();
    installCloudFolderMaker();
    UserHelper* session = UserHelper::instance();
    CommonParams::instance()->setUserSession(session);
    session->setUser(QJsonObject{{QStringLiteral("id"), args.user}});
    session->setIsLogin(true);
    // As at the program's start, the manager comes before anything reads the
    // drafts: it settles a download's put-in-place that a kill cut short.
    CloudDraftImplManager* sync = CloudDraftImplManager::instance();
    if (!sync || !sync->initDatabase())
        return false;
    // The draft page reads the tree first thing; the store's lookups by id
    // only see a built tree.
    peerStore()->getRootFolder();
    sync->followSession(session);
    QObject::connect(sync, &CloudDraftImplManager::draftAndFolderListChanged, sync,
                     [](const QList<CloudDraftFolder*>& folders, const QList<CloudDraft*>& drafts) {
                         g_peerCloudFolders.clear();
                         for (CloudDraftFolder* f : folders)
                             g_peerCloudFolders << QPointer<CloudDraftFolder>(f);
                         g_peerCloudDrafts.clear();
                         for (CloudDraft* d : drafts)
                             g_peerCloudDrafts << QPointer<CloudDraft>(d);
                         g_peerAnnounced = true;
                     });
    sync->setFreeSize(qint64(1) << 40);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    PeerArgs args;
    if (!peerParse(QCoreApplication::arguments(), args)) {
        peerPrint(peerFail(QStringLiteral("bad arguments")));
        return 2;
    }
    if (!peerStart(args)) {
        peerPrint(peerFail(QStringLiteral("the program did not start")));
        return 3;
    }
    if (!args.opt(QStringLiteral("die-at-log")).isEmpty()) {
        g_peerLogKill.text = args.opt(QStringLiteral("die-at-log"));
        g_peerLogKill.arm = args.opt(QStringLiteral("die-at-log-after"));
        g_peerLogKill.armed.store(g_peerLogKill.arm.isEmpty());
        g_peerLogKill.previous = qInstallMessageHandler(&peerLogKillHandler);
    }
    if (args.opt(QStringLiteral("wait")) == QLatin1String("asked"))
        cloudDraftSetWaitHookForTesting([] { g_peerAsked.store(true); });
    const int dieAt = args.optInt(QStringLiteral("die-at-swap-step"), 0);
    if (dieAt > 0) {
        DraftDownloadSwap::setStepHook([dieAt](const QString&, DraftDownloadSwap::Step step) {
            if (int(step) == dieAt)
                std::raise(SIGKILL);
            return true;
        });
    }
    QJsonObject result;
    const QString& c = args.command;
    if (c == QLatin1String("make"))
        result = peerMake(args);
    else if (c == QLatin1String("edit"))
        result = peerEdit(args);
    else if (c == QLatin1String("upload"))
        result = peerUpload(args);
    else if (c == QLatin1String("list"))
        result = peerList(args);
    else if (c == QLatin1String("download"))
        result = peerDownload(args);
    else if (c == QLatin1String("hashes"))
        result = peerHashes(args);
    else if (c == QLatin1String("mkfolder"))
        result = peerMkfolder(args);
    else if (c == QLatin1String("rename-folder") || c == QLatin1String("move-folder")
             || c == QLatin1String("delete-folder"))
        result = peerFolderEdit(args);
    else if (c == QLatin1String("drain"))
        result = peerDrain(args);
    else
        result = peerFail(QStringLiteral("unknown command"));
    peerPrint(result);
    const int code = result.value(QStringLiteral("ok")).toBool() ? 0 : 1;
    // stop() releases the sync waits and waits (bounded) for the workers, as
    // the program's exit does; the peer also waits for the replayer to be
    // idle, and leaves at once if it is not.
    CloudDraftImplManager* sync = CloudDraftImplManager::instance();
    sync->stop();
    // Or leave exactly as the program does after its main loop.
    if (args.opt(QStringLiteral("exit")) == QLatin1String("program"))
        return code;
    const bool idle = peerWaitFor(
        [&] { return !sync->serviceTaskManager() || !sync->serviceTaskManager()->isRunning(); }, 60000);
    if (!idle || !DraftCloudFileTaskManager::instance()->waitForStateJobs(60000)) {
        std::fflush(stdout);
        std::_Exit(code);
    }
    QCoreApplication::processEvents();
    return code;
}

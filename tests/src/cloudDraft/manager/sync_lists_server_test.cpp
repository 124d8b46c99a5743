// The server's folder and draft lists fetched from the loopback draft server
// and reconciled with the local records: a table of local and cloud states
// and what the database and the announced lists hold afterwards.
#include "filetask_fixture.h"

#include "../../../support/apiserver/ApiServer.h"
#include "../../../support/apiserver/DraftServer.h"

#include "cloudDraft/dao/CloudDraftDao.h"
#include "cloudDraft/dao/CloudDraftDaoManager.h"
#include "cloudDraft/dao/CloudDraftFolderDao.h"
#include "cloudDraft/model/CloudDraft.h"
#include "cloudDraft/model/CloudDraftFolder.h"
#include "cloudDraft/model/RemoteDraftCloudStoreInfo.h"
#include "component/Network.h"
#include "helper/AppInfo.h"

#include <optional>

namespace {

using orv::app::CloudDraft;
using orv::app::CloudDraftFolder;
using orv::app::CloudDraftImplManager;
using orv::app::CommonParams;
using orv::test::ApiServer;
using orv::test::DraftServer;
using orv::test::filetask::kFtUserId;
using orv::test::filetask::kFtWaitMs;

const QString kSyncListsInfoPath = QStringLiteral("/api/draft/info");

class SyncListsServerTest : public orv::test::filetask::CloudFileTaskTest {
protected:
    void SetUp() override
    {
        CloudFileTaskTest::SetUp();
        QString error;
        ASSERT_TRUE(api.start(&error)) << error.toStdString();
        m_oldBase = AppInfo::instance()->baseUrl();
        AppInfo::instance()->setBaseUrl(api.baseUrl());
        ASSERT_TRUE(server.reset());
    }
    void TearDown() override
    {
        // A request still out ends before the next test.
        EXPECT_TRUE(QTest::qWaitFor([] { return !CloudDraftImplManager::instance()->isSyncCloud(); }, kFtWaitMs));
        AppInfo::instance()->setBaseUrl(m_oldBase);
        CloudFileTaskTest::TearDown();
    }

    // One fetch, waited for until its callable finished.
    struct Fetch {
        std::unique_ptr<::NetworkCallable> callable = std::make_unique<::NetworkCallable>();
        QSignalSpy started{callable.get(), &::NetworkCallable::start};
        QSignalSpy succeeded{callable.get(), &::NetworkCallable::success};
        QSignalSpy failed{callable.get(), &::NetworkCallable::error};
        QSignalSpy finished{callable.get(), &::NetworkCallable::finish};
    };
    struct Announced {
        QStringList folders; // local folder ids, sorted
        QStringList drafts;  // local draft ids, sorted
    };
    // Runs a fetch; the lists announced for it, when any.
    std::optional<Announced> fetch(Fetch& f)
    {
        QSignalSpy lists(sync(), &CloudDraftImplManager::draftAndFolderListChanged);
        sync()->getDraftAndFolders(f.callable.get());
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.finished.count() == 1; }, kFtWaitMs)) << "the fetch did not end";
        EXPECT_FALSE(sync()->isSyncCloud());
        if (lists.isEmpty())
            return std::nullopt;
        EXPECT_EQ(lists.count(), 1);
        Announced out;
        for (CloudDraftFolder* folder : lists.last().at(0).value<QList<CloudDraftFolder*>>())
            out.folders << folder->getId();
        for (CloudDraft* draft : lists.last().at(1).value<QList<CloudDraft*>>())
            out.drafts << draft->getDraftId();
        out.folders.sort();
        out.drafts.sort();
        return out;
    }

    static bool writeDraft(const QString& draftId, qint64 remoteId, const QString& title, const QString& parentId,
                           qint64 version, bool deleted = false, qint64 localVersion = 0, qint64 uploadVersion = 0)
    {
        CloudDraft draft;
        draft.setDraftId(draftId);
        draft.setRemoteDraftId(remoteId);
        draft.setTitle(title);
        draft.setParentId(parentId);
        draft.setVersion(version);
        draft.setIsDelete(deleted);
        draft.setLocalVersion(localVersion);
        draft.setUploadVersion(uploadVersion);
        draft.setUserId(kFtUserId);
        return orv::app::CloudDraftDaoManager::instance()->getCloudDraftDao()->insertOrUpdateCloudDrafts({&draft});
    }
    static bool writeFolder(const QString& id, qint64 remoteId)
    {
        CloudDraftFolder folder;
        folder.setId(id);
        folder.setRemoteId(remoteId);
        folder.setName(id);
        folder.setUserId(kFtUserId);
        return orv::app::CloudDraftDaoManager::instance()->getCloudDraftFolderDao()->insertOrUpdateDraftFolders(
            {&folder});
    }
    // The server's id of a draft registered as another device would.
    qint64 register_(const QString& localId, const QString& name, qint64 parentId = 0)
    {
        const QJsonObject body{{QStringLiteral("id"), 0},
                               {QStringLiteral("localDraftId"), localId},
                               {QStringLiteral("draftName"), name},
                               {QStringLiteral("parentId"), double(parentId)},
                               {QStringLiteral("width"), 64},
                               {QStringLiteral("height"), 48}};
        const QJsonObject reply =
            server.otherDevice(QStringLiteral("syncDraft"), kFtUserId, {{QStringLiteral("draft"), body}});
        return qint64(reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("id")).toDouble());
    }
    // One column of a draft record, as the sqlite shell prints it.
    QString draftColumn(const QString& draftId, const QString& column)
    {
        return cli(QStringLiteral("SELECT %1 FROM cloud_draft WHERE draftId = '%2';").arg(column, draftId));
    }
    // An empty text is stored as NULL.
    static QString text(const char* column)
    {
        return QStringLiteral("ifnull(%1, '')").arg(QLatin1String(column));
    }

    ApiServer api{ApiServer::Options{false, {QStringLiteral("draft")}}};
    DraftServer server{api};

private:
    QString m_oldBase;
};

TEST_F(SyncListsServerTest, AListReplyWithNewVersionsIsMergedIntoTheLocalRecordsAsTheTableSays)
{
    // The server: a folder made elsewhere and drafts in several states.
    const qint64 folderId = server.addFolder(kFtUserId, QStringLiteral("from elsewhere"), QStringLiteral("lf-cloud"));
    ASSERT_GT(folderId, 0);
    const qint64 cloudNew = register_(QStringLiteral("ld-cloud-new"), QStringLiteral("cloud new"));
    const qint64 renamed = register_(QStringLiteral("ld-renamed"), QStringLiteral("old name"));
    const qint64 moved = register_(QStringLiteral("ld-moved"), QStringLiteral("moved"));
    const qint64 both = register_(QStringLiteral("ld-both"), QStringLiteral("both"));
    const qint64 deletedHere = register_(QStringLiteral("ld-deleted-here"), QStringLiteral("deleted here"));
    const qint64 otherRemote = register_(QStringLiteral("ld-other-remote"), QStringLiteral("other remote"));
    const qint64 unchanged = register_(QStringLiteral("ld-unchanged"), QStringLiteral("unchanged"));
    ASSERT_TRUE(cloudNew > 0 && renamed > 0 && moved > 0 && both > 0 && deletedHere > 0 && otherRemote > 0
                && unchanged > 0);
    // Local records as the last sync left them (all at version 1) ...
    ASSERT_TRUE(writeDraft(QStringLiteral("ld-renamed"), renamed, QStringLiteral("old name"), QString(), 1));
    ASSERT_TRUE(writeDraft(QStringLiteral("ld-moved"), moved, QStringLiteral("moved"), QString(), 1));
    ASSERT_TRUE(writeDraft(QStringLiteral("ld-both"), both, QStringLiteral("both"), QString(), 1, false, 1, 3));
    ASSERT_TRUE(
        writeDraft(QStringLiteral("ld-deleted-here"), deletedHere, QStringLiteral("deleted here"), QString(), 1, true));
    ASSERT_TRUE(writeDraft(QStringLiteral("ld-other-remote"), 999999, QStringLiteral("other remote"), QString(), 1,
                           false, 5, 6));
    ASSERT_TRUE(
        writeDraft(QStringLiteral("ld-unchanged"), unchanged, QStringLiteral("unchanged"), QString(), 1, false, 1));
    ASSERT_TRUE(writeDraft(QStringLiteral("ld-never"), 0, QStringLiteral("never uploaded"), QString(), 0));
    ASSERT_TRUE(writeDraft(QStringLiteral("ld-gone"), 777777, QStringLiteral("gone from the cloud"), QString(), 1));
    ASSERT_TRUE(writeFolder(QStringLiteral("lf-gone"), 888888));
    ASSERT_TRUE(writeFolder(QStringLiteral("lf-never"), 0));
    ASSERT_TRUE(writeDraft(QStringLiteral("ld-deleted-gone"), 555555, QStringLiteral("deleted on both sides"),
                           QString(), 1, true));
    // A draft of this machine that another one renamed after it was uploaded.
    orv::app::DraftModel* engineDraft = newDraft(QStringLiteral("name here"));
    ASSERT_NE(engineDraft, nullptr);
    const QString engineId = engineDraft->getId();
    ASSERT_GT(register_(engineId, QStringLiteral("name from elsewhere")), 0);
    // ... then changes made elsewhere: a rename, a move, two new versions.
    server.changeDraft(kFtUserId, renamed, {{QStringLiteral("draftName"), QStringLiteral("new name")}});
    server.changeDraft(kFtUserId, moved, {{QStringLiteral("parentId"), double(folderId)}});
    server.changeDraft(kFtUserId, both, {{QStringLiteral("draftName"), QStringLiteral("both")}});
    // Changed here as well: the local bookkeeping is kept for the download
    // to find the conflict.
    const QJsonObject state = server.state(kFtUserId);

    Fetch f;
    const std::optional<Announced> announced = fetch(f);
    ASSERT_TRUE(announced.has_value());
    EXPECT_EQ(f.started.count(), 1);
    EXPECT_EQ(f.succeeded.count(), 1);
    EXPECT_EQ(f.failed.count(), 0);
    EXPECT_EQ(announced->folders, QStringList{QStringLiteral("lf-cloud")});
    // What is announced is what the lists hold now: a draft deleted here,
    // not yet sent, is not among it.
    QStringList expectedDrafts{"ld-both",    "ld-cloud-new", "ld-moved", "ld-never", "ld-other-remote",
                               "ld-renamed", "ld-unchanged", engineId};
    expectedDrafts.sort();
    EXPECT_EQ(announced->drafts, expectedDrafts);

    // The lists changed, so the next merge is the full one: the cloud name
    // reaches the engine's draft.
    orv::app::DraftFolderModel* root = store->getRootFolder();
    sync()->mergeLocalAndCloud(root->getSubFolders(), root->getSubDrafts(), {}, {}, QString());
    std::unique_ptr<orv::app::DraftModel> engineNow(store->getDraftById(engineId));
    EXPECT_EQ(engineNow->getName(), QStringLiteral("name from elsewhere"));

    struct Row {
        const char* state;
        QString draftId;
        QString columns;  // the columns read
        QString expected; // as the shell prints them
    };
    const QString cols = QStringLiteral("remoteDraftId || '|' || %1 || '|' || %2 || '|' || version || '|' || "
                                        "localVersion || '|' || uploadVersion || '|' || isDelete")
                             .arg(text("title"), text("parentId"));
    const QList<Row> rows{
        {"new on the cloud side", QStringLiteral("ld-cloud-new"), cols,
         QStringLiteral("%1|cloud new||1|0|0|0").arg(cloudNew)},
        {"renamed elsewhere", QStringLiteral("ld-renamed"), cols, QStringLiteral("%1|new name||2|0|0|0").arg(renamed)},
        {"moved elsewhere", QStringLiteral("ld-moved"), cols, QStringLiteral("%1|moved|lf-cloud|2|0|0|0").arg(moved)},
        {"changed on both sides", QStringLiteral("ld-both"), cols, QStringLiteral("%1|both||2|1|3|0").arg(both)},
        {"deleted here, not sent", QStringLiteral("ld-deleted-here"), cols,
         QStringLiteral("%1|deleted here||1|0|0|1").arg(deletedHere)},
        {"another server draft of the same id", QStringLiteral("ld-other-remote"), cols,
         QStringLiteral("%1|other remote||1|0|0|0").arg(otherRemote)},
        {"unchanged", QStringLiteral("ld-unchanged"), cols, QStringLiteral("%1|unchanged||1|1|0|0").arg(unchanged)},
        {"never uploaded", QStringLiteral("ld-never"), cols, QStringLiteral("0|never uploaded||0|0|0|0")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        EXPECT_EQ(draftColumn(row.draftId, row.columns), row.expected);
    }
    EXPECT_EQ(cli(QStringLiteral("SELECT remoteId FROM cloud_draft_folder WHERE id = 'lf-cloud';")),
              QString::number(folderId));
    // Gone from the server: the uploaded draft, both folders (also the one
    // never uploaded) and the local deletion the server already made.
    for (const char* id : {"ld-gone", "ld-deleted-gone"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(draftColumn(QString::fromUtf8(id), QStringLiteral("COUNT(*)")), QStringLiteral("0"));
    }
    EXPECT_EQ(cli(QStringLiteral("SELECT COUNT(*) FROM cloud_draft_folder WHERE id IN ('lf-gone', 'lf-never');")),
              QStringLiteral("0"));

    // The stored versions are the server's now.
    const orv::app::RemoteDraftCloudStoreInfo* info = CommonParams::instance()->getDraftCloudStoreInfo();
    EXPECT_EQ(info->folderVersion(), state.value(QStringLiteral("folderVersion")).toInt());
    EXPECT_EQ(info->draftListVersion(), state.value(QStringLiteral("draftListVersion")).toInt());
    EXPECT_EQ(info->maxSize(), qint64(state.value(QStringLiteral("maxSize")).toDouble()));
    EXPECT_GT(info->syncTime(), 0);
    // The request named the versions stored before.
    const QList<orv::test::ApiRequest> sent = api.requests(kSyncListsInfoPath);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().queryValue(QStringLiteral("folderVersion")), QStringLiteral("0"));
    EXPECT_EQ(sent.first().queryValue(QStringLiteral("draftListVersion")), QStringLiteral("0"));
    EXPECT_EQ(sent.first().queryValue(QStringLiteral("userId")), QString::number(kFtUserId));

    // With the versions unchanged nothing is reconciled: a change made
    // here meanwhile stays, and the local records are announced.
    ASSERT_TRUE(writeDraft(QStringLiteral("ld-renamed"), renamed, QStringLiteral("renamed here"), QString(), 2));
    Fetch again;
    const std::optional<Announced> second = fetch(again);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(draftColumn(QStringLiteral("ld-renamed"), QStringLiteral("title")), QStringLiteral("renamed here"));
    EXPECT_TRUE(second->drafts.contains(QStringLiteral("ld-renamed")));
    EXPECT_FALSE(second->drafts.contains(QStringLiteral("ld-deleted-here")));
    ASSERT_EQ(api.requests(kSyncListsInfoPath).size(), 2);
    EXPECT_EQ(api.requests(kSyncListsInfoPath).last().queryValue(QStringLiteral("draftListVersion")),
              QString::number(info->draftListVersion()));
}

TEST_F(SyncListsServerTest, AFailedOrRefusedReplyLeavesTheRecordsAndOnlyOneRequestRunsAtATime)
{
    ASSERT_GT(register_(QStringLiteral("ld-1"), QStringLiteral("one")), 0);
    ASSERT_TRUE(writeDraft(QStringLiteral("ld-local"), 0, QStringLiteral("local"), QString(), 0));

    // A server error on each of the client's three tries: the callable
    // hears it, nothing is announced or stored.
    ASSERT_TRUE(server.tamper(kSyncListsInfoPath, QStringLiteral("500"), 3));
    Fetch failing;
    EXPECT_FALSE(fetch(failing).has_value());
    EXPECT_EQ(failing.failed.count(), 1);
    EXPECT_EQ(failing.succeeded.count(), 0);
    EXPECT_EQ(draftColumn(QStringLiteral("ld-1"), QStringLiteral("COUNT(*)")), QStringLiteral("0"));
    EXPECT_EQ(CommonParams::instance()->getDraftListVersion(), 0);

    // While one request is out a second is dropped without a word.
    const int sentBefore = api.requests(kSyncListsInfoPath).size();
    ASSERT_TRUE(server.tamper(kSyncListsInfoPath, QStringLiteral("ok"), 1, 1500));
    Fetch first;
    Fetch dropped;
    QSignalSpy lists(sync(), &CloudDraftImplManager::draftAndFolderListChanged);
    sync()->getDraftAndFolders(first.callable.get());
    ASSERT_TRUE(sync()->isSyncCloud());
    sync()->getDraftAndFolders(dropped.callable.get());
    sync()->getDraftAndFolders(); // no callable at all
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.finished.count() == 1; }, kFtWaitMs));
    EXPECT_FALSE(sync()->isSyncCloud());
    EXPECT_EQ(first.succeeded.count(), 1);
    EXPECT_EQ(dropped.started.count() + dropped.succeeded.count() + dropped.finished.count(), 0);
    EXPECT_EQ(api.requests(kSyncListsInfoPath).size(), sentBefore + 1);
    EXPECT_EQ(lists.count(), 1);
    EXPECT_EQ(draftColumn(QStringLiteral("ld-1"), QStringLiteral("title")), QStringLiteral("one"));

    // Signed out the request goes with user -1; the refusal (not status 1)
    // changes nothing, announces the (empty) local lists and reaches the
    // caller as an error, so that it need not read the answer again.
    UserHelper::instance()->setIsLogin(false);
    Fetch signedOut;
    const std::optional<Announced> announced = fetch(signedOut);
    ASSERT_TRUE(announced.has_value());
    EXPECT_TRUE(announced->drafts.isEmpty());
    EXPECT_TRUE(announced->folders.isEmpty());
    EXPECT_EQ(signedOut.succeeded.count(), 0);
    EXPECT_EQ(signedOut.failed.count(), 1);
    EXPECT_EQ(api.requests(kSyncListsInfoPath).last().queryValue(QStringLiteral("userId")), QStringLiteral("-1"));
    UserHelper::instance()->setIsLogin(true);
    EXPECT_EQ(draftColumn(QStringLiteral("ld-1"), QStringLiteral("title")), QStringLiteral("one"));
    EXPECT_EQ(draftColumn(QStringLiteral("ld-local"), QStringLiteral("title")), QStringLiteral("local"));

    // Without a callable the whole fetch runs and announces the lists.
    QSignalSpy quiet(sync(), &CloudDraftImplManager::draftAndFolderListChanged);
    sync()->getDraftAndFolders();
    ASSERT_TRUE(QTest::qWaitFor([&] { return quiet.count() == 1 && !sync()->isSyncCloud(); }, kFtWaitMs));
    QStringList drafts;
    for (CloudDraft* draft : quiet.last().at(1).value<QList<CloudDraft*>>())
        drafts << draft->getDraftId();
    drafts.sort();
    EXPECT_EQ(drafts, (QStringList{"ld-1", "ld-local"}));
}

} // namespace

namespace {

// Answers whose shape is wrong: each is refused as a whole, changes no
// record and no stored version, and is reported to the caller and the user.
TEST_F(SyncListsServerTest, AMalformedListAnswerChangesNothingAndIsReported)
{
    const qint64 remoteDraft = register_(QStringLiteral("ld-a"), QStringLiteral("a"));
    ASSERT_GT(remoteDraft, 0);
    ASSERT_TRUE(writeDraft(QStringLiteral("ld-a"), remoteDraft, QStringLiteral("a"), QString(), 1));
    ASSERT_TRUE(writeFolder(QStringLiteral("lf-a"), 4321));
    const QJsonObject info{{QStringLiteral("userId"), kFtUserId},
                           {QStringLiteral("folderVersion"), 9},
                           {QStringLiteral("draftListVersion"), 9}};
    const QJsonObject goodFolder{{QStringLiteral("id"), 4321}, {QStringLiteral("localFolderId"), QStringLiteral("lf-a")},
                                 {QStringLiteral("folderName"), QStringLiteral("a")}};
    const QJsonObject goodDraft{{QStringLiteral("id"), double(remoteDraft)},
                                {QStringLiteral("localDraftId"), QStringLiteral("ld-a")},
                                {QStringLiteral("draftName"), QStringLiteral("a")},
                                {QStringLiteral("version"), 1}};
    auto data = [&](const QJsonValue& folders, const QJsonValue& drafts) {
        return QJsonObject{{QStringLiteral("info"), info},
                           {QStringLiteral("folders"), folders},
                           {QStringLiteral("draftList"), drafts}};
    };
    QJsonObject phantom = goodDraft;
    phantom.remove(QStringLiteral("localDraftId"));
    phantom.insert(QStringLiteral("id"), 999);
    QJsonObject dotDraft = goodDraft;
    dotDraft.insert(QStringLiteral("localDraftId"), QStringLiteral("."));
    QJsonObject noLocalFolder = goodFolder;
    noLocalFolder.remove(QStringLiteral("localFolderId"));
    QJsonObject ownParent = goodFolder;
    ownParent.insert(QStringLiteral("localParentFolderId"), QStringLiteral("lf-a"));
    QJsonObject serverLoopA = goodFolder;
    serverLoopA.insert(QStringLiteral("parentId"), 4322);
    const QJsonObject serverLoopB{{QStringLiteral("id"), 4322}, {QStringLiteral("localFolderId"), QStringLiteral("lf-b")},
                                  {QStringLiteral("folderName"), QStringLiteral("b")}, {QStringLiteral("parentId"), 4321}};
    QJsonObject localLoopA = goodFolder;
    localLoopA.insert(QStringLiteral("localParentFolderId"), QStringLiteral("lf-c"));
    const QJsonObject localLoopB{{QStringLiteral("id"), 4322}, {QStringLiteral("localFolderId"), QStringLiteral("lf-b")},
                                 {QStringLiteral("localParentFolderId"), QStringLiteral("lf-a")}};
    const QJsonObject localLoopC{{QStringLiteral("id"), 4323}, {QStringLiteral("localFolderId"), QStringLiteral("lf-c")},
                                 {QStringLiteral("localParentFolderId"), QStringLiteral("lf-b")}};
    QJsonObject badVersion = info;
    badVersion.insert(QStringLiteral("draftListVersion"), QStringLiteral("nine"));
    struct Case {
        const char* what;
        QJsonValue data;
    };
    const Case cases[] = {
        {"folders that are no list", data(QStringLiteral("nope"), QJsonArray{goodDraft})},
        {"a draft without a local id", data(QJsonArray{goodFolder}, QJsonArray{goodDraft, phantom})},
        {"a draft whose local id is \".\"", data(QJsonArray{goodFolder}, QJsonArray{dotDraft})},
        {"a folder without a local id", data(QJsonArray{goodFolder, noLocalFolder}, QJsonArray{goodDraft})},
        {"drafts that are an object", data(QJsonArray{goodFolder}, QJsonObject{})},
        {"no draft list at all", QJsonObject{{QStringLiteral("info"), info}, {QStringLiteral("folders"), QJsonArray{}}}},
        {"data that is a list", QJsonArray{}},
        {"a version that is no number",
         QJsonObject{{QStringLiteral("info"), badVersion},
                     {QStringLiteral("folders"), QJsonArray{goodFolder}},
                     {QStringLiteral("draftList"), QJsonArray{goodDraft}}}},
        {"one draft twice", data(QJsonArray{goodFolder}, QJsonArray{goodDraft, goodDraft})},
        {"a folder that is its own parent", data(QJsonArray{ownParent}, QJsonArray{goodDraft})},
        {"two folders each the other's parent", data(QJsonArray{serverLoopA, serverLoopB}, QJsonArray{goodDraft})},
        {"three folders in a cycle of local parents",
         data(QJsonArray{localLoopA, localLoopB, localLoopC}, QJsonArray{goodDraft})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(api.script(QJsonObject{{QStringLiteral("path"), kSyncListsInfoPath},
                                           {QStringLiteral("times"), 1},
                                           {QStringLiteral("json"), QJsonObject{{QStringLiteral("status"), 1},
                                                                                {QStringLiteral("msg"), QString()},
                                                                                {QStringLiteral("data"), c.data}}}}));
        QSignalSpy problems(sync(), &CloudDraftImplManager::syncProblem);
        Fetch f;
        EXPECT_FALSE(fetch(f).has_value());
        ASSERT_EQ(f.failed.count(), 1);
        EXPECT_EQ(f.failed.first().at(1).toString(), QStringLiteral("云端草稿列表的回复无法读取，本地记录未改动"));
        EXPECT_EQ(f.succeeded.count(), 0);
        EXPECT_EQ(problems.count(), 1);
        EXPECT_EQ(cli(QStringLiteral("SELECT group_concat(draftId) FROM cloud_draft;")), QStringLiteral("ld-a"));
        EXPECT_EQ(cli(QStringLiteral("SELECT group_concat(id) FROM cloud_draft_folder;")), QStringLiteral("lf-a"));
        EXPECT_EQ(CommonParams::instance()->getDraftListVersion(), 0);
        EXPECT_EQ(CommonParams::instance()->getFolderVersion(), 0);
    }
}

// A draft renamed here while the server could not be reached keeps its new
// title through a full merge with the cloud's older one; a rename made
// elsewhere (a newer server version) still wins.
TEST_F(SyncListsServerTest, ATitleGivenHereAndNotYetUploadedWinsOverTheCloudsOlderTitle)
{
    orv::app::DraftModel* engineDraft = newDraft(QStringLiteral("cloud title"));
    ASSERT_NE(engineDraft, nullptr);
    const QString id = engineDraft->getId();
    const qint64 remote = register_(id, QStringLiteral("cloud title"));
    ASSERT_GT(remote, 0);
    ASSERT_TRUE(writeDraft(id, remote, QStringLiteral("cloud title"), QString(), 1, false, 1));
    // Renamed offline: the record and the draft carry the new title, the
    // upload that would send it has not gone.
    {
        std::unique_ptr<orv::app::DraftModel> local(store->getDraftById(id));
        ASSERT_TRUE(local);
        std::unique_ptr<CloudDraft> record(
            orv::app::CloudDraftDaoManager::instance()->getCloudDraftDao()->getCloudDraft(kFtUserId, id));
        ASSERT_TRUE(record);
        sync()->renameCloudDraft(record.get(), local.get(), QStringLiteral("named offline"));
        sync()->cancelSaveLocalDraftToCloud(id);
    }
    // Another device's change makes the list's version move: a full merge.
    ASSERT_GT(register_(QStringLiteral("ld-elsewhere"), QStringLiteral("elsewhere")), 0);
    Fetch f;
    ASSERT_TRUE(fetch(f).has_value());
    orv::app::DraftFolderModel* root = store->getRootFolder();
    sync()->mergeLocalAndCloud(root->getSubFolders(), root->getSubDrafts(), {}, {}, QString());
    EXPECT_EQ(draftColumn(id, QStringLiteral("title")), QStringLiteral("named offline"));
    std::unique_ptr<orv::app::DraftModel> after(store->getDraftById(id));
    EXPECT_EQ(after->getName(), QStringLiteral("named offline"));

    // Renamed elsewhere since: the newer server version brings its title.
    server.changeDraft(kFtUserId, remote, {{QStringLiteral("draftName"), QStringLiteral("renamed elsewhere")}});
    Fetch g;
    ASSERT_TRUE(fetch(g).has_value());
    sync()->mergeLocalAndCloud(root->getSubFolders(), root->getSubDrafts(), {}, {}, QString());
    EXPECT_EQ(draftColumn(id, QStringLiteral("title")), QStringLiteral("renamed elsewhere"));
}

} // namespace

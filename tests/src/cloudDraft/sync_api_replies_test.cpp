// The draft server's real replies through the reply parsers, the storage
// step of the info call, and failures as the caller hears them.

#include "sync_api_fixture.h"

#include "cloudDraft/common/ModelConvert.h"
#include "cloudDraft/model/CloudDraftFolderContent.h"
#include "cloudDraft/model/RemoteCloudDraft.h"
#include "cloudDraft/model/RemoteCloudDraftFolder.h"
#include "cloudDraft/model/ResultBase.h"

#include <QJsonArray>

namespace orv::test::syncapi {
namespace {

using orv::app::ModelConvert;

std::unique_ptr<orv::app::RemoteCloudDraftWithFile> syncApiBody(qint64 id, qint64 version, qint64 parentId,
                                                                 const QString& localId)
{
    auto draft = std::make_unique<orv::app::RemoteCloudDraftWithFile>();
    draft->setId(id);
    draft->setDraftId(id);
    draft->setVersion(version);
    draft->setParentId(parentId);
    draft->setLocalDraftId(localId);
    draft->setUserId(kSyncApiUserId);
    draft->setDraftName(QStringLiteral("n-") + localId);
    draft->setWidth(64);
    draft->setHeight(32);
    QList<orv::app::RemoteCloudDraftFile*> files;
    for (int i = 0; i < 3; ++i) {
        auto* file = new orv::app::RemoteCloudDraftFile();
        file->setLocalPath(i == 2 ? QStringLiteral("cover") : QStringLiteral("layer%1.dat").arg(i));
        file->setCloudPath(QStringLiteral("k/%1/%2").arg(localId).arg(i));
        file->setFileSize(100 * (i + 1));
        file->setUserId(kSyncApiUserId);
        files.append(file);
    }
    draft->setFiles(files);
    return draft;
}

std::unique_ptr<orv::app::SaveDraftContentResult> syncApiSave(orv::app::RemoteCloudDraftWithFile* draft)
{
    const CloudDraftReply reply =
        cloudDraftRequestAndWait([draft](NetworkCallable* c) { CloudDraftController::instance()->syncDraftV2(kSyncApiUserId, draft, c); });
    return cloudDraftResult<orv::app::SaveDraftContentResult>(reply, &ModelConvert::jsonStringToSaveDraftContentResult);
}

std::unique_ptr<orv::app::ResultCloudDraftFolder> syncApiAddFolders(const QList<QPair<QString, QString>>& folders,
                                                                     qint64 parentId)
{
    QList<orv::app::RequestBodyCreateFolder*> bodies;
    for (const auto& f : folders) {
        auto* body = new orv::app::RequestBodyCreateFolder();
        body->setName(QStringLiteral("name of ") + f.first);
        body->setLocalFolderId(f.first);
        body->setLocalParentId(f.second);
        body->setParentId(bodies.isEmpty() ? parentId : 0);
        bodies.append(body);
    }
    const CloudDraftReply reply = cloudDraftRequestAndWait(
        [&](NetworkCallable* c) { CloudDraftController::instance()->addFolder(0, parentId, bodies, c); });
    qDeleteAll(bodies);
    return cloudDraftResult<orv::app::ResultCloudDraftFolder>(reply, &ModelConvert::jsonStringToResultCloudDraftFolder);
}

TEST_F(SyncApiTest, SyncApiParsersReadTheServersRepliesWithIdsAsNumbersOrText)
{
    for (const bool textIds : {false, true}) {
        SCOPED_TRACE(textIds ? "ids as text" : "ids as numbers");
        ASSERT_TRUE(drafts->reset());
        ASSERT_TRUE(drafts->setTextIds(textIds));
        ASSERT_TRUE(drafts->setStorage(kSyncApiUserId, 100000));

        // Two folders, the second below the first.
        auto added = syncApiAddFolders({{QStringLiteral("fa"), QString()}, {QStringLiteral("fb"), QStringLiteral("fa")}}, 0);
        ASSERT_TRUE(added->isSuccess()) << added->msg().toStdString();
        ASSERT_NE(added->data(), nullptr);
        const qint64 fa = drafts->folderByLocalId(kSyncApiUserId, QStringLiteral("fa")).value(QStringLiteral("id")).toInteger();
        const qint64 fb = drafts->folderByLocalId(kSyncApiUserId, QStringLiteral("fb")).value(QStringLiteral("id")).toInteger();
        EXPECT_EQ(added->data()->ids, (QList<int>{int(fa), int(fb)}));
        EXPECT_EQ(added->data()->version, drafts->folderVersion(kSyncApiUserId));

        // A new draft in the lower folder.
        auto body = syncApiBody(0, 0, fb, QStringLiteral("d1"));
        auto saved = syncApiSave(body.get());
        ASSERT_TRUE(saved->isSuccess()) << saved->msg().toStdString();
        const QJsonObject stored = drafts->draftByLocalId(kSyncApiUserId, QStringLiteral("d1"));
        const qint64 draftId = stored.value(QStringLiteral("id")).toInteger();
        ASSERT_GT(draftId, 0);
        ASSERT_NE(saved->data(), nullptr);
        EXPECT_EQ(saved->data()->id(), draftId);
        EXPECT_EQ(saved->data()->draftVersion(), 1);
        EXPECT_EQ(saved->data()->draftListVersion(), drafts->draftListVersion(kSyncApiUserId));
        EXPECT_EQ(saved->data()->parentId(), fb);
        EXPECT_EQ(saved->data()->fileSize(), 600);
        ASSERT_EQ(saved->data()->files().size(), 3);
        EXPECT_EQ(saved->data()->files().at(1)->cloudPath(), QStringLiteral("k/d1/1"));
        EXPECT_EQ(saved->data()->coverUrl(), QStringLiteral("k/d1/2"));

        // Updated with the version it has: version 2. Updated again with the
        // old version: a conflict that carries the stored draft.
        auto update = syncApiBody(draftId, 1, fb, QStringLiteral("d1"));
        auto second = syncApiSave(update.get());
        ASSERT_TRUE(second->isSuccess());
        EXPECT_EQ(second->data()->draftVersion(), 2);
        auto stale = syncApiSave(update.get());
        EXPECT_EQ(stale->status(), 81);
        ASSERT_NE(stale->data(), nullptr);
        EXPECT_EQ(stale->data()->id(), draftId);
        EXPECT_EQ(stale->data()->version(), 2);
        EXPECT_EQ(stale->data()->files().size(), 3);

        // The file list, with an id the server does not have left out.
        const CloudDraftReply filesReply = cloudDraftRequestAndWait(
            [&](NetworkCallable* c) { api()->getDraftFiles(kSyncApiUserId, {draftId, 999999}, c); });
        auto files = cloudDraftResult<orv::app::ResultCloudDraft>(filesReply, &ModelConvert::jsonStringToResultCloudDraft);
        ASSERT_TRUE(files->isSuccess());
        ASSERT_EQ(files->data().size(), 1);
        EXPECT_EQ(files->data().first()->id(), draftId);
        EXPECT_EQ(files->data().first()->version(), 2);
        EXPECT_EQ(files->data().first()->localDraftId(), QStringLiteral("d1"));
        EXPECT_EQ(files->data().first()->files().size(), 3);

        // Free size: the limit less what the draft takes.
        const CloudDraftReply freeReply =
            cloudDraftRequestAndWait([](NetworkCallable* c) { api()->getCloudDraftStorage(kSyncApiUserId, c); });
        auto freeSize = cloudDraftResult<orv::app::ResultDraftCloudFreeSize>(freeReply, &ModelConvert::jsonStringToResultDraftCloudFreeSize);
        ASSERT_TRUE(freeSize->isSuccess());
        EXPECT_EQ(freeSize->data(), 100000 - 600);

        // Rename, move to the top, delete: versions and the draft versions
        // map as the server keeps them.
        const CloudDraftReply renameReply = cloudDraftRequestAndWait([&](NetworkCallable* c) {
            api()->renameFolder(kSyncApiUserId, QStringLiteral("renamed"), QStringLiteral("2"), QString::number(fa), c);
        });
        auto renamed = cloudDraftResult<orv::app::ResultCloudDraftFolder>(renameReply, &ModelConvert::jsonStringToResultCloudDraftFolder);
        ASSERT_TRUE(renamed->isSuccess());
        EXPECT_EQ(renamed->data()->ids, QList<int>{int(fa)});
        EXPECT_EQ(renamed->data()->version, drafts->folderVersion(kSyncApiUserId));

        const CloudDraftReply moveReply = cloudDraftRequestAndWait([&](NetworkCallable* c) {
            api()->moveFolderAndDraft(kSyncApiUserId, {fb}, {draftId}, 0, 0, 0, c);
        });
        auto moved = cloudDraftResult<orv::app::ResultMoveDraftAndFolder>(moveReply, &ModelConvert::jsonStringToResultMoveDraftAndFolder);
        ASSERT_TRUE(moved->isSuccess());
        ASSERT_NE(moved->data(), nullptr);
        EXPECT_EQ(moved->data()->folderVersion(), drafts->folderVersion(kSyncApiUserId));
        EXPECT_EQ(moved->data()->draftListVersion(), drafts->draftListVersion(kSyncApiUserId));
        EXPECT_EQ(moved->data()->draftVersions(), (QMap<qint64, int>{{draftId, 2}}));
        EXPECT_EQ(drafts->folderByLocalId(kSyncApiUserId, QStringLiteral("fb")).value(QStringLiteral("parentId")).toInteger(), 0);

        const CloudDraftReply delReply = cloudDraftRequestAndWait(
            [&](NetworkCallable* c) { api()->delDraftV2(kSyncApiUserId, 0, {draftId}, c); });
        auto deleted = cloudDraftResult<orv::app::ResultMoveDraftAndFolder>(delReply, &ModelConvert::jsonStringToResultMoveDraftAndFolder);
        ASSERT_TRUE(deleted->isSuccess());
        EXPECT_EQ(deleted->data()->draftVersions(), (QMap<qint64, int>{{draftId, 2}}));
        EXPECT_TRUE(drafts->drafts(kSyncApiUserId).isEmpty());

        const CloudDraftReply delFolderReply = cloudDraftRequestAndWait(
            [&](NetworkCallable* c) { api()->delFolder(kSyncApiUserId, 0, {fa, fb}, c); });
        auto gone = cloudDraftResult<orv::app::ResultMoveDraftAndFolder>(delFolderReply, &ModelConvert::jsonStringToResultMoveDraftAndFolder);
        ASSERT_TRUE(gone->isSuccess());
        EXPECT_EQ(gone->data()->folderVersion(), drafts->folderVersion(kSyncApiUserId));
        EXPECT_TRUE(drafts->folders(kSyncApiUserId).isEmpty());

        // The server's refusals reach the caller with their status.
        auto orphan = syncApiBody(0, 0, fa, QStringLiteral("d2"));
        EXPECT_EQ(syncApiSave(orphan.get())->status(), 82);
        auto again = syncApiAddFolders({{QStringLiteral("fc"), QString()}, {QStringLiteral("fc"), QString()}}, 0);
        EXPECT_EQ(again->status(), 81);
    }
}

// The loopback draft server's own rules, which the sync tests build on.
TEST_F(SyncApiTest, SyncApiDraftServerKeepsTheRulesItDocuments)
{
    ASSERT_TRUE(drafts->setStorage(kSyncApiUserId, 2000));
    const qint64 folder = drafts->addFolder(kSyncApiUserId, QStringLiteral("top"), QStringLiteral("lt"));
    const qint64 inner = drafts->addFolder(kSyncApiUserId, QStringLiteral("inner"), QStringLiteral("li"), folder);
    ASSERT_GT(inner, folder);

    // A registration repeated after its answer was lost updates the draft
    // it made; it never makes a second one.
    auto first = syncApiBody(0, 0, inner, QStringLiteral("dr"));
    auto made = syncApiSave(first.get());
    ASSERT_TRUE(made->isSuccess());
    auto repeated = syncApiSave(first.get());
    ASSERT_TRUE(repeated->isSuccess());
    EXPECT_EQ(repeated->data()->id(), made->data()->id());
    EXPECT_EQ(drafts->drafts(kSyncApiUserId).size(), 1);
    const qint64 id = made->data()->id();

    // Another device's change makes this device's version old: 81 with the
    // stored draft; the new version is taken.
    const QJsonObject other = drafts->changeDraft(kSyncApiUserId, id, {{QStringLiteral("draftName"), QStringLiteral("elsewhere")}});
    const qint64 otherVersion = other.value(QStringLiteral("version")).toInteger();
    auto stale = syncApiBody(id, otherVersion - 1, inner, QStringLiteral("dr"));
    auto conflict = syncApiSave(stale.get());
    EXPECT_EQ(conflict->status(), 81);
    EXPECT_EQ(conflict->data()->draftName(), QStringLiteral("elsewhere"));
    auto current = syncApiBody(id, otherVersion, inner, QStringLiteral("dr"));
    auto updated = syncApiSave(current.get());
    ASSERT_TRUE(updated->isSuccess());
    EXPECT_EQ(updated->data()->draftVersion(), otherVersion + 1);

    // An id the server does not have, and a draft that does not fit.
    auto unknown = syncApiBody(987654, 1, 0, QStringLiteral("du"));
    EXPECT_EQ(syncApiSave(unknown.get())->status(), 83);
    auto big = syncApiBody(0, 0, 0, QStringLiteral("db"));
    big->files().first()->setFileSize(5000);
    EXPECT_EQ(syncApiSave(big.get())->status(), 71);

    // A call carried out whose answer is lost: the change is made all the
    // same.
    ASSERT_TRUE(drafts->tamper(QStringLiteral("/api/draft/renameFolder"), QStringLiteral("500")));
    const CloudDraftReply lost = cloudDraftRequestAndWait([&](NetworkCallable* c) {
        api()->renameFolder(kSyncApiUserId, QStringLiteral("renamed"), QStringLiteral("0"), QString::number(folder), c);
    });
    EXPECT_FALSE(lost.ok);
    EXPECT_EQ(lost.httpStatus, 500);
    EXPECT_EQ(drafts->folderByLocalId(kSyncApiUserId, QStringLiteral("lt")).value(QStringLiteral("folderName")).toString(),
              QStringLiteral("renamed"));

    // A folder cannot go below itself; deleting the top folder takes the
    // folder below it and the draft in there.
    const CloudDraftReply cycle = cloudDraftRequestAndWait(
        [&](NetworkCallable* c) { api()->moveFolderAndDraft(kSyncApiUserId, {folder}, {}, inner, 0, 0, c); });
    EXPECT_EQ(cloudDraftResult<orv::app::ResultMoveDraftAndFolder>(cycle, &ModelConvert::jsonStringToResultMoveDraftAndFolder)->status(), 84);
    const int listVersion = drafts->draftListVersion(kSyncApiUserId);
    const CloudDraftReply removed = cloudDraftRequestAndWait(
        [&](NetworkCallable* c) { api()->delFolder(kSyncApiUserId, 0, {folder}, c); });
    auto versions = cloudDraftResult<orv::app::ResultMoveDraftAndFolder>(removed, &ModelConvert::jsonStringToResultMoveDraftAndFolder);
    ASSERT_TRUE(versions->isSuccess());
    EXPECT_EQ(versions->data()->draftVersions().keys(), QList<qint64>{id});
    EXPECT_EQ(versions->data()->draftListVersion(), listVersion + 1);
    const QJsonObject state = drafts->state(kSyncApiUserId);
    EXPECT_TRUE(state.value(QStringLiteral("folders")).toArray().isEmpty());
    EXPECT_TRUE(state.value(QStringLiteral("drafts")).toArray().isEmpty());
    EXPECT_EQ(state.value(QStringLiteral("deletedFolderIds")).toArray().size(), 2);
    // A draft sent into the deleted folder: 82.
    auto orphan = syncApiBody(0, 0, inner, QStringLiteral("do"));
    EXPECT_EQ(syncApiSave(orphan.get())->status(), 82);
}

// The storage record as the info call left it.
struct SyncApiStored {
    int userId, folderVersion, draftListVersion, allFileCount;
    qint64 allFileSize, maxSize, freeSize, syncTime;
    QString createTime;
};

SyncApiStored syncApiStored()
{
    const orv::app::RemoteDraftCloudStoreInfo* r = orv::app::CommonParams::instance()->getDraftCloudStoreInfo();
    return {r->userId(), r->folderVersion(), r->draftListVersion(), r->allFileCount(), r->allFileSize(),
            r->maxSize(), r->freeSize(), r->syncTime(), r->createTime()};
}

TEST_F(SyncApiTest, SyncApiInfoStoresTheStorageRecordThenTellsTheCaller)
{
    ASSERT_TRUE(drafts->setStorage(kSyncApiUserId, 50000));
    drafts->addFolder(kSyncApiUserId, QStringLiteral("f"), QStringLiteral("lf"));
    auto body = syncApiBody(0, 0, 0, QStringLiteral("d9"));
    ASSERT_TRUE(syncApiSave(body.get())->isSuccess());
    const QJsonObject state = drafts->state(kSyncApiUserId);

    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    SyncApiRecorder caller;
    api()->info(0, 0, caller.callable);
    ASSERT_TRUE(caller.waitFinished());
    EXPECT_EQ(caller.events, (QStringList{QStringLiteral("start"), QStringLiteral("success"), QStringLiteral("finish")}));
    // The reply text reaches the caller as the server sent it.
    const QJsonObject data = QJsonDocument::fromJson(caller.body.toUtf8()).object().value(QStringLiteral("data")).toObject();
    EXPECT_EQ(data.value(QStringLiteral("folders")).toArray().size(), 1);
    EXPECT_EQ(data.value(QStringLiteral("draftList")).toArray().size(), 1);

    const SyncApiStored stored = syncApiStored();
    EXPECT_EQ(stored.userId, kSyncApiUserId);
    EXPECT_EQ(stored.folderVersion, state.value(QStringLiteral("folderVersion")).toInt());
    EXPECT_EQ(stored.draftListVersion, state.value(QStringLiteral("draftListVersion")).toInt());
    EXPECT_GT(stored.folderVersion, 0);
    EXPECT_GT(stored.draftListVersion, 0);
    EXPECT_EQ(stored.allFileSize, 600);
    EXPECT_EQ(stored.allFileCount, 3);
    EXPECT_EQ(stored.maxSize, 50000);
    EXPECT_EQ(stored.freeSize, 50000 - 600);
    EXPECT_FALSE(stored.createTime.isEmpty());
    EXPECT_GE(stored.syncTime, before);
}

TEST_F(SyncApiTest, SyncApiInfoStoresNothingFromAFailedReplyButStillForwardsIt)
{
    struct Case {
        const char* name;
        QJsonObject answer;
        QStringList outcome;
    };
    const QList<Case> cases{
        {"status 0", {{QStringLiteral("json"), QJsonObject{{QStringLiteral("status"), 0}, {QStringLiteral("msg"), QStringLiteral("no")},
                       {QStringLiteral("data"), QJsonObject{{QStringLiteral("maxSize"), 9}, {QStringLiteral("freeSize"), 9}}}}}},
         {QStringLiteral("success"), QStringLiteral("finish")}},
        {"empty data", {{QStringLiteral("json"), QJsonObject{{QStringLiteral("status"), 1}, {QStringLiteral("data"), QJsonObject()}}}},
         {QStringLiteral("success"), QStringLiteral("finish")}},
        {"null data", {{QStringLiteral("json"), QJsonObject{{QStringLiteral("status"), 1}, {QStringLiteral("data"), QJsonValue::Null}}}},
         {QStringLiteral("success"), QStringLiteral("finish")}},
        {"not JSON", {{QStringLiteral("body"), QStringLiteral("<html>busy</html>")}},
         {QStringLiteral("success"), QStringLiteral("finish")}},
        {"HTTP 500", {{QStringLiteral("status"), 500}, {QStringLiteral("json"), QJsonObject{{QStringLiteral("status"), 1},
                       {QStringLiteral("data"), QJsonObject{{QStringLiteral("maxSize"), 9}}}}}},
         {QStringLiteral("error"), QStringLiteral("finish")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server->reset());
        orv::app::CommonParams::instance()->saveDraftCloudStoreInfo(kSyncApiUserId, 17, 18, 19, 20, QStringLiteral("kept"),
                                                                    21, 22, 23);
        QJsonObject answer = c.answer;
        answer.insert(QStringLiteral("path"), QStringLiteral("/api/draft/info"));
        ASSERT_TRUE(server->script(answer));
        SyncApiRecorder caller;
        api()->info(1, 2, caller.callable);
        ASSERT_TRUE(caller.waitFinished());
        EXPECT_EQ(caller.outcome(), c.outcome);
        const SyncApiStored stored = syncApiStored();
        EXPECT_EQ(stored.folderVersion, 17);
        EXPECT_EQ(stored.draftListVersion, 18);
        EXPECT_EQ(stored.allFileSize, 19);
        EXPECT_EQ(stored.maxSize, 21);
        EXPECT_EQ(stored.syncTime, 23);
        EXPECT_EQ(stored.createTime, QStringLiteral("kept"));
    }
}

TEST_F(SyncApiTest, SyncApiInfoLeavesACallerThatIsGoneAlone)
{
    ASSERT_TRUE(drafts->setStorage(kSyncApiUserId, 7777));
    orv::app::CommonParams::instance()->saveDraftCloudStoreInfo(kSyncApiUserId, 0, 0, 0, 0, QString(), 0, 0, 0);
    // The reply is held back until the caller is gone.
    ASSERT_TRUE(drafts->tamper(QStringLiteral("/api/draft/info"), QStringLiteral("ok"), 1, 300));
    auto* caller = new NetworkCallable();
    int heard = 0;
    QObject::connect(caller, &NetworkCallable::success, [&heard] { ++heard; });
    QObject::connect(caller, &NetworkCallable::finish, [&heard] { ++heard; });
    api()->info(0, 0, caller);
    delete caller;
    // The storage step still runs.
    ASSERT_TRUE(QTest::qWaitFor([] { return syncApiStored().maxSize == 7777; }, kSyncApiWaitMs));
    EXPECT_EQ(heard, 0);
    // A second call with a live caller goes through as usual.
    SyncApiRecorder next;
    api()->info(0, 0, next.callable);
    ASSERT_TRUE(next.waitFinished());
    EXPECT_EQ(next.outcome(), (QStringList{QStringLiteral("success"), QStringLiteral("finish")}));
}

TEST_F(SyncApiTest, SyncApiFailuresReachTheCallerAsErrorThenFinish)
{
    struct Case {
        const char* name;
        std::function<void(NetworkCallable*)> issue;
        QString path;
    };
    auto draft = syncApiBody(0, 0, 0, QStringLiteral("dx"));
    const QList<Case> cases{
        {"info", [](NetworkCallable* c) { api()->info(0, 0, c); }, QStringLiteral("/api/draft/info")},
        {"freeSize", [](NetworkCallable* c) { api()->getCloudDraftStorage(kSyncApiUserId, c); }, QStringLiteral("/api/draft/freeSize")},
        {"delFolder", [](NetworkCallable* c) { api()->delFolder(kSyncApiUserId, 0, {5}, c); }, QStringLiteral("/api/draft/delFolder")},
        {"syncDraftV2", [&](NetworkCallable* c) { api()->syncDraftV2(kSyncApiUserId, draft.get(), c); },
         QStringLiteral("/api/draft/syncDraftV2")},
    };
    for (const bool refused : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (refused ? " refused" : " 500"));
            ASSERT_TRUE(server->reset());
            AppInfo::instance()->setBaseUrl(refused ? refusedBaseUrl() : server->baseUrl());
            if (!refused) {
                ASSERT_TRUE(server->script({{QStringLiteral("path"), c.path}, {QStringLiteral("status"), 500},
                                            {QStringLiteral("json"), QJsonObject{{QStringLiteral("status"), 1}}}}));
            }
            SyncApiRecorder caller;
            c.issue(caller.callable);
            ASSERT_TRUE(caller.waitFinished());
            EXPECT_EQ(caller.outcome(), (QStringList{QStringLiteral("error"), QStringLiteral("finish")}));
            if (!refused) {
                EXPECT_EQ(caller.status, 500);
            }
            EXPECT_FALSE(caller.errorText.isEmpty());

            // The same through the wait: a failure record, never a success.
            const CloudDraftReply reply = cloudDraftRequestAndWait(c.issue);
            EXPECT_FALSE(reply.ok);
            auto record = cloudDraftResult<orv::app::ResultDraftCloudFreeSize>(reply, &ModelConvert::jsonStringToResultDraftCloudFreeSize);
            EXPECT_FALSE(record->isSuccess());
            EXPECT_NE(record->status(), 1);
            EXPECT_FALSE(record->msg().isEmpty());
            if (!refused) {
                EXPECT_EQ(record->status(), 500);
            }
        }
    }
    // Nothing was registered by the failed tries.
    AppInfo::instance()->setBaseUrl(server->baseUrl());
    EXPECT_TRUE(drafts->drafts(kSyncApiUserId).isEmpty());
}

TEST_F(SyncApiTest, SyncApiNoDraftToRegisterIsAFailureNotARequest)
{
    SyncApiRecorder caller;
    api()->syncDraftV2(kSyncApiUserId, nullptr, caller.callable);
    // Not inside the call itself.
    EXPECT_TRUE(caller.events.isEmpty());
    ASSERT_TRUE(caller.waitFinished());
    EXPECT_EQ(caller.outcome(), (QStringList{QStringLiteral("error"), QStringLiteral("finish")}));
    EXPECT_TRUE(server->requests(QStringLiteral("/api/draft/syncDraftV2")).isEmpty());
}

} // namespace
} // namespace orv::test::syncapi

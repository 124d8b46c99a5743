// Queued folder and draft edits against the loopback draft server: each
// edit is stored as a row, replayed in order, and its outcome reaches the
// local records.

#include "manager/filetask_fixture.h"

#include "ApiServer.h"
#include "DraftServer.h"

#include "cloudDraft/dao/CloudDraftDao.h"
#include "cloudDraft/dao/CloudDraftDaoManager.h"
#include "cloudDraft/dao/CloudDraftFolderDao.h"
#include "cloudDraft/manager/CloudDraftLists.h"
#include "cloudDraft/manager/DraftAndFolderCloudServiceTaskManager.h"
#include "cloudDraft/model/CloudDraft.h"
#include "cloudDraft/model/CloudDraftFolder.h"
#include "cloudDraft/model/DraftAndFolderModifyRecord.h"
#include "cloudDraft/model/Draft.h"
#include "cloudDraft/model/DraftFolder.h"
#include "component/DraftFolderModel.h"
#include "controller/CloudDraftController.h"
#include "helper/AppInfo.h"
#include "helper/UserHelper.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using orv::app::CloudDraft;
using orv::app::CloudDraftFolder;
using orv::app::DraftAndFolderCloudServiceTaskManager;
using orv::app::DraftAndFolderModifyRecord;
using orv::test::ApiRequest;
using orv::test::DraftServer;
using orv::test::ApiServer;
using orv::test::filetask::CloudFileTaskTest;
using orv::test::filetask::kFtUserId;
using orv::test::filetask::kFtWaitMs;

const QString kSyncEditsDraftPaths[] = {
    QStringLiteral("/api/draft/addFolder"),  QStringLiteral("/api/draft/renameFolder"),
    QStringLiteral("/api/draft/moveFolderAndDraft"), QStringLiteral("/api/draft/delFolder"),
    QStringLiteral("/api/draft/delDraftV2"),
};

class SyncEditsTest : public CloudFileTaskTest {
protected:
    void SetUp() override
    {
        CloudFileTaskTest::SetUp();
        if (HasFatalFailure())
            return;
        QString error;
        ASSERT_TRUE(api.start(&error)) << error.toStdString();
        m_oldBase = AppInfo::instance()->baseUrl();
        AppInfo::instance()->setBaseUrl(api.baseUrl());
        server = std::make_unique<DraftServer>(api);
        ASSERT_TRUE(server->reset());
        holder = std::make_unique<QObject>();
        replayer()->restartTasks();
        ASSERT_TRUE(waitIdle());
        ASSERT_TRUE(api.clearRequests());
    }

    void TearDown() override
    {
        replayer()->stopTasks();
        EXPECT_TRUE(QTest::qWaitFor([] { return !replayer()->isRunning(); }, kFtWaitMs));
        replayer()->clearTasks();
        holder.reset();
        AppInfo::instance()->setBaseUrl(m_oldBase);
        CloudFileTaskTest::TearDown();
    }

    static DraftAndFolderCloudServiceTaskManager* replayer()
    {
        return DraftAndFolderCloudServiceTaskManager::instance();
    }
    static orv::app::CloudDraftDao* draftDao()
    {
        return orv::app::CloudDraftDaoManager::instance()->getCloudDraftDao();
    }
    static orv::app::CloudDraftFolderDao* folderDao()
    {
        return orv::app::CloudDraftDaoManager::instance()->getCloudDraftFolderDao();
    }

    // Nothing queued, nothing stored, no run.
    bool waitIdle()
    {
        return QTest::qWaitFor(
            [this] { return replayer()->queue()->size() == 0 && !replayer()->isRunning() && editRowCount() == 0; },
            kFtWaitMs);
    }

    int editRowCount() { return cli(QStringLiteral("SELECT COUNT(*) FROM draft_and_folder_modify_record;")).toInt(); }
    QJsonArray editRows()
    {
        return rows(QStringLiteral("SELECT id, userId, type, param1, param2, param3, param4 FROM "
                                   "draft_and_folder_modify_record ORDER BY id;"));
    }

    // The edits the server received, oldest first.
    QList<ApiRequest> editRequests()
    {
        QList<ApiRequest> out;
        for (const ApiRequest& request : api.requests()) {
            for (const QString& path : kSyncEditsDraftPaths)
                if (request.path == path)
                    out.append(request);
        }
        return out;
    }
    bool waitForEditRequests(int count)
    {
        return QTest::qWaitFor([&] { return editRequests().size() >= count; }, kFtWaitMs);
    }

    static QStringList formList(const ApiRequest& request, const QString& key)
    {
        QStringList out;
        for (const auto& item : request.formItems())
            if (item.first == key || item.first == key + QStringLiteral("[]"))
                out.append(item.second);
        return out;
    }
    static QString formValue(const ApiRequest& request, const QString& key)
    {
        const QStringList values = formList(request, key);
        return values.isEmpty() ? QString() : values.first();
    }

    // A cloud folder record, stored; remoteId 0 when the server has none.
    CloudDraftFolder* localFolder(const QString& id, const QString& name, qint64 remoteId, const QString& parentId = {},
                                  qint64 remoteParentId = 0)
    {
        auto* folder = new CloudDraftFolder(holder.get());
        folder->setId(id);
        folder->setName(name);
        folder->setUserId(kFtUserId);
        folder->setRemoteId(remoteId);
        folder->setParentId(parentId);
        folder->setRemoteParentId(remoteParentId);
        EXPECT_TRUE(folderDao()->insertOrUpdateDraftFolders({folder}));
        return folder;
    }
    // A folder on the server and its local record.
    CloudDraftFolder* cloudFolder(const QString& id, const QString& name, CloudDraftFolder* parent = nullptr)
    {
        const qint64 remote =
            server->addFolder(kFtUserId, name, id, parent ? parent->getRemoteId() : 0);
        EXPECT_GT(remote, 0);
        return localFolder(id, name, remote, parent ? parent->getId() : QString(),
                           parent ? parent->getRemoteId() : 0);
    }

    // A cloud draft record, stored; with onServer it is registered there first.
    CloudDraft* cloudDraft(const QString& draftId, bool onServer, const QString& parentId = {})
    {
        qint64 remote = 0;
        if (onServer) {
            const QJsonObject body{{QStringLiteral("id"), 0},
                                   {QStringLiteral("localDraftId"), draftId},
                                   {QStringLiteral("draftName"), draftId},
                                   {QStringLiteral("version"), 0}};
            const QJsonObject reply =
                server->otherDevice(QStringLiteral("syncDraft"), kFtUserId, {{QStringLiteral("draft"), body}});
            remote = qint64(reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("id")).toDouble());
            EXPECT_GT(remote, 0) << QJsonDocument(reply).toJson().toStdString();
        }
        auto* draft = new CloudDraft(holder.get());
        draft->setDraftId(draftId);
        draft->setTitle(draftId);
        draft->setUserId(kFtUserId);
        draft->setRemoteDraftId(remote);
        draft->setVersion(onServer ? 1 : 0);
        draft->setLocalVersion(onServer ? 1 : 0);
        draft->setParentId(parentId);
        EXPECT_TRUE(draftDao()->insertOrUpdateCloudDrafts({draft}));
        return draft;
    }

    orv::app::DraftFolderModel* engineFolder(const QString& name, orv::app::DraftFolderModel* parent)
    {
        return orv::test::DraftStoreTest::store->createFolder(name, parent);
    }

    orv::app::Draft* entry(CloudDraft* draft) { return new orv::app::Draft(nullptr, draft, holder.get()); }
    orv::app::DraftFolder* entry(CloudDraftFolder* folder)
    {
        return new orv::app::DraftFolder(nullptr, folder, holder.get());
    }

    // The stored record of a draft: {exists, isDelete}.
    QPair<bool, bool> storedDraft(const QString& draftId)
    {
        const QJsonArray list =
            rows(QStringLiteral("SELECT isDelete FROM cloud_draft WHERE draftId = '%1';").arg(draftId));
        if (list.isEmpty())
            return {false, false};
        return {true, list.at(0)[QStringLiteral("isDelete")].toInt() != 0};
    }
    QJsonObject storedFolder(const QString& id)
    {
        const QJsonArray list = rows(QStringLiteral("SELECT * FROM cloud_draft_folder WHERE id = '%1';").arg(id));
        return list.isEmpty() ? QJsonObject() : list.at(0).toObject();
    }

    // Scripted answers for every edit path: the server is "down".
    bool serverDown()
    {
        for (const QString& path : kSyncEditsDraftPaths) {
            if (!api.script({{QStringLiteral("path"), path}, {QStringLiteral("close"), true}}))
                return false;
        }
        return true;
    }
    // Lifts the scripts; the draft store keeps its state.
    bool serverBack() { return api.reset(); }

    // Nothing queued, no run, and this many edits set aside.
    bool waitSetAside(int count)
    {
        return QTest::qWaitFor(
            [count] {
                return replayer()->queue()->size() == 0 && !replayer()->isRunning()
                       && replayer()->setAsideEdits().size() == count;
            },
            kFtWaitMs);
    }
    static QVariantMap setAsideAt(int i) { return replayer()->setAsideEdits().value(i).toMap(); }

    // Short pauses and few tries, so an edit that keeps failing is set
    // aside soon; put back after the test.
    struct QuickRetries {
        QuickRetries()
        {
            replayer()->setRetryFirstMs(50);
            replayer()->setAttemptLimit(3);
        }
        ~QuickRetries()
        {
            replayer()->setRetryFirstMs(DraftAndFolderCloudServiceTaskManager::kRetryFirstMs);
            replayer()->setAttemptLimit(DraftAndFolderCloudServiceTaskManager::kEditAttempts);
        }
    };

    bool scriptStatus(const QString& path, int httpStatus, int status, int times = 1)
    {
        QJsonObject answer{{QStringLiteral("path"), path}, {QStringLiteral("times"), times}};
        if (httpStatus != 200)
            answer.insert(QStringLiteral("status"), httpStatus);
        answer.insert(QStringLiteral("json"),
                      QJsonObject{{QStringLiteral("status"), status}, {QStringLiteral("msg"), QStringLiteral("no")},
                                  {QStringLiteral("data"), QJsonValue::Null}});
        return api.script(answer);
    }

    ApiServer api;
    std::unique_ptr<DraftServer> server;
    std::unique_ptr<QObject> holder;

private:
    QString m_oldBase;
};

// A path of new folders goes in one call; each folder's server parent is
// the one before it, the first one's the server id of its engine parent.
TEST_F(SyncEditsTest, SaveFoldersChainsThePathUnderTheEngineParent)
{
    struct Case {
        const char* name;
        bool insideCloudFolder;
    };
    const Case cases[] = {{"at the top", false}, {"inside a cloud folder", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(api.clearRequests());
        orv::app::DraftFolderModel* parent = nullptr;
        qint64 parentRemote = 0;
        if (c.insideCloudFolder) {
            parent = engineFolder(QStringLiteral("P"), nullptr);
            ASSERT_NE(parent, nullptr);
            parentRemote = cloudFolder(parent->getId(), QStringLiteral("P"))->getRemoteId();
        }
        orv::app::DraftFolderModel* a = engineFolder(QStringLiteral("A"), parent);
        orv::app::DraftFolderModel* b = engineFolder(QStringLiteral("B"), a);
        orv::app::DraftFolderModel* cc = engineFolder(QStringLiteral("C"), b);
        ASSERT_TRUE(a && b && cc);
        replayer()->saveFolders({a, nullptr, b, cc});
        ASSERT_TRUE(waitIdle());

        const QList<ApiRequest> sent = api.requests(QStringLiteral("/api/draft/addFolder"));
        ASSERT_EQ(sent.size(), 1);
        const QJsonArray bodies = QJsonDocument::fromJson(sent.first().body).array();
        ASSERT_EQ(bodies.size(), 3);
        EXPECT_EQ(qint64(bodies.at(0)[QStringLiteral("parentId")].toDouble()), parentRemote);
        EXPECT_EQ(sent.first().queryValue(QStringLiteral("parentId")), QString::number(parentRemote));

        const QJsonObject onServerA = server->folderByLocalId(kFtUserId, a->getId());
        const QJsonObject onServerB = server->folderByLocalId(kFtUserId, b->getId());
        const QJsonObject onServerC = server->folderByLocalId(kFtUserId, cc->getId());
        ASSERT_FALSE(onServerA.isEmpty());
        EXPECT_EQ(qint64(onServerA[QStringLiteral("parentId")].toDouble()), parentRemote);
        EXPECT_EQ(onServerB[QStringLiteral("parentId")], onServerA[QStringLiteral("id")]);
        EXPECT_EQ(onServerC[QStringLiteral("parentId")], onServerB[QStringLiteral("id")]);

        const QJsonObject localA = storedFolder(a->getId());
        const QJsonObject localB = storedFolder(b->getId());
        const QJsonObject localC = storedFolder(cc->getId());
        EXPECT_EQ(localA[QStringLiteral("remoteId")], onServerA[QStringLiteral("id")]);
        EXPECT_EQ(qint64(localA[QStringLiteral("remoteParentId")].toDouble()), parentRemote);
        EXPECT_EQ(localB[QStringLiteral("remoteParentId")], onServerA[QStringLiteral("id")]);
        EXPECT_EQ(localC[QStringLiteral("remoteParentId")], onServerB[QStringLiteral("id")]);
        EXPECT_EQ(localC[QStringLiteral("name")].toString(), QStringLiteral("C"));
    }
}

TEST_F(SyncEditsTest, SaveFoldersStoresNoRecordWhenTheReplyMissesAnId)
{
    orv::app::DraftFolderModel* a = engineFolder(QStringLiteral("A"), nullptr);
    orv::app::DraftFolderModel* b = engineFolder(QStringLiteral("B"), a);
    orv::app::DraftFolderModel* c = engineFolder(QStringLiteral("C"), b);
    ASSERT_TRUE(a && b && c);
    ASSERT_TRUE(api.script({{QStringLiteral("path"), QStringLiteral("/api/draft/addFolder")},
                            {QStringLiteral("times"), 1},
                            {QStringLiteral("json"),
                             QJsonObject{{QStringLiteral("status"), 1},
                                         {QStringLiteral("msg"), QString()},
                                         {QStringLiteral("data"),
                                          QJsonObject{{QStringLiteral("ids"), QJsonArray{501, 502}},
                                                      {QStringLiteral("version"), 1}}}}}}));
    replayer()->saveFolders({a, b, c});
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(api.requests(QStringLiteral("/api/draft/addFolder")).size(), 1);
    for (const orv::app::DraftFolderModel* folder : {a, b, c})
        EXPECT_TRUE(storedFolder(folder->getId()).isEmpty()) << folder->getName().toStdString();
    // The reply's folder version is kept all the same.
    EXPECT_EQ(orv::app::CommonParams::instance()->getFolderVersion(), 1);
}

// Drafts the server never had are dropped locally with no call; the others
// are marked deleted, stored so, and deleted on the server.
TEST_F(SyncEditsTest, DeleteDraftsCallsTheServerOnlyForUploadedDrafts)
{
    struct Case {
        const char* name;
        int localOnly;
        int onServer;
    };
    const Case cases[] = {{"only never uploaded", 2, 0}, {"mixed", 1, 2}, {"only uploaded", 0, 1}};
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(api.clearRequests());
        QList<orv::app::Draft*> entries;
        QList<CloudDraft*> local;
        QList<CloudDraft*> uploaded;
        for (int i = 0; i < c.localOnly; ++i) {
            local.append(cloudDraft(QStringLiteral("local-%1").arg(++serial), false));
            entries.append(entry(local.last()));
        }
        for (int i = 0; i < c.onServer; ++i) {
            uploaded.append(cloudDraft(QStringLiteral("up-%1").arg(++serial), true));
            entries.append(entry(uploaded.last()));
        }
        entries.append(new orv::app::Draft(nullptr, nullptr, holder.get()));
        QSignalSpy results(sync(), &orv::app::CloudDraftImplManager::deleteCloudDraftResult);
        replayer()->stopTasks();
        sync()->deleteCloudDraft(entries);
        for (CloudDraft* draft : local)
            EXPECT_FALSE(storedDraft(draft->getDraftId()).first) << draft->getDraftId().toStdString();
        // Marked deleted on disk before anything is sent.
        for (CloudDraft* draft : uploaded)
            EXPECT_EQ(storedDraft(draft->getDraftId()), qMakePair(true, true)) << draft->getDraftId().toStdString();
        EXPECT_EQ(editRowCount(), c.onServer ? 1 : 0);
        replayer()->restartTasks();
        ASSERT_TRUE(waitIdle());

        const QList<ApiRequest> sent = api.requests(QStringLiteral("/api/draft/delDraftV2"));
        ASSERT_EQ(sent.size(), c.onServer ? 1 : 0);
        if (c.onServer) {
            QStringList expected;
            for (CloudDraft* draft : uploaded) {
                expected.append(QString::number(draft->getRemoteDraftId()));
                EXPECT_FALSE(storedDraft(draft->getDraftId()).first);
                EXPECT_TRUE(server->draftByLocalId(kFtUserId, draft->getDraftId()).isEmpty());
            }
            EXPECT_EQ(formList(sent.first(), QStringLiteral("draftIds")), expected);
            ASSERT_GT(results.count(), 0);
            EXPECT_TRUE(results.last().at(1).toBool());
        }
    }
}

// The lists' record of an uploaded draft can lag the database (read before
// the upload's server id was written): a
// deletion or a move chosen from it still reaches the server, and the
// stored server id is kept.
TEST_F(SyncEditsTest, DeleteAndMoveFromALaggingListRecordReachTheServer)
{
    CloudDraftFolder* target = cloudFolder(QStringLiteral("lag-target"), QStringLiteral("T"));
    struct Case {
        const char* name;
        bool move;
    };
    const Case cases[] = {{"delete", false}, {"move", true}};
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(api.clearRequests());
        const QString id = QStringLiteral("lag-%1").arg(++serial);
        CloudDraft* uploaded = cloudDraft(id, true);
        const qint64 remote = uploaded->getRemoteDraftId();
        ASSERT_GT(remote, 0);
        auto* lagging = new CloudDraft(holder.get());
        lagging->setDraftId(id);
        lagging->setTitle(id);
        lagging->setUserId(kFtUserId);
        orv::app::Draft* shown = entry(lagging);
        if (c.move)
            sync()->moveCloudDraftAndFoldersTo({shown}, {}, target->getId());
        else
            sync()->deleteCloudDraft({shown});
        ASSERT_TRUE(waitIdle());
        const QString path = c.move ? QStringLiteral("/api/draft/moveFolderAndDraft") : QStringLiteral("/api/draft/delDraftV2");
        const QList<ApiRequest> sent = api.requests(path);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(formList(sent.first(), QStringLiteral("draftIds")), QStringList{QString::number(remote)});
        const QJsonObject onServer = server->draftByLocalId(kFtUserId, id);
        if (c.move) {
            EXPECT_EQ(qint64(onServer[QStringLiteral("parentId")].toDouble()), target->getRemoteId());
            const QJsonArray stored =
                rows(QStringLiteral("SELECT remoteDraftId FROM cloud_draft WHERE draftId = '%1';").arg(id));
            ASSERT_EQ(stored.size(), 1);
            EXPECT_EQ(qint64(stored.at(0)[QStringLiteral("remoteDraftId")].toDouble()), remote);
        } else {
            EXPECT_TRUE(onServer.isEmpty());
            EXPECT_FALSE(storedDraft(id).first);
        }
    }
}

// A deletion chosen on the draft page hands over the lists' own record. Its
// write marks the record deleted and the lists drop it at once; the
// deletion still reads it afterwards, to queue the edit, so the record stays
// valid until the call returns, and the queued edit names it rightly.
TEST_F(SyncEditsTest, ADeletionOfTheListsOwnRecordQueuesThatRecord)
{
    struct Case {
        const char* name;
        bool folder;
        bool onServer;
    };
    const Case cases[] = {{"folder", true, true}, {"uploaded draft", false, true}, {"draft never uploaded", false, false}};
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(api.clearRequests());
        const QString id = QStringLiteral("listed-%1").arg(++serial);
        qint64 remote = 0;
        QPointer<QObject> listed;
        if (c.folder) {
            remote = cloudFolder(id, id)->getRemoteId();
            for (CloudDraftFolder* folder : sync()->lists()->cloudFolders())
                if (folder->getId() == id)
                    listed = folder;
        } else {
            remote = cloudDraft(id, c.onServer)->getRemoteDraftId();
            listed = sync()->getCachedCloudDraft(id, false);
        }
        ASSERT_TRUE(listed) << "the lists do not hold the record";
        replayer()->stopTasks();
        if (c.folder)
            sync()->deleteCloudFolder({entry(qobject_cast<CloudDraftFolder*>(listed.data()))});
        else
            sync()->deleteCloudDraft({entry(qobject_cast<CloudDraft*>(listed.data()))});
        EXPECT_TRUE(listed) << "the record was freed while the deletion still used it";
        const QJsonArray queued = editRows();
        ASSERT_EQ(queued.size(), c.onServer ? 1 : 0);
        if (c.onServer) {
            const QJsonObject what = QJsonDocument::fromJson(queued.at(0)[QStringLiteral("param1")].toString().toUtf8())
                                         .array()
                                         .at(0)
                                         .toObject();
            EXPECT_EQ(what.value(c.folder ? QStringLiteral("id") : QStringLiteral("draftId")).toString(), id);
            EXPECT_EQ(qint64(what.value(c.folder ? QStringLiteral("remoteId") : QStringLiteral("remoteDraftId"))
                                 .toDouble()),
                      remote);
        }
        // Gone from the lists, and freed once the event loop runs.
        EXPECT_TRUE(QTest::qWaitFor([&] { return listed.isNull(); }, kFtWaitMs));
        replayer()->restartTasks();
        ASSERT_TRUE(waitIdle());
        const QList<ApiRequest> sent = editRequests();
        ASSERT_EQ(sent.size(), c.onServer ? 1 : 0);
        if (c.folder) {
            EXPECT_EQ(sent.first().path, QStringLiteral("/api/draft/delFolder"));
            EXPECT_TRUE(server->folderByLocalId(kFtUserId, id).isEmpty());
            EXPECT_TRUE(storedFolder(id).isEmpty());
        } else {
            if (c.onServer) {
                EXPECT_EQ(formList(sent.first(), QStringLiteral("draftIds")), QStringList{QString::number(remote)});
                EXPECT_TRUE(server->draftByLocalId(kFtUserId, id).isEmpty());
            }
            EXPECT_FALSE(storedDraft(id).first);
        }
    }
}

// A deletion whose mark cannot be stored (a full disk) is not queued: the
// replay would find the record unmarked, take the deletion as undone and
// drop it unsent. The record stays as it was and the user is told.
TEST_F(SyncEditsTest, ADeletionThatCannotBeMarkedIsNotQueuedAndTheUserIsTold)
{
    struct Case {
        const char* name;
        bool folder;
    };
    const Case cases[] = {{"folder", true}, {"draft", false}};
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(api.clearRequests());
        const QString id = QStringLiteral("unmarked-%1").arg(++serial);
        const QString table = c.folder ? QStringLiteral("cloud_draft_folder") : QStringLiteral("cloud_draft");
        QPointer<QObject> listed;
        if (c.folder) {
            cloudFolder(id, id);
            for (CloudDraftFolder* folder : sync()->lists()->cloudFolders())
                if (folder->getId() == id)
                    listed = folder;
        } else {
            cloudDraft(id, true);
            listed = sync()->getCachedCloudDraft(id, false);
        }
        ASSERT_TRUE(listed);
        // Every write that marks a record deleted fails, as on a full disk.
        cli(QStringLiteral("CREATE TRIGGER no_mark BEFORE INSERT ON %1 WHEN NEW.isDelete = 1 "
                           "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;")
                .arg(table));
        QSignalSpy problems(sync(), &orv::app::CloudDraftImplManager::syncProblem);
        replayer()->stopTasks();
        if (c.folder)
            sync()->deleteCloudFolder({entry(qobject_cast<CloudDraftFolder*>(listed.data()))});
        else
            sync()->deleteCloudDraft({entry(qobject_cast<CloudDraft*>(listed.data()))});
        cli(QStringLiteral("DROP TRIGGER no_mark;"));
        EXPECT_EQ(editRowCount(), 0) << "a deletion was queued that the replay drops unsent";
        EXPECT_EQ(problems.count(), 1);
        if (c.folder) {
            EXPECT_EQ(storedFolder(id)[QStringLiteral("isDelete")].toInt(), 0);
            ASSERT_TRUE(listed);
            EXPECT_FALSE(qobject_cast<CloudDraftFolder*>(listed.data())->getIsDelete());
            EXPECT_FALSE(server->folderByLocalId(kFtUserId, id).isEmpty());
        } else {
            EXPECT_EQ(storedDraft(id), qMakePair(true, false));
            ASSERT_TRUE(listed);
            EXPECT_FALSE(qobject_cast<CloudDraft*>(listed.data())->getIsDelete());
            EXPECT_FALSE(server->draftByLocalId(kFtUserId, id).isEmpty());
        }
        replayer()->restartTasks();
        ASSERT_TRUE(waitIdle());
        EXPECT_TRUE(editRequests().isEmpty());
    }
}

// A queued deletion whose record cannot be read back when it is replayed
// (the database refuses the read) is neither sent nor dropped: it waits as
// for a server that does not answer, and goes once the record reads again.
TEST_F(SyncEditsTest, AQueuedDeletionWhoseRecordCannotBeReadWaitsAndGoesLater)
{
    struct Case {
        const char* name;
        bool folder;
    };
    const Case cases[] = {{"folder", true}, {"draft", false}};
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(api.clearRequests());
        const QString id = QStringLiteral("unread-%1").arg(++serial);
        const QString table = c.folder ? QStringLiteral("cloud_draft_folder") : QStringLiteral("cloud_draft");
        replayer()->stopTasks();
        if (c.folder)
            sync()->deleteCloudFolder({entry(cloudFolder(id, id))});
        else
            sync()->deleteCloudDraft({entry(cloudDraft(id, true))});
        ASSERT_EQ(editRowCount(), 1);
        // The records' table cannot be read while it is away.
        cli(QStringLiteral("ALTER TABLE %1 RENAME TO away;").arg(table));
        replayer()->restartTasks();
        ASSERT_TRUE(QTest::qWaitFor([&] { return replayer()->isWaitingForServer() || editRowCount() == 0; },
                                    kFtWaitMs));
        EXPECT_EQ(editRowCount(), 1) << "the deletion was dropped unsent";
        cli(QStringLiteral("ALTER TABLE away RENAME TO %1;").arg(table));
        ASSERT_TRUE(waitIdle());
        const QList<ApiRequest> sent = editRequests();
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent.first().path,
                  c.folder ? QStringLiteral("/api/draft/delFolder") : QStringLiteral("/api/draft/delDraftV2"));
        if (c.folder)
            EXPECT_TRUE(server->folderByLocalId(kFtUserId, id).isEmpty());
        else
            EXPECT_TRUE(server->draftByLocalId(kFtUserId, id).isEmpty());
    }
}

// While a deletion waits for the server's answer the cloud is not up to
// date, and the screens hear when that changes.
TEST_F(SyncEditsTest, TheCloudIsNotUpToDateWhileAnEditWaitsForTheServer)
{
    using orv::app::CloudDraftImplManager;
    CloudDraft* uploaded = cloudDraft(QStringLiteral("held"), true);
    ASSERT_EQ(sync()->getDraftCloudState(), CloudDraftImplManager::kStateSuccess);
    QSignalSpy edits(sync(), &CloudDraftImplManager::cloudEditsChanged);
    ASSERT_TRUE(server->holdNext(QStringLiteral("/api/draft/delDraftV2")));
    sync()->deleteCloudDraft({entry(uploaded)});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !api.requests(QStringLiteral("/api/draft/delDraftV2")).isEmpty(); }, kFtWaitMs));
    EXPECT_EQ(sync()->getDraftCloudState(), CloudDraftImplManager::kStateSyncing);
    ASSERT_TRUE(QTest::qWaitFor([&] { return edits.count() > 0; }, kFtWaitMs));
    const int heard = int(edits.count());
    ASSERT_TRUE(server->release());
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(server->draftByLocalId(kFtUserId, QStringLiteral("held")).isEmpty());
    EXPECT_EQ(sync()->getDraftCloudState(), CloudDraftImplManager::kStateSuccess);
    EXPECT_TRUE(QTest::qWaitFor([&] { return edits.count() > heard; }, kFtWaitMs));
}

// A refusal other than a conflict undoes the local deletion; a conflict
// keeps it, stops the replay, and the edit goes again after a restart.
TEST_F(SyncEditsTest, ARefusedDeleteIsSetAsideAndUndoneOnlyWhenDiscarded)
{
    CloudDraft* refused = cloudDraft(QStringLiteral("refused"), true);
    ASSERT_TRUE(scriptStatus(QStringLiteral("/api/draft/delDraftV2"), 200, 500));
    QSignalSpy results(sync(), &orv::app::CloudDraftImplManager::deleteCloudDraftResult);
    QSignalSpy problems(sync(), &orv::app::CloudDraftImplManager::syncProblem);
    sync()->deleteCloudDraft({entry(refused)});
    ASSERT_TRUE(waitSetAside(1));
    // Shown to the user before anything is undone: the draft stays deleted
    // here, the server still has it.
    EXPECT_EQ(storedDraft(QStringLiteral("refused")), qMakePair(true, true));
    EXPECT_FALSE(server->draftByLocalId(kFtUserId, QStringLiteral("refused")).isEmpty());
    EXPECT_EQ(setAsideAt(0)[QStringLiteral("what")].toString(), QStringLiteral("删除云端草稿「refused」"));
    EXPECT_EQ(setAsideAt(0)[QStringLiteral("message")].toString(), QStringLiteral("no"));
    EXPECT_EQ(setAsideAt(0)[QStringLiteral("status")].toInt(), 500);
    ASSERT_TRUE(QTest::qWaitFor([&] { return problems.count() == 1; }, kFtWaitMs));
    EXPECT_EQ(editRowCount(), 1);

    // Discarded: the local deletion is undone and the row goes.
    ASSERT_TRUE(replayer()->discardSetAside(setAsideAt(0)[QStringLiteral("id")].toLongLong()));
    EXPECT_EQ(storedDraft(QStringLiteral("refused")), qMakePair(true, false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return results.count() > 0; }, kFtWaitMs));
    EXPECT_FALSE(results.last().at(1).toBool());
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(replayer()->setAsideEdits().isEmpty());
}

// A data conflict is tried again, after the lists are read again, with
// growing pauses; one that keeps coming is set aside, and the edits behind
// it go on. Retried once the server takes it, it goes.
TEST_F(SyncEditsTest, ARepeatedConflictIsSetAsideAndRetriedOnRequest)
{
    const QuickRetries quick;
    CloudDraft* conflicted = cloudDraft(QStringLiteral("conflicted"), true);
    ASSERT_TRUE(scriptStatus(QStringLiteral("/api/draft/delDraftV2"), 200, 81, 3));
    sync()->deleteCloudDraft({entry(conflicted)});
    CloudDraftFolder* folder = cloudFolder(QStringLiteral("f1"), QStringLiteral("old"));
    sync()->renameCloudFolder(folder, QStringLiteral("new"));
    ASSERT_TRUE(waitSetAside(1));
    EXPECT_EQ(api.requests(QStringLiteral("/api/draft/delDraftV2")).size(), 3);
    EXPECT_GE(api.requests(QStringLiteral("/api/draft/info")).size(), 1) << "the lists are read again";
    EXPECT_EQ(storedDraft(QStringLiteral("conflicted")), qMakePair(true, true));
    EXPECT_EQ(server->folderByLocalId(kFtUserId, QStringLiteral("f1"))[QStringLiteral("folderName")].toString(),
              QStringLiteral("new"));

    ASSERT_TRUE(replayer()->retrySetAside(setAsideAt(0)[QStringLiteral("id")].toLongLong()));
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(server->draftByLocalId(kFtUserId, QStringLiteral("conflicted")).isEmpty());
    EXPECT_FALSE(storedDraft(QStringLiteral("conflicted")).first);
}

// One rename answered with an error every time: tried with back-off up to
// the limit, then set aside and shown; a folder made afterwards reaches the
// server; an edit of the same folder waits behind it; across a restart the
// set-aside edits stay aside (and shown) until the user retries them.
TEST_F(SyncEditsTest, AnEditThatKeepsFailingIsSetAsideAndTheEditsBehindItGoOn)
{
    const QuickRetries quick;
    CloudDraftFolder* folder = cloudFolder(QStringLiteral("stuck"), QStringLiteral("old"));
    ASSERT_TRUE(api.script({{QStringLiteral("path"), QStringLiteral("/api/draft/renameFolder")},
                            {QStringLiteral("status"), 503},
                            {QStringLiteral("json"), QJsonObject{{QStringLiteral("status"), 0}}}}));
    sync()->renameCloudFolder(folder, QStringLiteral("new"));
    orv::app::DraftFolderModel* made = engineFolder(QStringLiteral("made after"), store->getRootFolder());
    ASSERT_NE(made, nullptr);
    replayer()->saveFolders({made});
    sync()->renameCloudFolder(folder, QStringLiteral("newer"));
    ASSERT_TRUE(waitSetAside(2));
    EXPECT_EQ(api.requests(QStringLiteral("/api/draft/renameFolder")).size(), 3);
    EXPECT_FALSE(server->folderByLocalId(kFtUserId, made->getId()).isEmpty()) << "the folder made after went";
    EXPECT_EQ(setAsideAt(0)[QStringLiteral("what")].toString(), QStringLiteral("文件夹「old」改名为「new」"));
    EXPECT_FALSE(setAsideAt(0)[QStringLiteral("waiting")].toBool());
    EXPECT_TRUE(setAsideAt(1)[QStringLiteral("waiting")].toBool()) << "the second rename waits behind the first";
    EXPECT_EQ(storedFolder(QStringLiteral("stuck"))[QStringLiteral("name")].toString(), QStringLiteral("newer"));

    // A restart neither drops nor sends them.
    replayer()->clearTasks();
    replayer()->restartTasks();
    ASSERT_TRUE(waitSetAside(2));
    EXPECT_EQ(api.requests(QStringLiteral("/api/draft/renameFolder")).size(), 3);

    ASSERT_TRUE(serverBack());
    ASSERT_TRUE(replayer()->retrySetAside(setAsideAt(0)[QStringLiteral("id")].toLongLong()));
    ASSERT_TRUE(waitIdle());
    const QList<ApiRequest> renames = api.requests(QStringLiteral("/api/draft/renameFolder"));
    ASSERT_EQ(renames.size(), 2);
    EXPECT_EQ(formValue(renames.at(0), QStringLiteral("name")), QStringLiteral("new"));
    EXPECT_EQ(formValue(renames.at(1), QStringLiteral("name")), QStringLiteral("newer"));
    EXPECT_EQ(server->folderByLocalId(kFtUserId, QStringLiteral("stuck"))[QStringLiteral("folderName")].toString(),
              QStringLiteral("newer"));
}

// An expired session (HTTP 401) throws nothing away: the edits stay as they
// are, the user is asked once to sign in again however many calls failed,
// and after the sign-in they go, in order.
TEST_F(SyncEditsTest, AnExpiredSessionKeepsTheEditsAsksOnceAndSendsThemAfterSignIn)
{
    UserHelper* session = UserHelper::instance();
    // The sign-in below also tells the engine who draws; later tests expect
    // nobody there.
    struct EngineUserRestored {
        ~EngineUserRestored() { UserHelper::instance()->updateUser(QStringLiteral("{}")); }
    } engineUser;
    const QJsonObject user{{QStringLiteral("id"), kFtUserId},
                           {QStringLiteral("tokeninfo"), QJsonObject{{QStringLiteral("token"), QStringLiteral("t-old")}}}};
    session->setUser(user);
    QSignalSpy asked(session, &UserHelper::signInAgainRequested);
    CloudDraftFolder* folder = cloudFolder(QStringLiteral("kept"), QStringLiteral("old"));
    CloudDraft* draft = cloudDraft(QStringLiteral("kept-draft"), true);
    for (const QString& path : {QStringLiteral("/api/draft/renameFolder"), QStringLiteral("/api/draft/delDraftV2"),
                                QStringLiteral("/api/draft/info")})
        ASSERT_TRUE(api.script({{QStringLiteral("path"), path},
                                {QStringLiteral("status"), 401},
                                {QStringLiteral("json"), QJsonObject{{QStringLiteral("status"), 401},
                                                                     {QStringLiteral("msg"), QStringLiteral("expired")}}}}));
    sync()->renameCloudFolder(folder, QStringLiteral("new"));
    sync()->deleteCloudDraft({entry(draft)});
    ASSERT_TRUE(QTest::qWaitFor([] { return replayer()->isWaitingForSession() && !replayer()->isRunning(); },
                                kFtWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->sessionExpired(); }, kFtWaitMs));
    // More failing calls ask no more.
    replayer()->executeTask();
    sync()->getDraftAndFolders();
    ASSERT_TRUE(QTest::qWaitFor([] { return !orv::app::CloudDraftImplManager::instance()->isSyncCloud(); }, kFtWaitMs));
    EXPECT_EQ(asked.count(), 1);
    EXPECT_EQ(editRowCount(), 2);
    EXPECT_TRUE(replayer()->setAsideEdits().isEmpty());
    EXPECT_EQ(storedFolder(QStringLiteral("kept"))[QStringLiteral("name")].toString(), QStringLiteral("new"));
    EXPECT_EQ(storedDraft(QStringLiteral("kept-draft")), qMakePair(true, true));

    ASSERT_TRUE(serverBack());
    QJsonObject renewed = user;
    renewed.insert(QStringLiteral("tokeninfo"), QJsonObject{{QStringLiteral("token"), QStringLiteral("t-new")}});
    session->login(QString::fromUtf8(QJsonDocument(renewed).toJson(QJsonDocument::Compact)));
    EXPECT_FALSE(session->sessionExpired());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(server->folderByLocalId(kFtUserId, QStringLiteral("kept"))[QStringLiteral("folderName")].toString(),
              QStringLiteral("new"));
    EXPECT_TRUE(server->draftByLocalId(kFtUserId, QStringLiteral("kept-draft")).isEmpty());
    const QList<ApiRequest> sent = editRequests();
    ASSERT_GE(sent.size(), 2);
    EXPECT_EQ(sent.at(sent.size() - 2).queryValue(QStringLiteral("token")), QStringLiteral("t-new"));
}

// Moves send the server ids of the target, the folders and the drafts; the
// top level, however the screens name it, is 0.
TEST_F(SyncEditsTest, MoveSendsTheServerTarget)
{
    CloudDraftFolder* target = cloudFolder(QStringLiteral("target"), QStringLiteral("T"));
    struct Case {
        const char* name;
        QString targetId;
        bool draftsOnServer;
        qint64 expectedMoveTo;
    };
    const Case cases[] = {
        {"into a cloud folder", QStringLiteral("target"), true, target->getRemoteId()},
        {"to the top level (empty id)", QString(), true, 0},
        {"to the top level (root id)", QStringLiteral("__root__"), true, 0},
        {"drafts without server ids", QStringLiteral("target"), false, target->getRemoteId()},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(api.clearRequests());
        const QString tag = QString::number(++serial);
        CloudDraftFolder* home = cloudFolder(QStringLiteral("home") + tag, QStringLiteral("H") + tag);
        CloudDraftFolder* folder = cloudFolder(QStringLiteral("f") + tag, QStringLiteral("F") + tag, home);
        CloudDraft* draft = cloudDraft(QStringLiteral("d") + tag, c.draftsOnServer, home->getId());
        sync()->moveCloudDraftAndFoldersTo({entry(draft)}, {entry(folder)}, c.targetId);
        EXPECT_EQ(storedFolder(folder->getId())[QStringLiteral("parentId")].toString(), c.targetId);
        ASSERT_TRUE(waitIdle());

        const QList<ApiRequest> sent = api.requests(QStringLiteral("/api/draft/moveFolderAndDraft"));
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(formValue(sent.first(), QStringLiteral("moveTo")), QString::number(c.expectedMoveTo));
        EXPECT_EQ(formList(sent.first(), QStringLiteral("folderIds")),
                  QStringList{QString::number(folder->getRemoteId())});
        EXPECT_EQ(formList(sent.first(), QStringLiteral("draftIds")),
                  c.draftsOnServer ? QStringList{QString::number(draft->getRemoteDraftId())} : QStringList{});
        const QJsonObject onServer = server->folderByLocalId(kFtUserId, folder->getId());
        EXPECT_EQ(qint64(onServer[QStringLiteral("parentId")].toDouble()), c.expectedMoveTo);
        EXPECT_EQ(qint64(storedFolder(folder->getId())[QStringLiteral("remoteParentId")].toDouble()),
                  c.expectedMoveTo);
        if (c.draftsOnServer) {
            EXPECT_EQ(qint64(server->draftByLocalId(kFtUserId, draft->getDraftId())[QStringLiteral("parentId")]
                                 .toDouble()),
                      c.expectedMoveTo);
        }
    }
}

// A refused rename, move or folder deletion gives the local records their
// state before the edit; a success keeps the edit.
TEST_F(SyncEditsTest, RefusedFolderEditsAreSetAsideAndUndoneWhenDiscarded)
{
    struct Case {
        const char* name;
        QString path;
        bool refused;
    };
    const Case cases[] = {
        {"rename accepted", QStringLiteral("/api/draft/renameFolder"), false},
        {"rename refused", QStringLiteral("/api/draft/renameFolder"), true},
        {"move accepted", QStringLiteral("/api/draft/moveFolderAndDraft"), false},
        {"move refused", QStringLiteral("/api/draft/moveFolderAndDraft"), true},
        {"delete accepted", QStringLiteral("/api/draft/delFolder"), false},
        {"delete refused", QStringLiteral("/api/draft/delFolder"), true},
    };
    CloudDraftFolder* target = cloudFolder(QStringLiteral("target"), QStringLiteral("T"));
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QStringLiteral("f%1").arg(++serial);
        CloudDraftFolder* folder = cloudFolder(id, QStringLiteral("old"));
        if (c.refused)
            ASSERT_TRUE(scriptStatus(c.path, 200, 500));
        QSignalSpy names(sync(), &orv::app::CloudDraftImplManager::folderNameChanged);
        const bool rename = c.path.endsWith(QStringLiteral("renameFolder"));
        const bool move = c.path.endsWith(QStringLiteral("moveFolderAndDraft"));
        if (rename)
            sync()->renameCloudFolder(folder, QStringLiteral("new"));
        else if (move)
            sync()->moveCloudDraftAndFoldersTo({}, {entry(folder)}, target->getId());
        else
            sync()->deleteCloudFolder({entry(folder)});
        if (c.refused) {
            // Set aside: the local change stands until the user decides.
            ASSERT_TRUE(waitSetAside(1));
            const QJsonObject kept = storedFolder(id);
            if (rename)
                EXPECT_EQ(kept[QStringLiteral("name")].toString(), QStringLiteral("new"));
            else if (move)
                EXPECT_EQ(kept[QStringLiteral("parentId")].toString(), target->getId());
            else
                EXPECT_EQ(kept[QStringLiteral("isDelete")].toInt(), 1);
            ASSERT_TRUE(replayer()->discardSetAside(setAsideAt(0)[QStringLiteral("id")].toLongLong()));
        }
        ASSERT_TRUE(waitIdle());
        const QJsonObject stored = storedFolder(id);
        const QJsonObject onServer = server->folderByLocalId(kFtUserId, id);
        if (rename) {
            const QString expected = c.refused ? QStringLiteral("old") : QStringLiteral("new");
            EXPECT_EQ(stored[QStringLiteral("name")].toString(), expected);
            EXPECT_EQ(onServer[QStringLiteral("folderName")].toString(), expected);
            ASSERT_FALSE(names.isEmpty());
            EXPECT_EQ(names.last().at(1).toString(), expected);
        } else if (move) {
            EXPECT_EQ(stored[QStringLiteral("parentId")].toString(), c.refused ? QString() : target->getId());
            EXPECT_EQ(qint64(onServer[QStringLiteral("parentId")].toDouble()), c.refused ? 0 : target->getRemoteId());
        } else {
            EXPECT_EQ(stored.isEmpty(), !c.refused);
            EXPECT_EQ(onServer.isEmpty(), !c.refused);
            if (c.refused)
                EXPECT_EQ(stored[QStringLiteral("isDelete")].toInt(), 0);
        }
    }
}

// A move into a folder the server does not know is not sent (it would land
// at the top level there): the local records go back where they were, as
// for a refusal, so both sides keep agreeing.
TEST_F(SyncEditsTest, MoveIntoAFolderUnknownToTheServerIsSetAsideAndUndoneWhenDiscarded)
{
    ASSERT_TRUE(api.clearRequests());
    CloudDraftFolder* home = cloudFolder(QStringLiteral("home"), QStringLiteral("H"));
    CloudDraftFolder* ghost = localFolder(QStringLiteral("ghost"), QStringLiteral("G"), 0);
    CloudDraftFolder* folder = cloudFolder(QStringLiteral("f"), QStringLiteral("F"), home);
    CloudDraft* draft = cloudDraft(QStringLiteral("d"), true, home->getId());

    sync()->moveCloudDraftAndFoldersTo({entry(draft)}, {entry(folder)}, ghost->getId());
    ASSERT_TRUE(waitSetAside(1));
    EXPECT_TRUE(api.requests(QStringLiteral("/api/draft/moveFolderAndDraft")).isEmpty());
    EXPECT_EQ(setAsideAt(0)[QStringLiteral("message")].toString(), QStringLiteral("目标文件夹还不在云端"));
    ASSERT_TRUE(replayer()->discardSetAside(setAsideAt(0)[QStringLiteral("id")].toLongLong()));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(storedFolder(folder->getId())[QStringLiteral("parentId")].toString(), home->getId());
    const QJsonArray drafts =
        rows(QStringLiteral("SELECT parentId FROM cloud_draft WHERE draftId = '%1';").arg(draft->getDraftId()));
    ASSERT_EQ(drafts.size(), 1);
    EXPECT_EQ(drafts.at(0).toObject()[QStringLiteral("parentId")].toString(), home->getId());
    EXPECT_EQ(qint64(server->folderByLocalId(kFtUserId, folder->getId())[QStringLiteral("parentId")].toDouble()),
              home->getRemoteId());
}

// Stopped, the replayer stores and queues every edit and sends none; the
// producer never waits for room, also past the queue's capacity; after a
// restart all go, in order, each once.
TEST_F(SyncEditsTest, StoppedEditsNeverBlockAndAllGoInOrderAfterRestart)
{
    CloudDraftFolder* folder = cloudFolder(QStringLiteral("f"), QStringLiteral("n"));
    replayer()->stopTasks();
    constexpr int kEdits = 150;
    for (int i = 0; i < kEdits; ++i)
        sync()->renameCloudFolder(folder, QStringLiteral("n%1").arg(i));
    EXPECT_EQ(replayer()->queue()->size(), orv::app::BlockingQueue::kCapacity);
    const QJsonArray stored = editRows();
    ASSERT_EQ(stored.size(), kEdits);
    for (int i = 0; i < kEdits; ++i) {
        const QJsonObject row = stored.at(i).toObject();
        EXPECT_EQ(row[QStringLiteral("type")].toInt(), DraftAndFolderModifyRecord::TYPE_RENAME_FOLDER);
        EXPECT_EQ(row[QStringLiteral("userId")].toInt(), kFtUserId);
        EXPECT_EQ(row[QStringLiteral("param2")].toString(), QStringLiteral("n%1").arg(i));
        EXPECT_EQ(QJsonDocument::fromJson(row[QStringLiteral("param1")].toString().toUtf8())
                      .object()[QStringLiteral("remoteId")]
                      .toDouble(),
                  double(folder->getRemoteId()));
    }
    EXPECT_TRUE(editRequests().isEmpty());

    replayer()->restartTasks();
    ASSERT_TRUE(waitIdle());
    const QList<ApiRequest> sent = editRequests();
    ASSERT_EQ(sent.size(), kEdits);
    for (int i = 0; i < kEdits; ++i)
        EXPECT_EQ(formValue(sent.at(i), QStringLiteral("name")), QStringLiteral("n%1").arg(i)) << i;
    EXPECT_EQ(server->folderByLocalId(kFtUserId, QStringLiteral("f"))[QStringLiteral("folderName")].toString(),
              QStringLiteral("n149"));
}

// Edits made while the server cannot be reached stay stored, survive a
// restart of the replayer (all memory dropped, the rows read back) and go
// in order, each once, when the server is back.
TEST_F(SyncEditsTest, OfflineEditsSurviveARestartAndGoOnceInOrder)
{
    CloudDraftFolder* renamed = cloudFolder(QStringLiteral("renamed"), QStringLiteral("before"));
    CloudDraftFolder* moved = cloudFolder(QStringLiteral("moved"), QStringLiteral("M"));
    CloudDraftFolder* gone = cloudFolder(QStringLiteral("gone"), QStringLiteral("G"));
    CloudDraft* draft = cloudDraft(QStringLiteral("draft"), true);
    orv::app::DraftFolderModel* made = engineFolder(QStringLiteral("made offline"), nullptr);
    ASSERT_NE(made, nullptr);

    ASSERT_TRUE(serverDown());
    replayer()->saveFolders({made});
    sync()->renameCloudFolder(renamed, QStringLiteral("after"));
    sync()->moveCloudDraftAndFoldersTo({}, {entry(moved)}, renamed->getId());
    sync()->deleteCloudDraft({entry(draft)});
    sync()->deleteCloudFolder({entry(gone)});
    ASSERT_EQ(editRowCount(), 5);
    // The first edit is tried and not answered; it stays first.
    ASSERT_TRUE(QTest::qWaitFor([] { return replayer()->isWaitingForServer(); }, kFtWaitMs));
    EXPECT_EQ(editRowCount(), 5);

    // A restart: the replayer forgets everything it held.
    replayer()->stopTasks();
    ASSERT_TRUE(QTest::qWaitFor([] { return !replayer()->isRunning(); }, kFtWaitMs));
    replayer()->clearTasks();
    EXPECT_EQ(replayer()->queue()->size(), 0);
    EXPECT_EQ(editRowCount(), 5);
    // The deleted draft stays hidden across the restart.
    EXPECT_EQ(storedDraft(QStringLiteral("draft")), qMakePair(true, true));

    ASSERT_TRUE(serverBack());
    replayer()->restartTasks();
    ASSERT_TRUE(waitIdle());
    const QList<ApiRequest> sent = editRequests();
    ASSERT_EQ(sent.size(), 5);
    EXPECT_EQ(sent.at(0).path, QStringLiteral("/api/draft/addFolder"));
    EXPECT_EQ(sent.at(1).path, QStringLiteral("/api/draft/renameFolder"));
    EXPECT_EQ(sent.at(2).path, QStringLiteral("/api/draft/moveFolderAndDraft"));
    EXPECT_EQ(sent.at(3).path, QStringLiteral("/api/draft/delDraftV2"));
    EXPECT_EQ(sent.at(4).path, QStringLiteral("/api/draft/delFolder"));

    EXPECT_FALSE(server->folderByLocalId(kFtUserId, made->getId()).isEmpty());
    EXPECT_EQ(server->folderByLocalId(kFtUserId, QStringLiteral("renamed"))[QStringLiteral("folderName")].toString(),
              QStringLiteral("after"));
    const QJsonObject movedOnServer = server->folderByLocalId(kFtUserId, QStringLiteral("moved"));
    EXPECT_EQ(qint64(movedOnServer[QStringLiteral("parentId")].toDouble()), renamed->getRemoteId());
    EXPECT_TRUE(server->draftByLocalId(kFtUserId, QStringLiteral("draft")).isEmpty());
    EXPECT_TRUE(server->folderByLocalId(kFtUserId, QStringLiteral("gone")).isEmpty());
    EXPECT_FALSE(storedDraft(QStringLiteral("draft")).first);
    EXPECT_TRUE(storedFolder(QStringLiteral("gone")).isEmpty());
}

// Without a restart, an edit the server did not answer is tried again by
// itself once the server is back.
TEST_F(SyncEditsTest, UnansweredEditIsTriedAgainWhenTheServerIsBack)
{
    CloudDraftFolder* folder = cloudFolder(QStringLiteral("f"), QStringLiteral("before"));
    ASSERT_TRUE(serverDown());
    sync()->renameCloudFolder(folder, QStringLiteral("after"));
    ASSERT_TRUE(QTest::qWaitFor([] { return replayer()->isWaitingForServer(); }, kFtWaitMs));
    EXPECT_EQ(editRowCount(), 1);
    EXPECT_EQ(storedFolder(QStringLiteral("f"))[QStringLiteral("name")].toString(), QStringLiteral("after"));
    ASSERT_TRUE(serverBack());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(api.requests(QStringLiteral("/api/draft/renameFolder")).size(), 1);
    EXPECT_EQ(server->folderByLocalId(kFtUserId, QStringLiteral("f"))[QStringLiteral("folderName")].toString(),
              QStringLiteral("after"));
}

// A server that fails on its side (HTTP 5xx) has not refused the edit: it
// stays, as its row, and goes when the server works again. The server's own
// refusals (HTTP 4xx, or a refusing envelope) undo it at once.
TEST_F(SyncEditsTest, ServerErrorsAreTriedAgainWhileRefusalsAreSetAside)
{
    struct Case {
        const char* name;
        int httpStatus;
        int envelopeStatus;
        bool kept;
    };
    const Case cases[] = {
        {"HTTP 500", 500, 500, true},           {"HTTP 502", 502, 0, true},
        {"HTTP 503", 503, 0, true},             {"HTTP 404", 404, 0, false},
        {"HTTP 400", 400, 500, false},          {"HTTP 403", 403, 0, false},
        {"refusing envelope", 200, 500, false},
    };
    // The retry waits for the test, so the kept edit can be looked at
    // however slowly this machine runs.
    struct RetryRestored {
        ~RetryRestored() { replayer()->setRetryFirstMs(DraftAndFolderCloudServiceTaskManager::kRetryFirstMs); }
    } restored;
    replayer()->setRetryFirstMs(3600 * 1000);
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(api.clearRequests());
        const QString id = QStringLiteral("e%1").arg(++serial);
        CloudDraftFolder* folder = cloudFolder(id, QStringLiteral("old"));
        ASSERT_TRUE(scriptStatus(QStringLiteral("/api/draft/renameFolder"), c.httpStatus, c.envelopeStatus));
        sync()->renameCloudFolder(folder, QStringLiteral("new"));
        if (c.kept) {
            ASSERT_TRUE(QTest::qWaitFor(
                [] { return replayer()->isWaitingForServer() && !replayer()->isRunning(); }, kFtWaitMs));
            EXPECT_EQ(editRowCount(), 1);
            EXPECT_EQ(server->folderByLocalId(kFtUserId, id)[QStringLiteral("folderName")].toString(),
                      QStringLiteral("old"));
            // The scripted answer is used up: the kept edit goes on the
            // next try.
            replayer()->executeTask();
        } else {
            ASSERT_TRUE(waitSetAside(1));
            EXPECT_EQ(setAsideAt(0)[QStringLiteral("message")].toString(), QStringLiteral("no"));
            EXPECT_EQ(server->folderByLocalId(kFtUserId, id)[QStringLiteral("folderName")].toString(),
                      QStringLiteral("old"));
            ASSERT_TRUE(serverBack());
            ASSERT_TRUE(replayer()->retrySetAside(setAsideAt(0)[QStringLiteral("id")].toLongLong()));
        }
        ASSERT_TRUE(waitIdle());
        // Nothing was undone: the new name reached the server in the end.
        EXPECT_EQ(storedFolder(id)[QStringLiteral("name")].toString(), QStringLiteral("new"));
        EXPECT_EQ(server->folderByLocalId(kFtUserId, id)[QStringLiteral("folderName")].toString(),
                  QStringLiteral("new"));
        // A refusal's record went with the server's reset: only the retry is left.
        EXPECT_EQ(api.requests(QStringLiteral("/api/draft/renameFolder")).size(), c.kept ? 2 : 1);
    }
}

// A server that keeps failing on its side is shown with its own words when
// it said any; only a server that said nothing (or was not reached) is
// shown as not answering.
TEST_F(SyncEditsTest, AServerErrorSetAsideShowsTheServersOwnMessage)
{
    const QuickRetries quick;
    struct Case {
        const char* name;
        QJsonObject answer;
        QString shown;
    };
    const Case cases[] = {
        {"500 with a message",
         {{"status", 500},
          {"json", QJsonObject{{"status", 500}, {"msg", QStringLiteral("服务器维护中，请稍后再试")}, {"data", QJsonValue::Null}}}},
         QStringLiteral("服务器维护中，请稍后再试")},
        {"503 with a blank message",
         {{"status", 503}, {"json", QJsonObject{{"status", 0}, {"msg", QStringLiteral("  ")}}}},
         QStringLiteral("服务器没有应答")},
        {"502 that is no envelope", {{"status", 502}, {"body", QStringLiteral("<html>Bad Gateway</html>")}},
         QStringLiteral("服务器没有应答")},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QStringLiteral("m%1").arg(++serial);
        CloudDraftFolder* folder = cloudFolder(id, QStringLiteral("old"));
        QJsonObject answer = c.answer;
        answer.insert(QStringLiteral("path"), QStringLiteral("/api/draft/renameFolder"));
        answer.insert(QStringLiteral("times"), 3);
        ASSERT_TRUE(api.script(answer));
        sync()->renameCloudFolder(folder, QStringLiteral("new"));
        ASSERT_TRUE(waitSetAside(1));
        EXPECT_EQ(setAsideAt(0)[QStringLiteral("message")].toString(), c.shown);
        ASSERT_TRUE(serverBack());
        ASSERT_TRUE(replayer()->retrySetAside(setAsideAt(0)[QStringLiteral("id")].toLongLong()));
        ASSERT_TRUE(waitIdle());
        EXPECT_TRUE(replayer()->setAsideEdits().isEmpty());
    }
}

// The end of the application while an edit waits for a slow answer: the
// stop releases the wait (the GUI thread, busy in the stop, could never
// deliver the answer), waits for the replay worker, and the edit keeps its
// row; the next start sends it.
TEST_F(SyncEditsTest, StopWhileAnEditWaitsForTheServerEndsTheWorkerAndKeepsTheRow)
{
    struct ShutdownLifted {
        ~ShutdownLifted() { ::cloudDraftSetShuttingDown(false); }
    } lifted;
    CloudDraftFolder* folder = cloudFolder(QStringLiteral("slow"), QStringLiteral("before"));
    ASSERT_TRUE(server->tamper(QStringLiteral("/api/draft/renameFolder"), QStringLiteral("ok"), 1, 5000));
    sync()->renameCloudFolder(folder, QStringLiteral("after"));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return api.requests(QStringLiteral("/api/draft/renameFolder")).size() == 1; }, kFtWaitMs));

    EXPECT_TRUE(sync()->stop());
    EXPECT_FALSE(replayer()->isRunning());
    EXPECT_EQ(editRowCount(), 1);
    EXPECT_EQ(storedFolder(QStringLiteral("slow"))[QStringLiteral("name")].toString(), QStringLiteral("after"));

    ::cloudDraftSetShuttingDown(false);
    replayer()->restartTasks();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(server->folderByLocalId(kFtUserId, QStringLiteral("slow"))[QStringLiteral("folderName")].toString(),
              QStringLiteral("after"));
    EXPECT_EQ(storedFolder(QStringLiteral("slow"))[QStringLiteral("name")].toString(), QStringLiteral("after"));
}

// A folder creation the server carried out but whose answer was lost is
// tried again; the server then knows the folders, and the edits behind it
// still go.
TEST_F(SyncEditsTest, FolderCreationWithALostAnswerDoesNotHoldBackLaterEdits)
{
    orv::app::DraftFolderModel* made = engineFolder(QStringLiteral("made"), nullptr);
    ASSERT_NE(made, nullptr);
    CloudDraftFolder* other = cloudFolder(QStringLiteral("other"), QStringLiteral("before"));
    ASSERT_TRUE(server->tamper(QStringLiteral("/api/draft/addFolder"), QStringLiteral("close")));
    replayer()->saveFolders({made});
    sync()->renameCloudFolder(other, QStringLiteral("after"));
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(replayer()->isStopped());
    EXPECT_EQ(api.requests(QStringLiteral("/api/draft/addFolder")).size(), 2);
    int copies = 0;
    for (const QJsonValue& folder : server->folders(kFtUserId))
        copies += folder[QStringLiteral("localFolderId")].toString() == made->getId() ? 1 : 0;
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(server->folderByLocalId(kFtUserId, QStringLiteral("other"))[QStringLiteral("folderName")].toString(),
              QStringLiteral("after"));
}

// Another user's stored edits are neither shown to nor sent for the
// signed-in user; they go when their user signs in again.
TEST_F(SyncEditsTest, StoredEditsGoOnlyForTheirUser)
{
    CloudDraftFolder* folder = cloudFolder(QStringLiteral("f"), QStringLiteral("before"));
    replayer()->stopTasks();
    sync()->renameCloudFolder(folder, QStringLiteral("after"));
    ASSERT_EQ(editRowCount(), 1);

    UserHelper* session = UserHelper::instance();
    session->setUser(QJsonObject{{QStringLiteral("id"), kFtUserId + 1}});
    ASSERT_TRUE(QTest::qWaitFor([] { return orv::app::CommonParams::instance()->getUserId() == kFtUserId + 1; },
                                kFtWaitMs));
    replayer()->restartTasks();
    ASSERT_TRUE(QTest::qWaitFor([] { return !replayer()->isRunning(); }, kFtWaitMs));
    EXPECT_TRUE(editRequests().isEmpty());
    EXPECT_EQ(replayer()->queue()->size(), 0);

    // Signing the first user in again replays their edit by itself.
    session->setUser(QJsonObject{{QStringLiteral("id"), kFtUserId}});
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(api.requests(QStringLiteral("/api/draft/renameFolder")).size(), 1);
    EXPECT_EQ(server->folderByLocalId(kFtUserId, QStringLiteral("f"))[QStringLiteral("folderName")].toString(),
              QStringLiteral("after"));
}

// Unlinking drafts from the cloud: never-uploaded ones lose their record,
// uploaded ones keep it with their local versions cleared; nothing is sent.
TEST_F(SyncEditsTest, ClearCloudDraftUnlinksWithoutServerCalls)
{
    CloudDraft* local = cloudDraft(QStringLiteral("local"), false);
    CloudDraft* uploaded = cloudDraft(QStringLiteral("uploaded"), true);
    uploaded->setUploadVersion(1);
    sync()->clearCloudDraftFromDrafts({entry(local), entry(uploaded), nullptr});
    EXPECT_FALSE(storedDraft(QStringLiteral("local")).first);
    EXPECT_EQ(uploaded->getLocalVersion(), 0);
    EXPECT_EQ(uploaded->getUploadVersion(), 0);
    const QJsonArray stored =
        rows(QStringLiteral("SELECT localVersion, uploadVersion FROM cloud_draft WHERE draftId = 'uploaded';"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.at(0)[QStringLiteral("localVersion")].toInt(), 0);
    EXPECT_EQ(stored.at(0)[QStringLiteral("uploadVersion")].toInt(), 0);
    EXPECT_EQ(editRowCount(), 0);
    EXPECT_TRUE(editRequests().isEmpty());
    EXPECT_FALSE(server->draftByLocalId(kFtUserId, QStringLiteral("uploaded")).isEmpty());
}

TEST_F(SyncEditsTest, SmallOperationsOfTheEditSection)
{
    // The manager's edit queue is the replayer's.
    EXPECT_EQ(sync()->editQueue(), replayer()->queue());
    // An id no cached folder has is still announced.
    QSignalSpy names(sync(), &orv::app::CloudDraftImplManager::folderNameChanged);
    sync()->folderNameChange(QStringLiteral("nobody"), QStringLiteral("x"));
    ASSERT_EQ(names.count(), 1);
    EXPECT_EQ(names.first().at(0).toString(), QStringLiteral("nobody"));
    // A cached folder of the id takes the name.
    cloudFolder(QStringLiteral("cached"), QStringLiteral("before"));
    sync()->reloadCloudRecords();
    sync()->folderNameChange(QStringLiteral("cached"), QStringLiteral("after"));
    bool renamed = false;
    for (const CloudDraftFolder* folder : sync()->lists()->cloudFolders())
        renamed |= folder->getId() == QStringLiteral("cached") && folder->getName() == QStringLiteral("after");
    EXPECT_TRUE(renamed);
    // A rename without its local draft changes nothing.
    CloudDraft* draft = cloudDraft(QStringLiteral("d"), true);
    sync()->renameCloudDraft(draft, nullptr, QStringLiteral("other"));
    EXPECT_EQ(draft->getTitle(), QStringLiteral("d"));
    // Empty lists queue nothing.
    sync()->deleteCloudDraft({});
    sync()->deleteCloudFolder({});
    sync()->moveCloudDraftAndFoldersTo({}, {}, QStringLiteral("x"));
    replayer()->saveFolders({});
    QSignalSpy results(sync(), &orv::app::CloudDraftImplManager::deleteCloudDraftResult);
    sync()->deleteCloudDrafts({}, true);
    EXPECT_EQ(results.count(), 0);
    EXPECT_EQ(editRowCount(), 0);
}

} // namespace

// The cloud draft manager's services to the draft lists: entries pairing
// local drafts (the engine's draft store in a work root of their own) with
// the cloud records it holds, cloud-only counts, listeners, and the records
// read from the database for the signed-in user.
#include "../../manager/store_fixture.h"

#include "cloudDraft/common/BlockingQueue.h"
#include "cloudDraft/common/CommonParams.h"
#include "cloudDraft/common/SimpleDraftEventListener.h"
#include "cloudDraft/model/RemoteDraftCloudStoreInfo.h"
#include "cloudDraft/dao/CloudDraftDao.h"
#include "cloudDraft/dao/CloudDraftDaoManager.h"
#include "cloudDraft/dao/CloudDraftFolderDao.h"
#include "cloudDraft/manager/CloudDraftImplManager.h"
#include "cloudDraft/manager/CloudDraftLists.h"
#include "cloudDraft/model/CloudDraft.h"
#include "cloudDraft/model/CloudDraftFolder.h"
#include "cloudDraft/model/Draft.h"
#include "component/DraftFolderModel.h"
#include "component/DraftModel.h"
#include "helper/SettingsHelper.h"
#include "helper/UserHelper.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using orv::app::CloudDraft;
using orv::app::CloudDraftFolder;
using orv::app::CloudDraftImplManager;
using orv::app::CloudDraftLists;
using orv::app::Draft;
using orv::app::DraftFolderModel;
using orv::app::DraftModel;

using orv::app::SimpleDraftEventListener;

class ListServicesTest : public orv::test::DraftStoreTest {
protected:
    void SetUp() override
    {
        DraftStoreTest::SetUp();
        ASSERT_TRUE(m_settingsRoot.isValid());
        m_savedRoot = SettingsHelper::instance()->rootDir();
        SettingsHelper::instance()->setRootDir(m_settingsRoot.path());
        m_savedUser = DraftFolderModel::signedInUserId();
        // The database lives under this test's root, where the list
        // worker's own connection finds it.
        ASSERT_TRUE(manager()->initDatabase());
        manager()->lists()->setCloudRecords({}, {});
    }
    void TearDown() override
    {
        manager()->lists()->setCloudRecords({}, {});
        DraftFolderModel::signedInUserId() = m_savedUser;
        SettingsHelper::instance()->setRootDir(m_savedRoot);
        manager()->initDatabase();
        DraftStoreTest::TearDown();
    }

    static CloudDraftImplManager* manager() { return CloudDraftImplManager::instance(); }

    static CloudDraft* cloudDraft(const QString& id, const QString& parentId, qint64 modifyTime)
    {
        auto* draft = new CloudDraft();
        draft->setDraftId(id);
        draft->setTitle(QStringLiteral("cloud ") + id);
        draft->setParentId(parentId);
        draft->setModifyTime(modifyTime);
        return draft;
    }

    static CloudDraftFolder* cloudFolder(const QString& id, const QString& parentId)
    {
        auto* folder = new CloudDraftFolder();
        folder->setId(id);
        folder->setParentId(parentId);
        return folder;
    }

    static QStringList idsOf(const QList<Draft*>& entries)
    {
        QStringList ids;
        for (Draft* entry : entries)
            ids << entry->getId();
        return ids;
    }

    QTemporaryDir m_settingsRoot;
    QString m_savedRoot;
    std::function<int()> m_savedUser;
};

TEST_F(ListServicesTest, BeginDraftsPairsLocalAndCloudByIdNewestFirstUpToTheCount)
{
    DraftFolderModel* folder = store->createFolder(QStringLiteral("F"), store->getRootFolder());
    ASSERT_TRUE(folder);
    const QString folderId = folder->getId();
    DraftModel* a = newDraft(QStringLiteral("a"), folder);
    DraftModel* b = newDraft(QStringLiteral("b"), folder);
    DraftModel* top = newDraft(QStringLiteral("top"));
    ASSERT_TRUE(a && b && top);
    const qint64 base = qMax(a->getModifyTime(), b->getModifyTime());

    // b in the cloud too; two drafts only in the cloud (one newer than all,
    // one older); one in another folder; one at the top level without a
    // folder id.
    CloudDraft* bCloud = cloudDraft(b->getId(), folderId, 1000);
    CloudDraft* newest = cloudDraft(QStringLiteral("newest"), folderId, base + 3600000);
    CloudDraft* oldest = cloudDraft(QStringLiteral("oldest"), folderId, 5000);
    CloudDraft* elsewhere = cloudDraft(QStringLiteral("elsewhere"), QStringLiteral("other"), base + 7200000);
    CloudDraft* topCloud = cloudDraft(QStringLiteral("top-cloud"), QString(), base);
    manager()->lists()->setCloudRecords({bCloud, newest, oldest, elsewhere, topCloud}, {});

    const QList<Draft*> all = manager()->getBeginDrafts(folderId, -1);
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all.first()->getId(), QStringLiteral("newest"));
    EXPECT_EQ(all.last()->getId(), QStringLiteral("oldest"));
    QStringList middle{all.at(1)->getId(), all.at(2)->getId()};
    middle.sort();
    QStringList localIds{a->getId(), b->getId()};
    localIds.sort();
    EXPECT_EQ(middle, localIds);
    for (Draft* entry : all) {
        const QString id = entry->getId();
        SCOPED_TRACE(id.toStdString());
        if (id == b->getId()) {
            ASSERT_NE(entry->getLocalDraft(), nullptr);
            EXPECT_EQ(entry->getCloudDraft(), bCloud);
            EXPECT_EQ(entry->getTitle(), QStringLiteral("b")); // the local side answers
        } else if (id == a->getId()) {
            EXPECT_NE(entry->getLocalDraft(), nullptr);
            EXPECT_EQ(entry->getCloudDraft(), nullptr);
        } else {
            EXPECT_EQ(entry->getLocalDraft(), nullptr);
            EXPECT_NE(entry->getCloudDraft(), nullptr);
        }
    }

    struct Case {
        int count;
        int size;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{3, 3}, Case{4, 4}, Case{10, 4}, Case{-5, 4}}) {
        SCOPED_TRACE(c.count);
        const QList<Draft*> some = manager()->getBeginDrafts(folderId, c.count);
        ASSERT_EQ(some.size(), c.size);
        EXPECT_EQ(some, all.mid(0, c.size)); // the same entry objects each time
    }

    // The top level: its local draft and the cloud draft without a folder.
    QStringList topIds = idsOf(manager()->getBeginDrafts(store->getRootFolder()->getId(), -1));
    topIds.sort();
    QStringList wantTop{top->getId(), QStringLiteral("top-cloud")};
    wantTop.sort();
    EXPECT_EQ(topIds, wantTop);
    EXPECT_TRUE(manager()->getBeginDrafts(QStringLiteral("no such folder"), -1).isEmpty());

    // Records replaced: the entry of a record that went answers without it.
    Draft* newestEntry = all.first();
    manager()->lists()->setCloudRecords({}, {});
    EXPECT_EQ(newestEntry->getCloudDraft(), nullptr);
    EXPECT_EQ(manager()->getBeginDrafts(folderId, -1).size(), 2);
    delete a;
    delete b;
    delete top;
}

TEST_F(ListServicesTest, PureCloudCountsLeaveOutWhatExistsLocally)
{
    DraftFolderModel* folder = store->createFolder(QStringLiteral("F"), store->getRootFolder());
    DraftFolderModel* localSub = store->createFolder(QStringLiteral("sub"), folder);
    ASSERT_TRUE(folder && localSub);
    const QString folderId = folder->getId();
    DraftModel* here = newDraft(QStringLiteral("here"), folder);
    DraftModel* binned = newDraft(QStringLiteral("binned"), folder);
    ASSERT_TRUE(here && binned);
    const QString binnedId = binned->getId();
    ASSERT_TRUE(store->removeDraft(binned));

    manager()->lists()->setCloudRecords(
        {cloudDraft(here->getId(), folderId, 1), cloudDraft(binnedId, folderId, 1),
         cloudDraft(QStringLiteral("only-1"), folderId, 1), cloudDraft(QStringLiteral("only-2"), folderId, 1),
         cloudDraft(QStringLiteral("other"), QStringLiteral("x"), 1)},
        {cloudFolder(localSub->getId(), folderId), cloudFolder(QStringLiteral("cf-1"), folderId),
         cloudFolder(QStringLiteral("cf-2"), QStringLiteral("x"))});

    struct Case {
        QString folderId;
        int drafts;
        int folders;
    };
    const Case cases[] = {
        // A draft in the recycle bin still exists locally.
        {folderId, 2, 1},
        {QStringLiteral("x"), 1, 1},
        {QStringLiteral("none"), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folderId.toStdString());
        EXPECT_EQ(manager()->getPureCloudDraftItemCount(c.folderId), c.drafts);
        EXPECT_EQ(manager()->getPureCloudDraftFolderItemCount(c.folderId), c.folders);
    }
    delete here;
}

TEST_F(ListServicesTest, ListenersAreKeptOnceAndDroppedWhenRemovedOrDestroyed)
{
    CloudDraftLists* lists = manager()->lists();
    const int before = lists->listeners().size();
    SimpleDraftEventListener kept;
    auto gone = std::make_unique<SimpleDraftEventListener>();
    manager()->addOnDraftEventListener(&kept);
    manager()->addOnDraftEventListener(&kept);
    manager()->addOnDraftEventListener(gone.get());
    manager()->addOnDraftEventListener(nullptr);
    EXPECT_EQ(lists->listeners().size(), before + 2);
    gone.reset();
    EXPECT_EQ(lists->listeners().size(), before + 1);
    EXPECT_TRUE(lists->listeners().contains(&kept));
    manager()->removeOnDraftEventListener(&kept);
    EXPECT_FALSE(lists->listeners().contains(&kept));
    EXPECT_EQ(lists->listeners().size(), before);
}

TEST_F(ListServicesTest, RecordsAreReadFromTheDatabaseForTheSignedInUserWhenTheUserChanges)
{
    DraftFolderModel* folder = store->createFolder(QStringLiteral("F"), store->getRootFolder());
    ASSERT_TRUE(folder);
    const QString folderId = folder->getId();
    auto row = [&](const QString& id, int userId, const QString& title) {
        auto* draft = new CloudDraft();
        draft->setDraftId(id);
        draft->setUserId(userId);
        draft->setTitle(title);
        draft->setParentId(folderId);
        return draft;
    };
    // Titles with quotes, percent signs and CJK text come back as written.
    QList<CloudDraft*> rows{row(QStringLiteral("u7-a"), 7, QStringLiteral("它's 100%")),
                            row(QStringLiteral("u7-b"), 7, QStringLiteral("b")),
                            row(QStringLiteral("u8-a"), 8, QStringLiteral("someone else"))};
    ASSERT_TRUE(orv::app::CloudDraftDaoManager::instance()->getCloudDraftDao()->insertOrUpdateCloudDrafts(rows));
    qDeleteAll(rows);
    auto* folderRow = cloudFolder(QStringLiteral("u7-folder"), folderId);
    folderRow->setUserId(7);
    ASSERT_TRUE(
        orv::app::CloudDraftDaoManager::instance()->getCloudDraftFolderDao()->insertOrUpdateDraftFolders({folderRow}));
    delete folderRow;

    QSignalSpy announced(manager(), &CloudDraftImplManager::draftListsChanged);
    struct Case {
        const char* name;
        int userId;
        QStringList ids;
        int folders;
    };
    const Case cases[] = {
        {"user 7", 7, {"u7-a", "u7-b"}, 1},
        {"user 8", 8, {"u8-a"}, 0},
        {"signed out", -1, {}, 0},
        {"user 7 again", 7, {"u7-a", "u7-b"}, 1},
    };
    auto sortedIds = [&] {
        QStringList ids = idsOf(manager()->getBeginDrafts(folderId, -1));
        ids.sort();
        return ids;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int userId = c.userId;
        DraftFolderModel::signedInUserId() = [userId] { return userId; };
        // The session announces the change: the last user's records go at
        // once, the new user's come from a read on the list worker.
        const int before = announced.count();
        emit UserHelper::instance()->userChanged();
        EXPECT_TRUE(manager()->lists()->cloudDrafts().isEmpty());
        EXPECT_GT(announced.count(), before);
        EXPECT_TRUE(QTest::qWaitFor([&] { return sortedIds() == c.ids; }, 10000)) << sortedIds().join(' ').toStdString();
        EXPECT_EQ(manager()->getPureCloudDraftItemCount(folderId), c.ids.size());
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return manager()->getPureCloudDraftFolderItemCount(folderId) == c.folders; }, 10000));
        for (CloudDraft* draft : manager()->lists()->cloudDrafts()) {
            EXPECT_EQ(draft->getUserId(), c.userId);
            EXPECT_EQ(draft->thread(), manager()->thread());
            // The lists own their records.
            EXPECT_EQ(draft->parent(), nullptr);
            if (draft->getDraftId() == QStringLiteral("u7-a"))
                EXPECT_EQ(draft->getTitle(), QStringLiteral("它's 100%"));
        }
    }
    // The same user again reads nothing.
    const int settled = announced.count();
    emit UserHelper::instance()->userChanged();
    EXPECT_EQ(announced.count(), settled);
}

TEST_F(ListServicesTest, ClearEmptiesTheEditQueueAndTheStoreRecord)
{
    orv::app::BlockingQueue* queue = manager()->editQueue();
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue->parent(), nullptr);
    // The replayer still holds the edit it peeked after the clear.
    ASSERT_TRUE(queue->put(std::make_shared<QObject>()));
    ASSERT_TRUE(queue->put(std::make_shared<QObject>()));
    const orv::app::BlockingQueue::Element peeked = queue->peekFirst();
    orv::app::CommonParams* params = orv::app::CommonParams::instance();
    params->saveDraftCloudStoreInfo(params->getUserId(), 5, 6, 1000, 3, QStringLiteral("2026-01-01 00:00:00"), 9000,
                                    8000, 1234);
    ASSERT_EQ(params->getDraftCloudStoreInfo()->folderVersion(), 5);

    manager()->clear();
    EXPECT_EQ(queue->size(), 0);
    EXPECT_NE(peeked, nullptr);
    const orv::app::RemoteDraftCloudStoreInfo* info = params->getDraftCloudStoreInfo();
    EXPECT_EQ(info->folderVersion(), 0);
    EXPECT_EQ(info->draftListVersion(), 0);
    EXPECT_EQ(info->allFileSize(), 0);
    EXPECT_EQ(info->allFileCount(), 0);
    EXPECT_EQ(info->maxSize(), 0);
    EXPECT_EQ(info->syncTime(), 0);
    EXPECT_EQ(info->userId(), params->getUserId());
}

} // namespace

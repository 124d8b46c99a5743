// Each access object as a table of operations and the rows they leave, read
// back with the sqlite3 command line. Names carry quotes, wildcards, a
// statement end, a comment and CJK text, so pasted SQL would show.

#include "cloud_db_fixture.h"

#include "cloudDraft/dao/CloudDraftDao.h"
#include "cloudDraft/dao/CloudDraftDaoManager.h"
#include "cloudDraft/dao/CloudDraftFileDao.h"
#include "cloudDraft/dao/CloudDraftFolderDao.h"
#include "cloudDraft/dao/DraftCloudFileTaskDao.h"
#include "cloudDraft/dao/DraftCloudServiceRecordDao.h"
#include "cloudDraft/model/CloudDraft.h"
#include "cloudDraft/model/CloudDraftFile.h"
#include "cloudDraft/model/CloudDraftFileTask.h"
#include "cloudDraft/model/CloudDraftFolder.h"
#include "cloudDraft/model/DraftAndFolderModifyRecord.h"

#include <QCoreApplication>
#include <QSet>
#include <QThread>

#include <memory>

using namespace orv::test::clouddb;
using namespace orv::app;

namespace {

// One operation and the rows of the table afterwards.
struct DaoStep {
    const char* label;
    std::function<void()> act;
    QJsonArray rows;
};

class CloudDaoTest : public CloudDbTest {
protected:
    void SetUp() override
    {
        CloudDbTest::SetUp();
        ASSERT_TRUE(init());
    }

    void runSteps(const QString& query, const std::vector<DaoStep>& steps)
    {
        for (const DaoStep& step : steps) {
            SCOPED_TRACE(step.label);
            step.act();
            EXPECT_EQ(rows(query), step.rows);
        }
    }

    CloudDraftDao* drafts() { return CloudDraftDaoManager::instance()->getCloudDraftDao(); }
    CloudDraftFileDao* files() { return CloudDraftDaoManager::instance()->getCloudDraftFileDao(); }
    CloudDraftFolderDao* folders() { return CloudDraftDaoManager::instance()->getCloudDraftFolderDao(); }
    DraftCloudFileTaskDao* tasks() { return CloudDraftDaoManager::instance()->getDraftCloudFileTaskDao(); }
    DraftCloudServiceRecordDao* records() { return CloudDraftDaoManager::instance()->getDraftCloudServiceRecordDao(); }
};

std::unique_ptr<CloudDraft> daoDraft(const QString& id, int userId, const QString& title, bool deleted = false,
                                     int draftType = 0, qint64 remoteId = 0)
{
    auto draft = std::make_unique<CloudDraft>();
    draft->setDraftId(id);
    draft->setUserId(userId);
    draft->setTitle(title);
    draft->setIsDelete(deleted);
    draft->setDraftType(draftType);
    draft->setRemoteDraftId(remoteId);
    return draft;
}

QJsonObject daoDraftRow(const QString& id, qint64 remoteId, int userId, int draftType, const QJsonValue& title,
                        int deleted)
{
    return QJsonObject{{"draftId", id},        {"remoteDraftId", remoteId}, {"userId", userId},
                       {"draftType", draftType}, {"title", title},          {"cover", QJsonValue::Null},
                       {"isDelete", deleted}};
}

} // namespace

TEST_F(CloudDaoTest, DraftWritesAndDeletesLeaveTheseRows)
{
    const QString tricky = trickyText();
    auto a = daoDraft(QStringLiteral("a'1"), 7, tricky, false, 0, 101);
    auto b = daoDraft(QStringLiteral("b\"2"), 7, QStringLiteral("第二稿"), true, 1, 102);
    auto c = daoDraft(QStringLiteral("c%_3"), 8, QString());
    auto aRenamed = daoDraft(QStringLiteral("a'1"), 7, QStringLiteral("改名"), true, 1, 101);
    auto injecting = daoDraft(QStringLiteral("x' OR '1'='1"), 7, QString());
    const QJsonObject rowA = daoDraftRow("a'1", 101, 7, 0, tricky, 0);
    const QJsonObject rowARenamed = daoDraftRow("a'1", 101, 7, 1, "改名", 1);
    const QJsonObject rowB = daoDraftRow("b\"2", 102, 7, 1, "第二稿", 1);
    const QJsonObject rowC = daoDraftRow("c%_3", 0, 8, 0, QJsonValue::Null, 0);
    runSteps(QStringLiteral("SELECT draftId, remoteDraftId, userId, draftType, title, cover, isDelete FROM cloud_draft "
                            "ORDER BY draftId"),
             {
                 {"an empty write changes nothing", [&] { EXPECT_FALSE(drafts()->insertOrUpdateCloudDrafts({})); }, {}},
                 {"null entries alone change nothing",
                  [&] { EXPECT_FALSE(drafts()->insertOrUpdateCloudDrafts({nullptr})); }, {}},
                 {"three drafts, null texts kept as NULL",
                  [&] { EXPECT_TRUE(drafts()->insertOrUpdateCloudDrafts({a.get(), nullptr, b.get(), c.get()})); },
                  {rowA, rowB, rowC}},
                 {"a draft of the same id replaces the whole row",
                  [&] { EXPECT_TRUE(drafts()->insertOrUpdateCloudDrafts({aRenamed.get()})); },
                  {rowARenamed, rowB, rowC}},
                 {"an id that would widen pasted SQL deletes nothing",
                  [&] { EXPECT_TRUE(drafts()->deleteCloudDrafts({injecting.get()})); },
                  {rowARenamed, rowB, rowC}},
                 {"an empty delete changes nothing", [&] { EXPECT_FALSE(drafts()->deleteCloudDrafts({})); },
                  {rowARenamed, rowB, rowC}},
                 {"deleting two by their quoted ids",
                  [&] { EXPECT_TRUE(drafts()->deleteCloudDrafts({a.get(), nullptr, c.get()})); }, {rowB}},
                 {"deleting the last one", [&] { EXPECT_TRUE(drafts()->deleteCloudDrafts({b.get()})); }, {}},
             });
}

TEST_F(CloudDaoTest, DraftReadsReturnEveryFieldAndSplitDeletedDrafts)
{
    CloudDraft full;
    full.setDraftId(QStringLiteral("a'1"));
    full.setRemoteDraftId(Q_INT64_C(9007199254740993));
    full.setRemoteParentId(55);
    full.setUserId(7);
    full.setDraftType(1);
    full.setVersion(Q_INT64_C(1) << 40);
    full.setHeight(1080);
    full.setWidth(1920);
    full.setTitle(trickyText());
    full.setCover(QStringLiteral("draft/2026/01/01/c.png"));
    full.setFileSize(Q_INT64_C(5000000000));
    full.setParentId(QStringLiteral("文件夹'1"));
    full.setCreateTime(1700000000001);
    full.setModifyTime(1700000000002);
    full.setUpdateTime(1700000000003);
    full.setRecycleTime(1700000000004);
    full.setRecycleId(QStringLiteral("r%1"));
    full.setLocalVersion(3);
    full.setUploadVersion(1700000000005);
    full.setDownloadVersion(4);
    full.setDownloadCloudFileList(QStringLiteral("[\"a.orv\",\"b 100%.png\"]"));
    full.setIsDelete(false);
    auto gone = daoDraft(QStringLiteral("g\"1"), 7, QStringLiteral("删除"), true, 0, 77);
    auto otherUser = daoDraft(QStringLiteral("o_1"), 8, QStringLiteral("other"));
    ASSERT_TRUE(drafts()->insertOrUpdateCloudDrafts({&full, gone.get(), otherUser.get()}));

    std::unique_ptr<CloudDraft> read(drafts()->getCloudDraft(7, QStringLiteral("a'1")));
    ASSERT_TRUE(read);
    const QMetaObject* meta = read->metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        EXPECT_EQ(meta->property(i).read(read.get()), meta->property(i).read(&full)) << meta->property(i).name();
    EXPECT_EQ(read->parent(), CloudDraftImplManager::instance());
    EXPECT_EQ(read->thread(), QCoreApplication::instance()->thread());

    struct ReadCase {
        const char* label;
        std::function<CloudDraft*()> read;
        QString expectedId;
    };
    const std::vector<ReadCase> cases = {
        {"another user's id", [&] { return drafts()->getCloudDraft(8, QStringLiteral("a'1")); }, QString()},
        {"a deleted draft is not a draft", [&] { return drafts()->getCloudDraft(7, QStringLiteral("g\"1")); },
         QString()},
        {"a quote trick finds nothing", [&] { return drafts()->getCloudDraft(7, QStringLiteral("x' OR '1'='1")); },
         QString()},
        {"deleted read", [&] { return drafts()->getDeletedCloudDraft(7, QStringLiteral("g\"1")); }, "g\"1"},
        {"deleted read skips live drafts", [&] { return drafts()->getDeletedCloudDraft(7, QStringLiteral("a'1")); },
         QString()},
        {"deleted read by matching server id",
         [&] { return drafts()->getDeletedCloudDraftByRemoteId(7, QStringLiteral("g\"1"), 77); }, "g\"1"},
        {"deleted read by another server id",
         [&] { return drafts()->getDeletedCloudDraftByRemoteId(7, QStringLiteral("g\"1"), 78); }, QString()},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<CloudDraft> found(c.read());
        EXPECT_EQ(found ? found->getDraftId() : QString(), c.expectedId);
    }

    const QList<CloudDraft*> live = drafts()->getCloudDraftList(7);
    ASSERT_EQ(live.size(), 1);
    EXPECT_EQ(live[0]->getDraftId(), QStringLiteral("a'1"));
    EXPECT_EQ(drafts()->getCloudDrafts(8).size(), 1);
    const QList<CloudDraft*> deleted = drafts()->getDeletedCloudDraftList(7);
    ASSERT_EQ(deleted.size(), 1);
    EXPECT_TRUE(deleted[0]->getIsDelete());
    qDeleteAll(live);
    qDeleteAll(drafts()->getCloudDrafts(8));
    qDeleteAll(deleted);
}

TEST_F(CloudDaoTest, DraftFileWritesAndDeletesLeaveTheseRows)
{
    const QString tricky = trickyText();
    CloudDraftFile first;
    first.setUserId(7);
    first.setVersion(3);
    first.setFileLength(Q_INT64_C(5000000000));
    first.setDraftId(QStringLiteral("a'1"));
    first.setMd5(QStringLiteral("0123456789abcdef0123456789abcdef"));
    first.setLocalPath(QStringLiteral("/data/草稿 100%/a_b.orv"));
    first.setCloudPath(tricky);
    CloudDraftFile bare; // null texts, numbers at their -1 defaults
    const auto row = [&](int id, bool isFirst) {
        return isFirst ? QJsonObject{{"id", id},
                                     {"userId", 7},
                                     {"version", 3},
                                     {"fileLength", 5000000000.0},
                                     {"draftId", "a'1"},
                                     {"md5", "0123456789abcdef0123456789abcdef"},
                                     {"localPath", "/data/草稿 100%/a_b.orv"},
                                     {"cloudPath", tricky}}
                       : QJsonObject{{"id", id},        {"userId", -1},   {"version", -1}, {"fileLength", 0},
                                     {"draftId", ""},   {"md5", ""},      {"localPath", ""}, {"cloudPath", ""}};
    };
    const auto withId = [](int id) {
        auto file = std::make_shared<CloudDraftFile>();
        file->setId(id);
        return file;
    };
    runSteps(QStringLiteral("SELECT * FROM cloud_draft_file ORDER BY id"),
             {
                 {"an empty write", [&] { EXPECT_TRUE(files()->insertOrUpdateCloudDraftFiles({}).isEmpty()); }, {}},
                 {"two files, null texts stored empty",
                  [&] {
                      EXPECT_EQ(files()->insertOrUpdateCloudDraftFiles({&first, nullptr, &bare}),
                                (QList<qint64>{1, -1, 2}));
                  },
                  {row(1, true), row(2, false)}},
                 {"the same files again are new rows",
                  [&] { EXPECT_EQ(files()->insertOrUpdateCloudDraftFiles({&first, &bare}), (QList<qint64>{3, 4})); },
                  {row(1, true), row(2, false), row(3, true), row(4, false)}},
                 {"an empty delete", [&] { EXPECT_FALSE(files()->deleteCloudDraftFiles({})); },
                  {row(1, true), row(2, false), row(3, true), row(4, false)}},
                 {"deleting by ids",
                  [&] {
                      auto one = withId(1);
                      auto three = withId(3);
                      EXPECT_TRUE(files()->deleteCloudDraftFiles({one.get(), three.get()}));
                  },
                  {row(2, false), row(4, false)}},
             });

    ASSERT_EQ(files()->insertOrUpdateCloudDraftFiles({&first}), QList<qint64>{5});
    const QList<CloudDraftFile*> read = files()->getCloudDraftFiles(7, QStringLiteral("a'1"));
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0]->getId(), 5);
    EXPECT_EQ(read[0]->getCloudPath(), tricky);
    EXPECT_EQ(read[0]->getLocalPath(), first.getLocalPath());
    EXPECT_EQ(read[0]->getFileLength(), first.getFileLength());
    EXPECT_EQ(read[0]->parent(), nullptr);
    EXPECT_TRUE(files()->getCloudDraftFiles(8, QStringLiteral("a'1")).isEmpty());
    qDeleteAll(read);
}

TEST_F(CloudDaoTest, FolderWritesAndDeletesLeaveTheseRows)
{
    const QString tricky = trickyText();
    const auto folder = [](const QString& id, int userId, const QString& name, bool deleted) {
        auto made = std::make_shared<CloudDraftFolder>();
        made->setId(id);
        made->setUserId(userId);
        made->setName(name);
        made->setIsDelete(deleted);
        made->setRemoteId(userId * 100);
        return made;
    };
    const auto row = [](const QString& id, int userId, const QString& name, int show, int deleted) {
        return QJsonObject{{"id", id},         {"parentId", ""},   {"remoteId", userId * 100}, {"remoteParentId", 0},
                           {"version", 0},     {"name", name},     {"createTime", 0},          {"modifyTime", 0},
                           {"userId", userId}, {"recycleTime", 0}, {"recycleId", ""},          {"isShow", show},
                           {"isDelete", deleted}};
    };
    auto one = folder(QStringLiteral("f'1"), 7, tricky, false);
    auto two = folder(QStringLiteral("f\"2"), 7, QString(), true);
    auto three = folder(QStringLiteral("f%_3"), 8, QStringLiteral("三"), false);
    auto oneRenamed = folder(QStringLiteral("f'1"), 7, QStringLiteral("改名"), false);
    oneRenamed->setIsShow(true);
    runSteps(QStringLiteral("SELECT * FROM cloud_draft_folder ORDER BY id"),
             {
                 {"an empty write", [&] { EXPECT_FALSE(folders()->insertOrUpdateDraftFolders({})); }, {}},
                 {"three folders, a null name stored empty",
                  [&] { EXPECT_TRUE(folders()->insertOrUpdateDraftFolders({one.get(), nullptr, two.get(), three.get()})); },
                  {row("f\"2", 7, "", 0, 1), row("f%_3", 8, "三", 0, 0), row("f'1", 7, tricky, 0, 0)}},
                 {"a folder of the same id replaces the row",
                  [&] { EXPECT_TRUE(folders()->insertOrUpdateDraftFolders({oneRenamed.get()})); },
                  {row("f\"2", 7, "", 0, 1), row("f%_3", 8, "三", 0, 0), row("f'1", 7, "改名", 1, 0)}},
                 {"ids with quotes, one of them a trick",
                  [&] {
                      EXPECT_TRUE(folders()->deleteCloudDraftFoldersByIds(
                          {QStringLiteral("f'1"), QStringLiteral("x' OR '1'='1")}));
                  },
                  {row("f\"2", 7, "", 0, 1), row("f%_3", 8, "三", 0, 0)}},
                 {"only null folders", [&] { EXPECT_FALSE(folders()->deleteCloudDraftFolders({nullptr})); },
                  {row("f\"2", 7, "", 0, 1), row("f%_3", 8, "三", 0, 0)}},
                 {"no ids", [&] { EXPECT_FALSE(folders()->deleteCloudDraftFoldersByIds({})); },
                  {row("f\"2", 7, "", 0, 1), row("f%_3", 8, "三", 0, 0)}},
                 {"deleting a folder record", [&] { EXPECT_TRUE(folders()->deleteCloudDraftFolders({two.get()})); },
                  {row("f%_3", 8, "三", 0, 0)}},
             });

    ASSERT_TRUE(folders()->insertOrUpdateDraftFolders({one.get(), two.get()}));
    std::unique_ptr<CloudDraftFolder> found(folders()->getCloudDraftFolder(7, QStringLiteral("f'1")));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->getName(), tricky);
    EXPECT_EQ(found->getRemoteId(), 700);
    EXPECT_EQ(found->parent(), nullptr);
    EXPECT_FALSE(std::unique_ptr<CloudDraftFolder>(folders()->getCloudDraftFolder(8, QStringLiteral("f'1"))));
    EXPECT_FALSE(std::unique_ptr<CloudDraftFolder>(folders()->getCloudDraftFolder(7, QStringLiteral("f\"2"))));
    std::unique_ptr<CloudDraftFolder> deleted(folders()->getDeletedCloudDraftFolder(7, QStringLiteral("f\"2")));
    ASSERT_TRUE(deleted);
    EXPECT_TRUE(deleted->getIsDelete());
    EXPECT_FALSE(deleted->getName().isNull());
    EXPECT_TRUE(deleted->getName().isEmpty());
    const QList<CloudDraftFolder*> list = folders()->getCloudDraftFolderList(7);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0]->getId(), QStringLiteral("f'1"));
    qDeleteAll(list);
}

TEST_F(CloudDaoTest, TransferTaskWritesUpdatesAndDeletesLeaveTheseRows)
{
    const QString tricky = trickyText();
    const auto task = [&](const QString& draftId, const QString& localPath, bool upload) {
        auto made = std::make_shared<CloudDraftFileTask>();
        made->setUserId(7);
        made->setDraftId(draftId);
        made->setVersion(2);
        made->setMd5(QStringLiteral("m"));
        made->setFileLength(100);
        made->setLocalPath(localPath);
        made->setCloudPath(tricky);
        made->setIsUpload(upload);
        return made;
    };
    const auto row = [&](int id, const QString& draftId, const QString& localPath, int status, int length, int upload) {
        return QJsonObject{{"id", id},          {"draftId", draftId},     {"localPath", localPath},
                           {"cloudPath", tricky}, {"status", status},     {"currentLength", length},
                           {"isUpload", upload}, {"localUploadTmpPath", QJsonValue::Null}};
    };
    auto t1 = task(QStringLiteral("a'1"), QStringLiteral("/p/一.orv"), false);
    auto t2 = task(QStringLiteral("a'1"), QStringLiteral("/p/二%.orv"), false);
    auto t3 = task(QStringLiteral("b\"2"), QStringLiteral("/p/一.orv"), true);
    auto t4 = task(QStringLiteral("a'1"), QStringLiteral("/p/一.orv"), false);
    const QJsonObject r1 = row(1, "a'1", "/p/一.orv", 0, 0, 0);
    const QJsonObject r2 = row(2, "a'1", "/p/二%.orv", 0, 0, 0);
    const QJsonObject r3 = row(3, "b\"2", "/p/一.orv", 0, 0, 1);
    const QJsonObject r4 = row(4, "a'1", "/p/一.orv", 0, 0, 0);
    runSteps(QStringLiteral("SELECT id, draftId, localPath, cloudPath, status, currentLength, isUpload, "
                            "localUploadTmpPath FROM cloud_draft_file_task ORDER BY id"),
             {
                 {"an empty batch", [&] { EXPECT_TRUE(tasks()->insertDraftFileTasks({}).isEmpty()); }, {}},
                 {"one task", [&] { EXPECT_EQ(tasks()->insertDraftFileTask(t1.get()), 1); }, {r1}},
                 {"a batch, a null entry failing alone",
                  [&] {
                      EXPECT_EQ(tasks()->insertDraftFileTasks({t2.get(), nullptr, t3.get(), t4.get()}),
                                (QList<qint64>{2, -1, 3, 4}));
                  },
                  {r1, r2, r3, r4}},
                 {"an update with a bad id changes no row",
                  [&] { EXPECT_FALSE(tasks()->updateDraftFileTaskStates({{1, 4, 100}, {0, 4, 100}, {2, 4, 100}})); },
                  {r1, r2, r3, r4}},
                 {"an empty update", [&] { EXPECT_TRUE(tasks()->updateDraftFileTaskStates({})); }, {r1, r2, r3, r4}},
                 {"an update of two rows and a missing one",
                  [&] { EXPECT_TRUE(tasks()->updateDraftFileTaskStates({{1, 3, 50}, {4, 1, 10}, {99, 4, 1}})); },
                  {row(1, "a'1", "/p/一.orv", 3, 50, 0), r2, r3, row(4, "a'1", "/p/一.orv", 1, 10, 0)}},
                 {"deleting by ids",
                  [&] {
                      auto two = std::make_shared<CloudDraftFileTask>();
                      two->setId(2);
                      EXPECT_TRUE(tasks()->deleteDraftFileTasks({two.get()}));
                      EXPECT_FALSE(tasks()->deleteDraftFileTasks({}));
                  },
                  {row(1, "a'1", "/p/一.orv", 3, 50, 0), r3, row(4, "a'1", "/p/一.orv", 1, 10, 0)}},
                 {"deleting by a quoted draft id",
                  [&] { EXPECT_TRUE(tasks()->deleteDraftFileTasksByDraftId(QStringLiteral("a'1"))); }, {r3}},
             });
}

TEST_F(CloudDaoTest, TransferTaskReadsGiveTheNewestDownloadPerFileAndEveryUpload)
{
    const auto task = [](const QString& localPath, bool upload, int status) {
        auto made = std::make_shared<CloudDraftFileTask>();
        made->setUserId(7);
        made->setDraftId(QStringLiteral("d'1"));
        made->setLocalPath(localPath);
        made->setIsUpload(upload);
        made->setStatus(status);
        return made;
    };
    // Ids 1 to 6 in this order.
    auto olderA = task(QStringLiteral("/a"), false, 3);
    auto upload1 = task(QStringLiteral("/a"), true, 1);
    auto b = task(QStringLiteral("/b"), false, 0);
    auto upload2 = task(QStringLiteral("/c"), true, 0);
    auto newerA = task(QStringLiteral("/a"), false, 1);
    auto other = task(QStringLiteral("/a"), false, 0);
    other->setUserId(8);
    ASSERT_EQ(tasks()->insertDraftFileTasks(
                  {olderA.get(), upload1.get(), b.get(), upload2.get(), newerA.get(), other.get()}),
              (QList<qint64>{1, 2, 3, 4, 5, 6}));
    const auto ids = [](const QList<CloudDraftFileTask*>& read) {
        QList<int> found;
        for (CloudDraftFileTask* t : read)
            found.append(t->getId());
        std::sort(found.begin(), found.end());
        qDeleteAll(read);
        return found;
    };
    EXPECT_EQ(ids(tasks()->getDownloadDraftFileTasks(7, QStringLiteral("d'1"))), (QList<int>{3, 5}));
    EXPECT_EQ(ids(tasks()->getUploadDraftFileTasks(7, QStringLiteral("d'1"))), (QList<int>{2, 4}));
    EXPECT_EQ(ids(tasks()->getDownloadDraftFileTasks(8, QStringLiteral("d'1"))), (QList<int>{6}));
    EXPECT_TRUE(ids(tasks()->getUploadDraftFileTasks(7, QStringLiteral("x' OR '1'='1"))).isEmpty());
    const QList<CloudDraftFileTask*> read = tasks()->getDownloadDraftFileTasks(7, QStringLiteral("d'1"));
    for (CloudDraftFileTask* t : read) {
        EXPECT_FALSE(t->getIsUpload());
        EXPECT_EQ(t->getLocalPath(), t->getId() == 5 ? QStringLiteral("/a") : QStringLiteral("/b"));
        EXPECT_EQ(t->getStatus(), t->getId() == 5 ? 1 : 0);
    }
    qDeleteAll(read);
}

TEST_F(CloudDaoTest, QueuedEditWritesAndDeletesLeaveTheseRows)
{
    const QString tricky = trickyText();
    DraftAndFolderModifyRecord edit;
    edit.setUserId(7);
    edit.setType(DraftAndFolderModifyRecord::TYPE_RENAME_FOLDER);
    edit.setParam1(QStringLiteral("{\"id\":\"f'1\",\"name\":\"旧\"}"));
    edit.setParam2(tricky);
    const auto row = [&](int id) {
        return QJsonObject{{"id", id},
                           {"userId", 7},
                           {"type", 5},
                           {"time", 0},
                           {"param1", "{\"id\":\"f'1\",\"name\":\"旧\"}"},
                           {"param2", tricky},
                           {"param3", QJsonValue::Null},
                           {"param4", QJsonValue::Null},
                           {"param5", QJsonValue::Null}};
    };
    const auto withId = [](qint64 id) {
        auto record = std::make_shared<DraftAndFolderModifyRecord>();
        record->setId(id);
        return record;
    };
    runSteps(QStringLiteral("SELECT * FROM draft_and_folder_modify_record ORDER BY id"),
             {
                 {"an empty delete", [&] { EXPECT_FALSE(records()->deleteModifyRecords({})); }, {}},
                 {"an edit", [&] { EXPECT_EQ(records()->insertModifyRecord(&edit), 1); }, {row(1)}},
                 {"the same edit again is a new row", [&] { EXPECT_EQ(records()->insertModifyRecord(&edit), 2); },
                  {row(1), row(2)}},
                 {"no edit", [&] { EXPECT_EQ(records()->insertModifyRecord(nullptr), -1); }, {row(1), row(2)}},
                 {"deleting by ids",
                  [&] {
                      auto one = withId(1);
                      auto missing = withId(11);
                      EXPECT_TRUE(records()->deleteModifyRecords({one.get(), missing.get()}));
                  },
                  {row(2)}},
             });
}

// A delete of many ids binds them in slices within one transaction: the
// rows named go, the others stay.
TEST_F(CloudDaoTest, DeletesOfManyIdsRemoveExactlyThoseRows)
{
    QList<std::shared_ptr<CloudDraftFolder>> kept;
    QList<CloudDraftFolder*> all;
    for (int i = 0; i < 6; ++i) {
        auto folder = std::make_shared<CloudDraftFolder>();
        folder->setId(QStringLiteral("f'%1").arg(i));
        folder->setUserId(7);
        kept.append(folder);
        all.append(folder.get());
    }
    ASSERT_TRUE(folders()->insertOrUpdateDraftFolders(all));
    QList<QString> ids;
    for (int i = 0; i < 2500; ++i)
        ids.append(QStringLiteral("missing'%1").arg(i));
    ids.insert(10, QStringLiteral("f'1"));
    ids.insert(1200, QStringLiteral("f'3"));
    ids.append(QStringLiteral("f'5"));
    EXPECT_TRUE(folders()->deleteCloudDraftFoldersByIds(ids));
    EXPECT_EQ(column(QStringLiteral("SELECT id FROM cloud_draft_folder ORDER BY id")),
              (QStringList{"f'0", "f'2", "f'4"}));
}

// One call writes a large batch in one transaction, and the list read gives
// every row back.
TEST_F(CloudDaoTest, ALargeDraftBatchIsWrittenAndReadWhole)
{
    std::vector<std::unique_ptr<CloudDraft>> owned;
    QList<CloudDraft*> batch;
    for (int i = 0; i < 1500; ++i) {
        owned.push_back(daoDraft(QStringLiteral("d'%1").arg(i), 7, QStringLiteral("稿 %1%").arg(i), false, i % 2, i));
        batch.append(owned.back().get());
    }
    ASSERT_TRUE(drafts()->insertOrUpdateCloudDrafts(batch));
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) || ' ' || sum(draftType) || ' ' || sum(remoteDraftId) FROM "
                                 "cloud_draft WHERE userId = 7")),
              QStringLiteral("1500 750 1124250"));
    const QList<CloudDraft*> read = drafts()->getCloudDraftList(7);
    EXPECT_EQ(read.size(), 1500);
    QSet<QString> titles;
    for (CloudDraft* draft : read)
        titles.insert(draft->getTitle());
    EXPECT_EQ(titles.size(), 1500);
    EXPECT_TRUE(titles.contains(QStringLiteral("稿 1499%")));
    qDeleteAll(read);
}

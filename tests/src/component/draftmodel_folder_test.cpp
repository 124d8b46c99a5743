// The folder model over the engine's real draft store: read-through
// properties, sub-lists owned by the program's draft manager on the GUI
// thread (also when a worker asks), and the values of the cloud record.
#include "../manager/store_fixture.h"

#include "draftmodel_log.h"

#include "component/DraftFolderModel.h"
#include "component/DraftModel.h"

#include <OrvFolder.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <limits>
#include <optional>
#include <thread>

namespace draftmodel_folder_test {

namespace {

using orv::app::CloudDraftFolder;
using orv::app::CloudDraftFolderValues;
using orv::app::DraftFolderModel;
using orv::app::DraftModel;
using orv::test::DebugLineLog;
using orv::test::DraftStoreTest;

// Restores the hooks a test replaces.
struct CloudHooks {
    CloudHooks()
        : maker(DraftFolderModel::cloudFolderMaker()), user(DraftFolderModel::signedInUserId())
    {
    }
    ~CloudHooks()
    {
        DraftFolderModel::cloudFolderMaker() = maker;
        DraftFolderModel::signedInUserId() = user;
    }
    DraftFolderModel::CloudFolderMaker maker;
    std::function<int()> user;
};

// Catches what the maker was given; answers a recognisable non-null record
// address that nobody dereferences.
std::optional<CloudDraftFolderValues> convert(const DraftFolderModel& model)
{
    std::optional<CloudDraftFolderValues> seen;
    DraftFolderModel::cloudFolderMaker() = [&seen](const CloudDraftFolderValues& values) {
        seen = values;
        return reinterpret_cast<CloudDraftFolder*>(const_cast<CloudDraftFolderValues*>(&values));
    };
    EXPECT_NE(model.toCloudDraftFolder(), nullptr);
    return seen;
}

QStringList modelIds(const QList<DraftModel*>& models)
{
    QStringList ids;
    for (DraftModel* m : models)
        ids << m->getId();
    return ids;
}

QStringList modelIds(const QList<DraftFolderModel*>& models)
{
    QStringList ids;
    for (DraftFolderModel* m : models)
        ids << m->getId();
    return ids;
}

TEST(DraftFolderModelUnbound, AnswersNeutralValuesAndEmptySubLists)
{
    DraftFolderModel model;
    EXPECT_EQ(model.property("name").toString(), QString());
    EXPECT_EQ(model.property("id").toString(), QString());
    EXPECT_TRUE(model.property("isFolder").toBool());
    EXPECT_EQ(model.property("subCount").toInt(), 0);
    EXPECT_EQ(model.property("recycleTime").toLongLong(), 0);
    EXPECT_EQ(model.property("parentId").toString(), QString());
    EXPECT_EQ(model.property("modifyTime").toLongLong(), 0);
    EXPECT_EQ(model.property("userId").toInt(), 0);
    EXPECT_EQ(model.property("modelType").toString(), QStringLiteral("DraftFolderModel"));
    EXPECT_TRUE(model.getSubFolders().isEmpty());
    EXPECT_TRUE(model.getSubDrafts().isEmpty());
    QSignalSpy named(&model, &DraftFolderModel::NameChanged);
    model.setName(QStringLiteral("x"));
    EXPECT_EQ(named.count(), 0);
}

TEST(DraftFolderModelSession, UserIdFollowsTheSessionRule)
{
    struct Case {
        bool isLogin;
        QJsonObject user;
        int expected;
    };
    const Case cases[] = {
        {false, QJsonObject{{"id", 5}}, -1},
        {false, QJsonObject{}, -1},
        {true, QJsonObject{{"id", 42}}, 42},
        {true, QJsonObject{{"id", 42.9}}, 42},
        {true, QJsonObject{{"id", -7.5}}, -7},
        {true, QJsonObject{}, 0},
        {true, QJsonObject{{"id", "42"}}, 0},
        {true, QJsonObject{{"id", 1e12}}, 0},
        {true, QJsonObject{{"id", -1e12}}, 0},
        {true, QJsonObject{{"id", double(std::numeric_limits<int>::max())}}, std::numeric_limits<int>::max()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DraftFolderModel::userIdOfSession(c.isLogin, c.user), c.expected)
            << c.isLogin << " " << c.user.value("id").toDouble();
}

TEST_F(DraftStoreTest, FolderModelCountsAndListsItsChildrenInEngineOrderAsManagerChildren)
{
    DraftFolderModel* root = store->getRootFolder();
    DraftFolderModel* folder = store->createFolder(QStringLiteral("F"), root);
    ASSERT_TRUE(folder);
    ASSERT_TRUE(store->createFolder(QStringLiteral("s1"), folder));
    ASSERT_TRUE(store->createFolder(QStringLiteral("s2"), folder));
    for (const char* title : {"d1", "d2", "d3"})
        ASSERT_TRUE(newDraft(QString::fromLatin1(title), folder));

    EXPECT_EQ(folder->getSubCount(), 5);
    EXPECT_EQ(folder->property("subCount").toInt(), 5);

    OrvFolder* engine = folder->getInternalFolder();
    const QList<DraftModel*> drafts = folder->getSubDrafts();
    ASSERT_EQ(drafts.size(), 3);
    EXPECT_EQ(modelIds(drafts), idsOf(engine->subDrafts()));
    const QList<DraftFolderModel*> folders = folder->getSubFolders();
    ASSERT_EQ(folders.size(), 2);
    QStringList engineFolderIds;
    for (OrvFolder* f : engine->subFolders())
        engineFolderIds << f->id();
    EXPECT_EQ(modelIds(folders), engineFolderIds);

    orv::app::DraftManager* manager = orv::app::DraftManager::instance();
    for (QObject* model : QList<QObject*>(drafts.begin(), drafts.end()) + QList<QObject*>(folders.begin(), folders.end())) {
        EXPECT_EQ(model->parent(), manager);
        EXPECT_EQ(model->thread(), manager->thread());
    }
    // New models every time; the engine keeps owning what they show.
    const QList<DraftModel*> again = folder->getSubDrafts();
    EXPECT_NE(again.first(), drafts.first());
    EXPECT_EQ(again.first()->getInternalDraft(), drafts.first()->getInternalDraft());
    qDeleteAll(drafts + again);
    qDeleteAll(folders);
}

TEST_F(DraftStoreTest, FolderSubListsAskedOnAWorkerEndOnTheGuiThreadUnderTheManager)
{
    DraftFolderModel* root = store->getRootFolder();
    DraftFolderModel* folder = store->createFolder(QStringLiteral("W"), root);
    ASSERT_TRUE(folder && newDraft(QStringLiteral("w1"), folder) && newDraft(QStringLiteral("w2"), folder));
    ASSERT_TRUE(store->createFolder(QStringLiteral("inner"), folder));

    QList<DraftModel*> drafts;
    QList<DraftFolderModel*> folders;
    std::thread worker([&] {
        drafts = folder->getSubDrafts();
        folders = folder->getSubFolders();
    });
    worker.join();
    ASSERT_EQ(drafts.size(), 2);
    ASSERT_EQ(folders.size(), 1);
    orv::app::DraftManager* manager = orv::app::DraftManager::instance();
    QList<QObject*> made(drafts.begin(), drafts.end());
    made << folders.first();
    for (QObject* model : made) {
        EXPECT_EQ(model->thread(), QCoreApplication::instance()->thread());
        EXPECT_TRUE(QTest::qWaitFor([&] { return model->parent() == manager; }, 10000));
    }
    EXPECT_EQ(drafts.first()->getName(), QStringLiteral("w1"));
    qDeleteAll(made);
}

TEST_F(DraftStoreTest, FolderModelReadsTheEngineAndStoredFieldsOnlyAnnounce)
{
    DraftFolderModel* root = store->getRootFolder();
    DraftFolderModel* folder = store->createFolder(QStringLiteral("A"), root);
    ASSERT_TRUE(folder);
    OrvFolder* engine = folder->getInternalFolder();
    EXPECT_EQ(folder->getParentId(), QStringLiteral("__root__"));
    EXPECT_EQ(folder->getModifyTime(), engine->modifyTime());
    EXPECT_EQ(folder->getUserId(), engine->userId());

    QSignalSpy named(folder, &DraftFolderModel::NameChanged);
    folder->setName(QString());
    EXPECT_EQ(named.count(), 1);
    EXPECT_EQ(engine->name(), QStringLiteral("A"));
    EXPECT_TRUE(folder->setProperty("name", QStringLiteral("B")));
    EXPECT_EQ(named.count(), 2);
    EXPECT_EQ(engine->name(), QStringLiteral("B"));

    QSignalSpy parentSpy(folder, &DraftFolderModel::parentIdChanged);
    QSignalSpy modifySpy(folder, &DraftFolderModel::modifyTimeChanged);
    QSignalSpy userSpy(folder, &DraftFolderModel::userIdChanged);
    folder->setParentId(QString());
    folder->setModifyTime(0);
    folder->setUserId(0);
    EXPECT_EQ(parentSpy.count() + modifySpy.count() + userSpy.count(), 0);
    folder->setParentId(QStringLiteral("p"));
    folder->setParentId(QStringLiteral("p"));
    folder->setModifyTime(9);
    folder->setUserId(3);
    EXPECT_EQ(parentSpy.count(), 1);
    EXPECT_EQ(modifySpy.count(), 1);
    EXPECT_EQ(userSpy.count(), 1);
    EXPECT_EQ(folder->getParentId(), QStringLiteral("__root__"));

    // A move done elsewhere shows on the next read.
    DraftFolderModel* other = store->createFolder(QStringLiteral("O"), root);
    ASSERT_TRUE(store->move({}, {folder}, other));
    EXPECT_EQ(folder->property("parentId").toString(), other->getId());
    ASSERT_TRUE(store->removeFolder(folder));
    EXPECT_GT(folder->getRecycleTime(), 0);
    EXPECT_EQ(folder->property("recycleTime").toLongLong(), folder->getRecycleTime());
}

TEST_F(DraftStoreTest, CloudRecordValuesOfABoundFolderComeFromTheEngineAndTheCallTime)
{
    CloudHooks restore;
    DraftFolderModel* folder = store->createFolder(QStringLiteral("云"), store->getRootFolder());
    ASSERT_TRUE(folder);
    for (int user : {-1, 42}) {
        DraftFolderModel::signedInUserId() = [user] { return user; };
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        DebugLineLog log;
        const std::optional<CloudDraftFolderValues> values = convert(*folder);
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        ASSERT_TRUE(values);
        EXPECT_EQ(values->id, folder->getId());
        EXPECT_EQ(values->parentId, QStringLiteral("__root__"));
        EXPECT_EQ(values->name, std::optional<QString>(QStringLiteral("云")));
        EXPECT_GE(values->createTime, before);
        EXPECT_LE(values->createTime, after);
        EXPECT_GE(values->modifyTime, before);
        EXPECT_LE(values->modifyTime, after);
        EXPECT_EQ(values->userId, user);
        EXPECT_FALSE(values->isShow);
        const QString expectedLog = QStringLiteral("[CloudDraftFolderSync] converted local folder localId= %1 "
                                                   "localParentId= __root__ modelUserId= 0 currentUserId= %2 "
                                                   "savedUserId= %2")
                                        .arg(folder->getId())
                                        .arg(user);
        EXPECT_TRUE(log.messages().contains(expectedLog)) << log.messages().join('\n').toStdString();
    }
}

TEST(DraftFolderModelCloud, UnboundFolderFallsBackToTheStoredParentAndLeavesTheNameUnset)
{
    CloudHooks restore;
    DraftFolderModel::signedInUserId() = [] { return 7; };
    DraftFolderModel model;
    model.setParentId(QStringLiteral("stored-parent"));
    const std::optional<CloudDraftFolderValues> values = convert(model);
    ASSERT_TRUE(values);
    EXPECT_EQ(values->id, QString());
    EXPECT_EQ(values->parentId, QStringLiteral("stored-parent"));
    EXPECT_FALSE(values->name.has_value());
    EXPECT_EQ(values->userId, 7);
}

TEST(DraftFolderModelCloud, WithoutARecordMakerNothingIsBuilt)
{
    CloudHooks restore;
    DraftFolderModel::cloudFolderMaker() = {};
    DraftFolderModel::signedInUserId() = [] { return -1; };
    DraftFolderModel model;
    EXPECT_EQ(model.toCloudDraftFolder(), nullptr);
}

} // namespace

} // namespace draftmodel_folder_test

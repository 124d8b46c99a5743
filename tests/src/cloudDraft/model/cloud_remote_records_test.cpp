// The server's records, their conversion into local records and the results
// applied to local records.
#include "../../manager/store_fixture.h"

#include "../common/cloud_common_support.h"
#include "cloudDraft/common/CommonParams.h"
#include "cloudDraft/common/ModelConvert.h"
#include "cloudDraft/dao/CloudDraftDaoManager.h"
#include "cloudDraft/dao/CloudDraftFolderDao.h"
#include "cloudDraft/manager/CloudDraftImplManager.h"
#include "cloudDraft/model/CloudDraft.h"
#include "cloudDraft/model/CloudDraftFile.h"
#include "cloudDraft/model/CloudDraftFileTask.h"
#include "cloudDraft/model/CloudDraftFolder.h"
#include "cloudDraft/model/CloudDraftFolderContent.h"
#include "cloudDraft/model/CloudFolderMaker.h"
#include "cloudDraft/model/RemoteCloudDraft.h"
#include "cloudDraft/model/RemoteCloudDraftFolder.h"
#include "cloudDraft/model/ResultBase.h"
#include "component/DraftFolderModel.h"
#include "component/DraftModel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QThread>

#include <memory>

using namespace orv::app;
using namespace orv::test;

namespace {

constexpr int kCvRecordDeadlineMs = 30000;

QVariantMap cvRecordValues(const QObject* o)
{
    QVariantMap map;
    const QMetaObject* meta = o->metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        map.insert(QString::fromLatin1(meta->property(i).name()), meta->property(i).read(o));
    return map;
}

QStringList cvPropertyNames(const QMetaObject& meta)
{
    QStringList names;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        names.append(QString::fromLatin1(meta.property(i).name()));
    return names;
}

// Writes every property twice with a new value: one change signal, then none.
void cvExpectEmitsOnlyOnChange(QObject* record)
{
    const QMetaObject* meta = record->metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        SCOPED_TRACE(p.name());
        QSignalSpy spy(record, p.notifySignal());
        QVariant value;
        switch (p.metaType().id()) {
        case QMetaType::Int:
            value = 41;
            break;
        case QMetaType::LongLong:
            value = qint64(9007199254740993LL);
            break;
        default:
            value = QStringLiteral("名 'x' 100%");
        }
        ASSERT_TRUE(p.write(record, value));
        ASSERT_TRUE(p.write(record, value));
        EXPECT_EQ(spy.count(), 1);
        EXPECT_EQ(p.read(record), value);
    }
}

TEST(CloudRemoteRecords, PropertiesInOrderAndSettersEmitOnlyOnChange)
{
    EXPECT_EQ(cvPropertyNames(RemoteCloudDraft::staticMetaObject),
              (QStringList{"id", "userId", "draftName", "localDraftId", "parentLocalId", "parentId", "version", "width",
                           "height", "coverUrl", "createTime", "lastUpdateTime", "localSaveTime", "fileCount",
                           "fileSize", "draftId", "draftType"}));
    EXPECT_EQ(cvPropertyNames(RemoteCloudDraftFile::staticMetaObject),
              (QStringList{"id", "localPath", "cloudPath", "fileSize", "draftId", "userId", "version"}));
    EXPECT_EQ(cvPropertyNames(RemoteCloudDraftFolder::staticMetaObject),
              (QStringList{"id", "folderName", "parentId", "localFolderId", "localParentFolderId", "createTime",
                           "lastUpdateTime", "userId"}));
    EXPECT_EQ(cvPropertyNames(RequestBodyCreateFolder::staticMetaObject),
              (QStringList{"name", "localFolderId", "localParentId", "parentId"}));

    RemoteCloudDraft draft;
    RemoteCloudDraftFile file;
    RemoteCloudDraftFolder folder;
    RemoteVersionInfo versions;
    RequestBodyCreateFolder body;
    for (QObject* record : std::initializer_list<QObject*>{&draft, &file, &folder, &versions, &body})
        cvExpectEmitsOnlyOnChange(record);

    QSignalSpy mapSpy(&versions, &RemoteVersionInfo::draftVersionsChanged);
    versions.setDraftVersions({{1, 2}, {3, 4}});
    versions.setDraftVersions({{1, 2}, {3, 4}});
    versions.setDraftVersions({{1, 2}, {3, 5}});
    EXPECT_EQ(mapSpy.count(), 2);
}

TEST(CloudRemoteRecords, ResultsOwnWhatTheyHold)
{
    auto* result = new ResultCloudDraft();
    auto* draft = new RemoteCloudDraftWithFile();
    auto* file = new RemoteCloudDraftFile();
    QSignalSpy draftGone(draft, &QObject::destroyed);
    QSignalSpy fileGone(file, &QObject::destroyed);
    draft->setFiles({file});
    result->setData({draft});
    EXPECT_FALSE(result->isSuccess());
    result->setStatus(1);
    EXPECT_TRUE(result->isSuccess());
    delete result;
    EXPECT_EQ(draftGone.count(), 1);
    EXPECT_EQ(fileGone.count(), 1);
}

// Conversions with a signed-in user of their own.
class CloudConvertTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        session = makeCloudSession();
        signIn(session.get(), 77);
        CommonParams::instance()->setUserSession(session.get());
        manager = CloudDraftImplManager::instance();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override { CommonParams::instance()->setUserSession(UserHelper::instance()); }

    static std::unique_ptr<RemoteCloudDraftWithFile> serverDraft()
    {
        auto r = std::make_unique<RemoteCloudDraftWithFile>();
        r->setId(9007199254740993LL);
        r->setUserId(12);
        r->setDraftName(QStringLiteral("山 'x'"));
        r->setLocalDraftId(QStringLiteral("d-1"));
        r->setParentLocalId(QStringLiteral("f-1"));
        r->setParentId(301);
        r->setVersion(6);
        r->setWidth(2048);
        r->setHeight(1536);
        r->setCoverUrl(QStringLiteral("k/cover.png"));
        r->setCreateTime(QStringLiteral("2026-01-02 03:04:05"));
        r->setLastUpdateTime(QStringLiteral("bad time"));
        r->setLocalSaveTime(5);
        r->setFileCount(2);
        r->setFileSize(5000000000LL);
        r->setDraftId(555);
        r->setDraftType(1);
        return r;
    }

    std::unique_ptr<UserHelper> session;
    CloudDraftImplManager* manager = nullptr;
};

TEST_F(CloudConvertTest, ServerDraftToLocalDraft)
{
    auto remote = serverDraft();
    std::unique_ptr<CloudDraft> d(ModelConvert::remoteCloudDraftToCloudDraft(remote.get()));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->parent(), manager);
    const QVariantMap expected{
        {"draftId", "d-1"},
        {"remoteDraftId", qint64(9007199254740993LL)},
        {"remoteParentId", qint64(301)},
        {"userId", 77},
        {"draftType", 1},
        {"version", qint64(6)},
        {"height", 1536},
        {"width", 2048},
        {"title", QStringLiteral("山 'x'")},
        {"cover", "k/cover.png"},
        {"fileSize", qint64(5000000000LL)},
        {"parentId", "f-1"},
        {"createTime", qint64(1767294245000LL)},
        {"modifyTime", qint64(5000)},
        {"updateTime", qint64(0)},
        {"recycleTime", qint64(0)},
        {"recycleId", QString()},
        {"localVersion", qint64(0)},
        {"uploadVersion", qint64(0)},
        {"downloadVersion", qint64(0)},
        {"downloadCloudFileList", QString()},
        {"isDelete", false},
    };
    const QVariantMap actual = cvRecordValues(d.get());
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(actual.value(it.key()), it.value()) << it.key().toStdString();

    std::unique_ptr<RemoteCloudDraft> unnamed = std::make_unique<RemoteCloudDraft>();
    std::unique_ptr<CloudDraft> e(ModelConvert::remoteCloudDraftToCloudDraft(unnamed.get()));
    EXPECT_EQ(e->getTitle(), QString());
    EXPECT_EQ(e->getCreateTime(), 0);
}

TEST_F(CloudConvertTest, LoggedOutConversionsGiveMinusOne)
{
    signOut(session.get());
    auto remote = serverDraft();
    std::unique_ptr<CloudDraft> one(ModelConvert::remoteCloudDraftToCloudDraft(remote.get()));
    EXPECT_EQ(one->getUserId(), -1) << "the same as the list conversion";
    const QList<CloudDraft*> list = ModelConvert::remoteCloudDraftListToCloudDraftList({remote.get(), remote.get()});
    ASSERT_EQ(list.size(), 2);
    for (CloudDraft* d : list) {
        EXPECT_EQ(d->getUserId(), -1);
        EXPECT_EQ(d->parent(), manager);
    }
    qDeleteAll(list);
    RemoteCloudDraftFile file;
    std::unique_ptr<CloudDraftFile> local(file.toCloudDraftFile(QStringLiteral("d"), 1));
    EXPECT_EQ(local->getUserId(), -1);
    EXPECT_TRUE(ModelConvert::remoteCloudDraftListToCloudDraftList({}).isEmpty());
}

// The worker frees what it converts: no parent on the GUI thread has its
// children changed by that worker.
TEST_F(CloudConvertTest, ADraftConvertedOnAWorkerBelongsToTheGuiThreadWithoutAParent)
{
    auto remote = serverDraft();
    CloudDraft* made = nullptr;
    std::unique_ptr<QThread> worker(
        QThread::create([&] { made = ModelConvert::remoteCloudDraftToCloudDraft(remote.get()); }));
    worker->start();
    // The worker does not wait for this thread: it ends while the GUI thread
    // is busy here.
    ASSERT_TRUE(worker->wait(QDeadlineTimer(kCvRecordDeadlineMs)));
    ASSERT_NE(made, nullptr);
    std::unique_ptr<CloudDraft> owned(made);
    EXPECT_EQ(made->thread(), QCoreApplication::instance()->thread());
    EXPECT_EQ(made->getDraftId(), QStringLiteral("d-1"));
    EXPECT_EQ(made->getUserId(), 77);
    // Whatever the worker posted to this thread has run.
    QCoreApplication::processEvents();
    EXPECT_EQ(made->parent(), nullptr);
}

TEST_F(CloudConvertTest, ServerFoldersAndFilesToLocalRecords)
{
    RemoteCloudDraftFolder r;
    r.setId(3001);
    r.setFolderName(QStringLiteral("草稿"));
    r.setParentId(3000);
    r.setLocalFolderId(QStringLiteral("f-1"));
    r.setLocalParentFolderId(QStringLiteral("f-0"));
    r.setCreateTime(QStringLiteral("2026-01-02 03:04:05"));
    r.setLastUpdateTime(QStringLiteral("2000-02-29 23:59:59"));
    r.setUserId(12);
    const QList<CloudDraftFolder*> folders = ModelConvert::remoteCloudDraftFolderListToCloudDraftFolderList({&r});
    ASSERT_EQ(folders.size(), 1);
    const CloudDraftFolder* f = folders.first();
    EXPECT_EQ(f->parent(), nullptr);
    EXPECT_EQ(f->getId(), QStringLiteral("f-1"));
    EXPECT_EQ(f->getParentId(), QStringLiteral("f-0"));
    EXPECT_EQ(f->getRemoteId(), 3001);
    EXPECT_EQ(f->getRemoteParentId(), 3000);
    EXPECT_EQ(f->getName(), QStringLiteral("草稿"));
    EXPECT_EQ(f->getCreateTime(), 1767294245000LL);
    EXPECT_EQ(f->getModifyTime(), 951839999000LL);
    EXPECT_EQ(f->getUserId(), 12);
    EXPECT_TRUE(f->getIsShow());
    EXPECT_FALSE(f->getIsDelete());
    qDeleteAll(folders);

    RemoteCloudDraftFile a, b;
    a.setLocalPath(QStringLiteral("d/a"));
    a.setCloudPath(QStringLiteral("k/a"));
    a.setFileSize(5000000000LL);
    a.setId(99);
    b.setLocalPath(QStringLiteral("d/b"));
    const QList<CloudDraftFile*> files =
        ModelConvert::remoteCloudDraftFileListToCloudDraftFileList({&a, &b}, QStringLiteral("d-1"), 8);
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files.at(0)->getId(), 0);
    EXPECT_EQ(files.at(0)->getUserId(), 77);
    EXPECT_EQ(files.at(0)->getDraftId(), QStringLiteral("d-1"));
    EXPECT_EQ(files.at(0)->getVersion(), 8);
    EXPECT_EQ(files.at(0)->getMd5(), QString());
    EXPECT_EQ(files.at(0)->getFileLength(), 5000000000LL);
    EXPECT_EQ(files.at(0)->getLocalPath(), QStringLiteral("d/a"));
    EXPECT_EQ(files.at(0)->getCloudPath(), QStringLiteral("k/a"));
    EXPECT_EQ(files.at(1)->getLocalPath(), QStringLiteral("d/b"));
    qDeleteAll(files);
}

TEST_F(CloudConvertTest, ListResultGivesItsFirstDraftAndFiles)
{
    std::unique_ptr<ResultCloudDraft> r(ModelConvert::jsonStringToResultCloudDraft(QStringLiteral(
        R"({"status":1,"data":[{"id":4,"localDraftId":"d-4","version":9,"files":[{"localPath":"p","cloudPath":"k","fileSize":3}]},{"id":5,"localDraftId":"d-5","version":1}]})")));
    ASSERT_TRUE(r->isSuccess()) << r->msg().toStdString();
    std::unique_ptr<CloudDraft> first(r->firstCloudDraft());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getRemoteDraftId(), 4);
    const QList<CloudDraftFile*> files = r->firstDraftFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files.at(0)->getDraftId(), QStringLiteral("d-4"));
    EXPECT_EQ(files.at(0)->getVersion(), 9);
    EXPECT_EQ(files.at(0)->getFileLength(), 3);
    qDeleteAll(files);

    ResultCloudDraft empty;
    EXPECT_EQ(empty.firstCloudDraft(), nullptr);
    EXPECT_TRUE(empty.firstDraftFiles().isEmpty());
}

std::unique_ptr<CloudDraft> cvLocalDraft()
{
    auto d = std::make_unique<CloudDraft>();
    d->setDraftId(QStringLiteral("d-1"));
    d->setRemoteDraftId(44);
    d->setVersion(3);
    d->setFileSize(10);
    d->setCover(QStringLiteral("old-cover"));
    d->setUpdateTime(1);
    d->setTitle(QStringLiteral("mine"));
    return d;
}

TEST_F(CloudConvertTest, SaveResultAppliedToTheLocalDraft)
{
    const struct {
        const char* reply;
        const char* coverArgument;
        const char* cover;
        qint64 remoteId;
        qint64 version;
    } cases[] = {
        {R"({"status":1,"data":{"id":"123","localDraftId":"d-1","version":7,"draftVersion":8,"coverUrl":"server-cover"}})",
         "", "server-cover", 123, 8},
        {R"({"status":1,"data":{"id":123,"localDraftId":"d-1","version":7,"draftVersion":8,"coverUrl":"server-cover"}})",
         "given-cover", "given-cover", 123, 8},
        {R"({"status":1,"data":{"id":123,"localDraftId":"d-1","version":7,"draftVersion":8}})", "", "old-cover", 123, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        std::unique_ptr<SaveDraftContentResult> r(
            ModelConvert::jsonStringToSaveDraftContentResult(QString::fromUtf8(c.reply)));
        ASSERT_TRUE(r->isSuccess()) << r->msg().toStdString();
        auto draft = cvLocalDraft();
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        EXPECT_EQ(r->applyTo(draft.get(), QString::fromUtf8(c.coverArgument), 999), draft.get());
        EXPECT_EQ(draft->getRemoteDraftId(), c.remoteId);
        EXPECT_EQ(draft->getVersion(), c.version);
        EXPECT_EQ(draft->getFileSize(), 999);
        EXPECT_EQ(draft->getCover(), QString::fromUtf8(c.cover));
        EXPECT_GE(draft->getUpdateTime(), before);
        EXPECT_EQ(draft->getTitle(), QStringLiteral("mine"));
    }
}

TEST_F(CloudConvertTest, ConflictAndRefusedSaveResultsLeaveTheLocalDraftAlone)
{
    const QString conflictText = QString::fromUtf8(
        readAll(sourceDir() + QStringLiteral("/tests/src/cloudDraft/common/fixtures/save_content_conflict_reply.json")));
    std::unique_ptr<SaveDraftContentResult> conflict(ModelConvert::jsonStringToSaveDraftContentResult(conflictText));
    ASSERT_EQ(conflict->status(), SaveDraftContentResult::kConflict) << conflict->msg().toStdString();
    auto draft = cvLocalDraft();
    const QVariantMap before = cvRecordValues(draft.get());
    std::unique_ptr<CloudDraft> server(conflict->applyTo(draft.get(), QStringLiteral("c"), 5));
    ASSERT_NE(server, nullptr);
    EXPECT_NE(server.get(), draft.get());
    EXPECT_EQ(server->getTitle(), QStringLiteral("server copy"));
    EXPECT_EQ(server->getVersion(), 9);
    EXPECT_EQ(cvRecordValues(draft.get()), before);

    // Server files: one per local path, the first kept, in path order.
    const QList<CloudDraftFile*> files = conflict->toCloudDraftFiles({});
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files.at(0)->getLocalPath(), QStringLiteral("d-1/a.layer"));
    EXPECT_EQ(files.at(1)->getLocalPath(), QStringLiteral("d-1/z.layer"));
    EXPECT_EQ(files.at(1)->getCloudPath(), QStringLiteral("k/z1"));
    EXPECT_EQ(files.at(1)->getVersion(), 9);
    EXPECT_EQ(files.at(1)->getDraftId(), QStringLiteral("d-1"));
    qDeleteAll(files);

    // Replies that would blank the draft are refused and change nothing.
    for (const char* reply : {R"({"status":1})", R"({"status":1,"data":{"localDraftId":"d-1","version":1,"draftVersion":2}})",
                              R"({"status":81,"data":{"id":1,"localDraftId":7,"version":1,"draftVersion":2}})",
                              R"({"status":0,"data":{"id":1,"localDraftId":"d-1","version":1,"draftVersion":2}})", "{"}) {
        SCOPED_TRACE(reply);
        std::unique_ptr<SaveDraftContentResult> r(ModelConvert::jsonStringToSaveDraftContentResult(QString::fromUtf8(reply)));
        EXPECT_EQ(r->applyTo(draft.get(), QStringLiteral("c"), 5), nullptr);
        EXPECT_TRUE(r->toCloudDraftFiles({}).isEmpty());
        EXPECT_EQ(cvRecordValues(draft.get()), before);
    }
}

TEST_F(CloudConvertTest, SaveResultTurnsTheTasksIntoFileRecords)
{
    std::unique_ptr<SaveDraftContentResult> r(ModelConvert::jsonStringToSaveDraftContentResult(
        QStringLiteral(R"({"status":1,"data":{"id":1,"localDraftId":"d-1","version":7,"draftVersion":8}})")));
    ASSERT_TRUE(r->isSuccess());
    CloudDraftFileTask t1, t2;
    t1.setDraftId(QStringLiteral("d-1"));
    t1.setMd5(QStringLiteral("m1"));
    t1.setFileLength(5000000000LL);
    t1.setLocalPath(QStringLiteral("z"));
    t1.setCloudPath(QStringLiteral("k/z"));
    t2.setDraftId(QStringLiteral("d-1"));
    t2.setLocalPath(QStringLiteral("a"));
    const QList<CloudDraftFile*> files = r->toCloudDraftFiles({&t1, &t2});
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files.at(0)->getLocalPath(), QStringLiteral("z")) << "task order";
    EXPECT_EQ(files.at(0)->getMd5(), QStringLiteral("m1"));
    EXPECT_EQ(files.at(0)->getFileLength(), 5000000000LL);
    EXPECT_EQ(files.at(0)->getCloudPath(), QStringLiteral("k/z"));
    EXPECT_EQ(files.at(0)->getVersion(), 8);
    EXPECT_EQ(files.at(0)->getUserId(), 77);
    EXPECT_EQ(files.at(0)->getId(), 0);
    EXPECT_EQ(files.at(1)->getLocalPath(), QStringLiteral("a"));
    qDeleteAll(files);
}

// Local drafts and folders of the engine's own store.
class CloudConvertStoreTest : public DraftStoreTest {
protected:
    void SetUp() override
    {
        DraftStoreTest::SetUp();
        // As start-up does: the cloud records' tables exist before any use.
        ASSERT_TRUE(CloudDraftImplManager::instance()->initDatabase());
        session = makeCloudSession();
        signIn(session.get(), 78);
        CommonParams::instance()->setUserSession(session.get());
        installCloudFolderMaker();
    }
    void TearDown() override
    {
        CommonParams::instance()->setUserSession(UserHelper::instance());
        DraftStoreTest::TearDown();
    }

    std::unique_ptr<UserHelper> session;
};

TEST_F(CloudConvertStoreTest, LocalDraftTakesItsParentsServerIdFromTheFolderRecord)
{
    DraftFolderModel* folder = store->createFolder(QStringLiteral("云 'f'"), store->getRootFolder());
    ASSERT_NE(folder, nullptr);
    DraftModel* inFolder = newDraft(QStringLiteral("in folder"), folder);
    DraftModel* atRoot = newDraft(QStringLiteral("at root"));
    ASSERT_TRUE(inFolder && atRoot);

    CloudDraftFolder record;
    record.setId(folder->getId());
    record.setUserId(78);
    record.setRemoteId(3001);
    record.setName(QStringLiteral("云 'f'"));
    ASSERT_TRUE(CloudDraftDaoManager::instance()->getCloudDraftFolderDao()->insertOrUpdateDraftFolders({&record}));

    std::unique_ptr<CloudDraft> d(ModelConvert::draftModelToCloudDraft(inFolder));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getRemoteParentId(), 3001);
    EXPECT_EQ(d->getDraftId(), inFolder->getId());
    EXPECT_EQ(d->getParentId(), folder->getId());
    EXPECT_EQ(d->getTitle(), QStringLiteral("in folder"));
    EXPECT_EQ(d->getWidth(), 640);
    EXPECT_EQ(d->getHeight(), 480);
    EXPECT_EQ(d->getUserId(), 78);
    EXPECT_EQ(d->getCreateTime(), inFolder->getCreateTime());
    EXPECT_EQ(d->getModifyTime(), inFolder->getTime());
    EXPECT_EQ(d->getRemoteDraftId(), 0);
    EXPECT_EQ(d->getVersion(), 0);
    EXPECT_EQ(d->getDraftType(), 0);
    EXPECT_EQ(d->parent(), CloudDraftImplManager::instance());

    std::unique_ptr<CloudDraft> root(ModelConvert::draftModelToCloudDraft(atRoot));
    EXPECT_EQ(root->getRemoteParentId(), 0) << "no cloud record of the root folder";

    // Another user's folder record is not this user's parent.
    signIn(session.get(), 79);
    std::unique_ptr<CloudDraft> other(ModelConvert::draftModelToCloudDraft(inFolder));
    EXPECT_EQ(other->getRemoteParentId(), 0);
    EXPECT_EQ(other->getUserId(), 79);
}

TEST_F(CloudConvertStoreTest, CreatedFolderChainTakesTheServerIds)
{
    DraftFolderModel* outer = store->createFolder(QStringLiteral("outer"), store->getRootFolder());
    DraftFolderModel* inner = store->createFolder(QStringLiteral("inner"), outer);
    ASSERT_TRUE(outer && inner);

    std::unique_ptr<ResultCloudDraftFolder> r(ModelConvert::jsonStringToResultCloudDraftFolder(
        QStringLiteral(R"({"status":1,"data":{"version":3,"ids":[501,502]}})")));
    const QList<CloudDraftFolder*> chain = r->toCloudDraftFolders({outer, inner}, 400);
    ASSERT_EQ(chain.size(), 2);
    EXPECT_EQ(chain.at(0)->getId(), outer->getId());
    EXPECT_EQ(chain.at(0)->getRemoteId(), 501);
    EXPECT_EQ(chain.at(0)->getRemoteParentId(), 400);
    EXPECT_EQ(chain.at(1)->getId(), inner->getId());
    EXPECT_EQ(chain.at(1)->getRemoteId(), 502);
    EXPECT_EQ(chain.at(1)->getRemoteParentId(), 501);
    EXPECT_EQ(chain.at(1)->parent(), nullptr);
    qDeleteAll(chain);

    std::unique_ptr<ResultCloudDraftFolder> three(ModelConvert::jsonStringToResultCloudDraftFolder(
        QStringLiteral(R"({"status":1,"data":{"version":3,"ids":[501,502,503]}})")));
    EXPECT_TRUE(three->toCloudDraftFolders({outer, inner}, 400).isEmpty());
    std::unique_ptr<ResultCloudDraftFolder> failed(ModelConvert::jsonStringToResultCloudDraftFolder(
        QStringLiteral(R"({"status":0,"data":{"version":3,"ids":[501,502]}})")));
    EXPECT_TRUE(failed->toCloudDraftFolders({outer, inner}, 400).isEmpty());
}

} // namespace

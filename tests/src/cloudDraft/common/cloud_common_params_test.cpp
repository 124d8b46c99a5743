// The cloud draft paths, the user id, the store record file and the file
// helpers.
#include "cloudDraft/common/CommonParams.h"
#include "cloudDraft/model/RemoteDraftCloudStoreInfo.h"
#include "cloud_common_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <memory>

using namespace orv::app;
using namespace orv::test;

namespace {

class CloudCommonParamsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        session = makeCloudSession();
        params = std::make_unique<CommonParams>();
        params->setUserSession(session.get());
    }

    QString infoPath() const { return sandbox.root() + QStringLiteral("/common/cloud_draft_info"); }

    // The nine stored values as jq reads them back from the file.
    QString storedByJq()
    {
        const JqOutput out = runJq(QStringLiteral("[.userId,.folderVersion,.draftListVersion,.allFileSize,"
                                                  ".allFileCount,.createTime,.maxSize,.freeSize,.syncTime]"),
                                   infoPath());
        EXPECT_TRUE(out.ok) << out.error.toStdString();
        return out.text;
    }

    CloudRootSandbox sandbox;
    std::unique_ptr<UserHelper> session;
    std::unique_ptr<CommonParams> params;
};

TEST_F(CloudCommonParamsTest, UserIdFollowsTheSession)
{
    EXPECT_EQ(params->getUserId(), -1);
    signIn(session.get(), 42.9);
    EXPECT_EQ(params->getUserId(), 42);
    signOut(session.get());
    EXPECT_EQ(params->getUserId(), -1);
    signIn(session.get(), 7);
    session.reset();
    EXPECT_EQ(params->getUserId(), -1) << "a session that is gone is nobody logged in";
}

TEST_F(CloudCommonParamsTest, UserIdReadOnAWorkerIsTheSnapshot)
{
    signIn(session.get(), 31);
    int seen = 0;
    std::unique_ptr<QThread> worker(QThread::create([&] { seen = params->getUserId(); }));
    worker->start();
    ASSERT_TRUE(worker->wait(QDeadlineTimer(30000)));
    EXPECT_EQ(seen, 31);
}

TEST_F(CloudCommonParamsTest, PathsUnderTheDataRootMakeTheirFolders)
{
    EXPECT_EQ(params->getDbPath(), sandbox.root() + QStringLiteral("/db/orvina.db"));
    EXPECT_TRUE(QFileInfo(sandbox.root() + QStringLiteral("/db")).isDir());
    EXPECT_EQ(params->getCloudDraftInfoPath(), infoPath());
    EXPECT_TRUE(QFileInfo(sandbox.root() + QStringLiteral("/common")).isDir());
    EXPECT_TRUE(params->getDownloadDraftPath().endsWith(QStringLiteral("/download/draft")));
    EXPECT_TRUE(params->getUploadDraftPath().endsWith(QStringLiteral("/upload/draft")));
}

TEST_F(CloudCommonParamsTest, FirstLoadWhileLoggedOutWritesUserMinusOne)
{
    RemoteDraftCloudStoreInfo* info = params->getDraftCloudStoreInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->userId(), -1);
    EXPECT_EQ(storedByJq(), QStringLiteral("[-1,0,0,0,0,\"\",0,0,0]"));
    // Indented, as the file is meant to be read by people too.
    EXPECT_TRUE(readAll(infoPath()).contains("\n    \"allFileCount\""));
    EXPECT_EQ(params->getDraftCloudStoreInfo(), info) << "one record for the life of the object";
}

TEST_F(CloudCommonParamsTest, SavedValuesAreReadBackByJqAndByANewLoad)
{
    signIn(session.get(), 5);
    params->saveDraftCloudStoreInfo(5, 3, 4, 5000000000LL, 12, QStringLiteral("2026-01-02 03:04:05"),
                                    10737418240LL, 5737418240LL, 1766000000000LL);
    EXPECT_EQ(storedByJq(),
              QStringLiteral("[5,3,4,5000000000,12,\"2026-01-02 03:04:05\",10737418240,5737418240,1766000000000]"));
    EXPECT_EQ(params->getFolderVersion(), 3);
    EXPECT_EQ(params->getDraftListVersion(), 4);

    CommonParams fresh;
    fresh.setUserSession(session.get());
    EXPECT_EQ(fresh.getFolderVersion(), 0) << "nothing is loaded before the first load";
    RemoteDraftCloudStoreInfo* info = fresh.getDraftCloudStoreInfo();
    EXPECT_EQ(info->userId(), 5);
    EXPECT_EQ(info->folderVersion(), 3);
    EXPECT_EQ(info->draftListVersion(), 4);
    EXPECT_EQ(info->allFileSize(), 5000000000LL);
    EXPECT_EQ(info->allFileCount(), 12);
    EXPECT_EQ(info->createTime(), QStringLiteral("2026-01-02 03:04:05"));
    EXPECT_EQ(info->maxSize(), 10737418240LL);
    EXPECT_EQ(info->freeSize(), 5737418240LL);
    EXPECT_EQ(info->syncTime(), 1766000000000LL);
}

TEST_F(CloudCommonParamsTest, SavingARecordOrTheMemoryOneAndResetting)
{
    signIn(session.get(), 9);
    params->saveDraftCloudStoreInfo(); // nothing in memory yet: no file
    EXPECT_FALSE(QFile::exists(infoPath()));
    params->saveDraftCloudStoreInfo(nullptr);
    EXPECT_FALSE(QFile::exists(infoPath()));

    RemoteDraftCloudStoreInfo given;
    given.setUserId(9);
    given.setFolderVersion(2);
    given.setMaxSize(100);
    params->saveDraftCloudStoreInfo(&given);
    EXPECT_EQ(storedByJq(), QStringLiteral("[9,2,0,0,0,\"\",100,0,0]"));

    params->getDraftCloudStoreInfo()->setFreeSize(40);
    params->saveDraftCloudStoreInfo();
    EXPECT_EQ(storedByJq(), QStringLiteral("[9,2,0,0,0,\"\",100,40,0]"));

    params->resetDraftCloudStoreInfo();
    EXPECT_EQ(storedByJq(), QStringLiteral("[9,0,0,0,0,\"\",0,0,0]"));
}

TEST_F(CloudCommonParamsTest, AnotherUsersRecordStartsAfresh)
{
    signIn(session.get(), 5);
    params->saveDraftCloudStoreInfo(5, 3, 4, 900, 8, QStringLiteral("2026-01-02 03:04:05"), 1000, 100, 777);

    signIn(session.get(), 7);
    CommonParams next;
    next.setUserSession(session.get());
    RemoteDraftCloudStoreInfo* info = next.getDraftCloudStoreInfo();
    EXPECT_EQ(info->userId(), 7);
    // Nothing of user 5's quota, counts or times shows for user 7.
    EXPECT_EQ(storedByJq(), QStringLiteral("[7,0,0,0,0,\"\",0,0,0]"));
    EXPECT_EQ(info->allFileSize(), 0);
    EXPECT_EQ(info->maxSize(), 0);
    EXPECT_EQ(info->syncTime(), 0);
    EXPECT_TRUE(info->createTime().isEmpty());

    // The same user's record comes back as stored.
    params->saveDraftCloudStoreInfo(7, 1, 2, 3, 4, QStringLiteral("t"), 5, 6, 8);
    CommonParams again;
    again.setUserSession(session.get());
    EXPECT_EQ(again.getDraftCloudStoreInfo()->allFileSize(), 3);
    EXPECT_EQ(storedByJq(), QStringLiteral("[7,1,2,3,4,\"t\",5,6,8]"));
}

TEST_F(CloudCommonParamsTest, StoredValuesOfTheWrongKindReadAsZeroOrEmpty)
{
    signIn(session.get(), 4);
    struct Case {
        const char* key;
        const char* stored;
    };
    const Case cases[] = {
        {"folderVersion", "1.5"},         {"folderVersion", "\"3\""},    {"draftListVersion", "4294967296"},
        {"allFileSize", "true"},          {"allFileSize", "null"},       {"allFileCount", "[1]"},
        {"createTime", "12"},             {"maxSize", "1e300"},          {"freeSize", "-0.5"},
        {"syncTime", "{\"a\":1}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
        const QByteArray text = QByteArray("{\"userId\":4,\"folderVersion\":1,\"draftListVersion\":1,\"allFileSize\":1,"
                                           "\"allFileCount\":1,\"createTime\":\"x\",\"maxSize\":1,\"freeSize\":1,"
                                           "\"syncTime\":1,\"") +
                                c.key + "\":" + c.stored + "}";
        ASSERT_TRUE(writeAll(infoPath(), text));
        CommonParams reader;
        reader.setUserSession(session.get());
        const RemoteDraftCloudStoreInfo* info = reader.getDraftCloudStoreInfo();
        const QVariant value = info->property(c.key);
        if (QByteArray(c.key) == "createTime")
            EXPECT_EQ(value.toString(), QString());
        else
            EXPECT_EQ(value.toLongLong(), 0);
        EXPECT_EQ(info->userId(), 4);
    }
}

TEST_F(CloudCommonParamsTest, AStaleSaveFileOrATornRecordIsNotTakenForTheRecord)
{
    signIn(session.get(), 3);
    params->saveDraftCloudStoreInfo(3, 11, 12, 13, 14, QStringLiteral("c"), 15, 16, 17);
    const QByteArray whole = readAll(infoPath());

    // What a writer killed mid-write leaves beside the record.
    ASSERT_TRUE(writeAll(infoPath() + QStringLiteral(".tmp"), "{\"userId\":3,\"folderV"));
    ASSERT_TRUE(writeAll(infoPath() + QStringLiteral(".Xy12Ab"), "{\"userId\":3,\"folderV"));
    CommonParams reader;
    reader.setUserSession(session.get());
    EXPECT_EQ(reader.getDraftCloudStoreInfo()->folderVersion(), 11);
    EXPECT_EQ(readAll(infoPath()), whole);

    // A new save replaces the record whole, whatever lies beside it.
    reader.saveDraftCloudStoreInfo(3, 21, 22, 23, 24, QStringLiteral("d"), 25, 26, 27);
    EXPECT_EQ(storedByJq(), QStringLiteral("[3,21,22,23,24,\"d\",25,26,27]"));

    // A torn record is read like a missing one: the memory record stands.
    ASSERT_TRUE(writeAll(infoPath(), whole.left(whole.size() / 2)));
    EXPECT_EQ(reader.getDraftCloudStoreInfo()->folderVersion(), 21);
}

TEST_F(CloudCommonParamsTest, SettersOfTheStoreRecordAlwaysEmit)
{
    RemoteDraftCloudStoreInfo info;
    QSignalSpy spy(&info, &RemoteDraftCloudStoreInfo::maxSizeChanged);
    info.setMaxSize(0);
    info.setMaxSize(0);
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(CloudCommonParamsTest, ConcurrentSavesLeaveOneWholeRecord)
{
    signIn(session.get(), 2);
    QList<QThread*> writers;
    for (int t = 0; t < 4; ++t) {
        writers.append(QThread::create([this, t] {
            for (int i = 0; i < 25; ++i)
                params->saveDraftCloudStoreInfo(2, t, i, t * 1000 + i, i, QStringLiteral("w"), 1, 2, 3);
        }));
        writers.last()->start();
    }
    for (QThread* w : writers) {
        EXPECT_TRUE(w->wait(QDeadlineTimer(60000)));
        delete w;
    }
    const JqOutput out = runJq(QStringLiteral(".allFileSize == (.folderVersion * 1000 + .draftListVersion)"), infoPath());
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_EQ(out.text, QStringLiteral("true"));
    EXPECT_EQ(params->getDraftCloudStoreInfo()->allFileSize(),
              params->getFolderVersion() * 1000 + params->getDraftListVersion());
}

TEST(CloudFileSizeText, Table)
{
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {
        {0, "0B"},           {1023, "1023B"},          {-5, "-5B"},          {1024, "1.00KB"},
        {1536, "1.50KB"},    {1048575, "1024.00KB"},   {1048576, "1.00MB"},  {1073741823, "1024.00MB"},
        {1073741824, "1.00GB"}, {5000000000LL, "4.66GB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommonParams::formatFileSize(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

TEST(CloudFileHelpers, Md5OfFiles)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty"));
    const QString abc = dir.filePath(QStringLiteral("abc"));
    ASSERT_TRUE(writeAll(empty, QByteArray()));
    ASSERT_TRUE(writeAll(abc, "abc"));
    EXPECT_EQ(CommonParams::getFileMd5(empty), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(CommonParams::getFileMd5(abc), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(CommonParams::getFileMd5(dir.filePath(QStringLiteral("missing"))), QString());
    EXPECT_EQ(CommonParams::getFileMd5(QString()), QString());
}

TEST(CloudFileHelpers, CopyFileMakesTheFolderAndCopiesEveryByte)
{
    QTemporaryDir dir;
    QByteArray big(4096 * 3 + 17, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 31);
    const QString source = dir.filePath(QStringLiteral("src.bin"));
    ASSERT_TRUE(writeAll(source, big));
    const QString target = dir.filePath(QStringLiteral("a/b/c/dst.bin"));
    EXPECT_TRUE(CommonParams::copyFile(source, target));
    EXPECT_EQ(readAll(target), big);
    ASSERT_TRUE(writeAll(source, "short"));
    EXPECT_TRUE(CommonParams::copyFile(source, target));
    EXPECT_EQ(readAll(target), QByteArray("short")) << "the target is truncated";
    EXPECT_FALSE(CommonParams::copyFile(dir.filePath(QStringLiteral("missing")), target));
}

TEST(CloudFileHelpers, CopyDirectoryExcludesNamesAtEveryDepthAndSkipsLinkedFolders)
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src"));
    ASSERT_TRUE(writeAll(src + QStringLiteral("/a.txt"), "a"));
    ASSERT_TRUE(writeAll(src + QStringLiteral("/skip"), "x"));
    ASSERT_TRUE(writeAll(src + QStringLiteral("/sub/b.txt"), "b"));
    ASSERT_TRUE(writeAll(src + QStringLiteral("/sub/skip/c.txt"), "c"));
    ASSERT_TRUE(writeAll(src + QStringLiteral("/.hidden"), "h"));
    // A link back up the tree: following it would never end.
    ASSERT_TRUE(QFile::link(src, src + QStringLiteral("/sub/loop")));

    const QString dst = dir.filePath(QStringLiteral("out/dst"));
    EXPECT_TRUE(CommonParams::copyDirectory(src, dst, {QStringLiteral("skip")}));
    EXPECT_EQ(readAll(dst + QStringLiteral("/a.txt")), QByteArray("a"));
    EXPECT_EQ(readAll(dst + QStringLiteral("/sub/b.txt")), QByteArray("b"));
    EXPECT_FALSE(QFileInfo::exists(dst + QStringLiteral("/skip")));
    EXPECT_FALSE(QFileInfo::exists(dst + QStringLiteral("/sub/skip")));
    EXPECT_FALSE(QFileInfo::exists(dst + QStringLiteral("/.hidden")));
    EXPECT_FALSE(QFileInfo::exists(dst + QStringLiteral("/sub/loop")));

    // A file already at the target fails the copy.
    EXPECT_FALSE(CommonParams::copyDirectory(src, dst, {QStringLiteral("skip")}));
    EXPECT_FALSE(CommonParams::copyDirectory(dir.filePath(QStringLiteral("missing")), dst, {}));
}

TEST(CloudFileHelpers, ListAllFilesIsPreOrderAndEndsAtLinkedFolders)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("tree"));
    ASSERT_TRUE(writeAll(root + QStringLiteral("/f1"), "1"));
    ASSERT_TRUE(writeAll(root + QStringLiteral("/d/f2"), "2"));
    ASSERT_TRUE(writeAll(root + QStringLiteral("/d/e/f3"), "3"));
    ASSERT_TRUE(QFile::link(root, root + QStringLiteral("/d/loop")));

    const QList<QFileInfo> all = CommonParams::listAllFiles(root);
    QStringList paths;
    for (const QFileInfo& info : all)
        paths.append(QDir(root).relativeFilePath(info.filePath()));
    EXPECT_EQ(paths.size(), 6) << paths.join(QLatin1Char(',')).toStdString();
    for (const QString& p : {QStringLiteral("f1"), QStringLiteral("d"), QStringLiteral("d/f2"), QStringLiteral("d/e"),
                             QStringLiteral("d/e/f3"), QStringLiteral("d/loop")})
        EXPECT_TRUE(paths.contains(p)) << p.toStdString();
    // A folder comes before what it holds.
    EXPECT_LT(paths.indexOf(QStringLiteral("d")), paths.indexOf(QStringLiteral("d/f2")));
    EXPECT_LT(paths.indexOf(QStringLiteral("d/e")), paths.indexOf(QStringLiteral("d/e/f3")));
    EXPECT_LT(paths.indexOf(QStringLiteral("d")), paths.indexOf(QStringLiteral("d/e")));

    EXPECT_TRUE(CommonParams::listAllFiles(dir.filePath(QStringLiteral("missing"))).isEmpty());
    QDir().mkpath(dir.filePath(QStringLiteral("empty")));
    EXPECT_TRUE(CommonParams::listAllFiles(dir.filePath(QStringLiteral("empty"))).isEmpty());
}

} // namespace

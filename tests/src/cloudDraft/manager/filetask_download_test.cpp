// Downloads of cloud draft files from the loopback object store into the
// draft's staging folder: same bytes back, shared keys fetched once, empty
// files made, unchanged local files copied, resumed downloads, batched row
// writes, clearing, checksums, cancelling, and the failure paths.
#include "filetask_store_fixture.h"

namespace {

using orv::app::CloudDraft;
using orv::app::CloudDraftFile;
using orv::app::DraftModel;
using orv::test::filetask::CloudFileTaskStoreTest;
using orv::test::filetask::FtLog;
using orv::test::filetask::ftBytes;
using orv::test::filetask::ftMd5Upper;
using orv::test::filetask::ftSha256;
using orv::test::filetask::ftWrite;
using orv::test::filetask::kFtUserId;
using orv::test::filetask::kFtWaitMs;

QByteArray fdSha(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Upload a draft, then bring it back twice: as a draft not on this machine
// (everything fetched, a shared key once, the empty file made), then for the
// local draft with one file changed (only that one fetched); then resume
// after a staged file was lost (only that one fetched again).
TEST_F(CloudFileTaskStoreTest, DownloadBringsTheSameBytesBackFetchingOnlyWhatIsNeeded)
{
    const QMap<QString, QByteArray> parts{
        {QStringLiteral("x.dat"), ftBytes(5000, 100)},
        {QStringLiteral("layer/y.dat"), ftBytes(80000, 101)},
        {QStringLiteral("empty.dat"), QByteArray()},
    };
    DraftModel* draft = draftWith(QStringLiteral("roundtrip"), parts);
    ASSERT_TRUE(draft);
    EXPECT_EQ(upload(draft), qMakePair(true, 0));
    ASSERT_EQ(waitForState(draft->getId(), true, {3, 4}), 4);

    // A cloud-only draft: a second path shares x's object.
    QMap<QString, QByteArray> cloud = parts;
    cloud.insert(QStringLiteral("copy/x2.dat"), parts[QStringLiteral("x.dat")]);
    std::vector<std::unique_ptr<CloudDraftFile>> owner;
    QList<CloudDraftFile*> files = cloudFiles(QStringLiteral("CLOUDONLY"), cloud, owner);
    CloudDraft cloudDraft;
    cloudDraft.setDraftId(QStringLiteral("CLOUDONLY"));
    cloudDraft.setDownloadVersion(5);
    ASSERT_TRUE(store().clearRequests());
    EXPECT_TRUE(download(nullptr, &cloudDraft, files));
    ASSERT_EQ(waitForState(QStringLiteral("CLOUDONLY"), false, {3, 4}), 4);
    const QString staging = stagingOf(QStringLiteral("CLOUDONLY"));
    for (auto it = cloud.cbegin(); it != cloud.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const QString path = staging + QLatin1Char('/') + it.key();
        ASSERT_TRUE(QFileInfo(path).isFile());
        EXPECT_EQ(QFileInfo(path).size(), it.value().size());
        EXPECT_EQ(ftSha256(path), fdSha(it.value()));
    }
    EXPECT_EQ(answered(QStringLiteral("GET"), keyOf(parts[QStringLiteral("x.dat")])), 1);
    EXPECT_EQ(answered(QStringLiteral("GET"), keyOf(parts[QStringLiteral("layer/y.dat")])), 1);
    EXPECT_EQ(answered(QStringLiteral("GET"), keyOf(QByteArray())), 0);
    ASSERT_TRUE(orv::test::filetask::ftWaitForStateJobs(kFtWaitMs));
    const QMap<QString, int> rows = newestStatuses(QStringLiteral("CLOUDONLY"), false);
    EXPECT_EQ(rows.size(), cloud.size());
    for (int status : rows)
        EXPECT_EQ(status, 4);
    // Progress of a download moves with downloaded files as well.
    EXPECT_EQ(tasks()->getDraftSyncProgressV2(QStringLiteral("CLOUDONLY")), 100);

    // Resume: a lost staged file is the only one fetched again.
    ASSERT_TRUE(QFile::remove(staging + QStringLiteral("/layer/y.dat")));
    ASSERT_TRUE(store().clearRequests());
    spy->clear();
    EXPECT_TRUE(download(nullptr, &cloudDraft, files));
    ASSERT_EQ(waitForState(QStringLiteral("CLOUDONLY"), false, {3, 4}), 4);
    EXPECT_EQ(requestsOf(QStringLiteral("GET")), 1);
    EXPECT_EQ(answered(QStringLiteral("GET"), keyOf(parts[QStringLiteral("layer/y.dat")])), 1);
    EXPECT_EQ(ftSha256(staging + QStringLiteral("/layer/y.dat")), fdSha(parts[QStringLiteral("layer/y.dat")]));

    // The local draft with y changed here: x is copied, y fetched.
    ASSERT_TRUE(ftWrite(draft->getPath() + QStringLiteral("/layer/y.dat"), ftBytes(80000, 102)));
    std::vector<std::unique_ptr<CloudDraftFile>> localOwner;
    QList<CloudDraftFile*> localFiles = cloudFiles(draft->getId(), parts, localOwner);
    CloudDraft localCloud;
    localCloud.setDraftId(draft->getId());
    localCloud.setDownloadVersion(6);
    ASSERT_TRUE(store().clearRequests());
    EXPECT_TRUE(download(draft, &localCloud, localFiles));
    ASSERT_EQ(waitForState(draft->getId(), false, {3, 4}), 4);
    EXPECT_EQ(answered(QStringLiteral("GET"), keyOf(parts[QStringLiteral("x.dat")])), 0);
    EXPECT_EQ(answered(QStringLiteral("GET"), keyOf(parts[QStringLiteral("layer/y.dat")])), 1);
    const QString localStaging = stagingOf(draft->getId());
    EXPECT_EQ(ftSha256(localStaging + QStringLiteral("/x.dat")), fdSha(parts[QStringLiteral("x.dat")]));
    EXPECT_EQ(ftSha256(localStaging + QStringLiteral("/layer/y.dat")), fdSha(parts[QStringLiteral("layer/y.dat")]));
    EXPECT_TRUE(QFileInfo(localStaging + QStringLiteral("/empty.dat")).isFile());
    ASSERT_TRUE(orv::test::filetask::ftWaitForStateJobs(kFtWaitMs));
    EXPECT_EQ(cli(QStringLiteral("SELECT currentLength FROM cloud_draft_file_task WHERE localPath = '%1' ORDER BY id DESC LIMIT 1;")
                      .arg(localStaging + QStringLiteral("/x.dat"))),
              QString::number(parts[QStringLiteral("x.dat")].size()));
}

// A download cut in the middle of a body resumes and completes.
TEST_F(CloudFileTaskStoreTest, ACutDownloadResumesWithTheRightBytes)
{
    const QMap<QString, QByteArray> cloud{{QStringLiteral("big.dat"), ftBytes(600000, 110)}};
    ASSERT_TRUE(putAll(cloud));
    ASSERT_TRUE(store().addFault({{QStringLiteral("method"), QStringLiteral("GET")},
                                  {QStringLiteral("key"), keyOf(cloud[QStringLiteral("big.dat")])},
                                  {QStringLiteral("times"), 2},
                                  {QStringLiteral("cut_after"), 150001}}));
    std::vector<std::unique_ptr<CloudDraftFile>> owner;
    CloudDraft cloudDraft;
    cloudDraft.setDraftId(QStringLiteral("CUT1"));
    EXPECT_TRUE(download(nullptr, &cloudDraft, cloudFiles(QStringLiteral("CUT1"), cloud, owner)));
    ASSERT_EQ(waitForState(QStringLiteral("CUT1"), false, {3, 4}), 4);
    EXPECT_EQ(ftSha256(stagingOf(QStringLiteral("CUT1")) + QStringLiteral("/big.dat")),
              fdSha(cloud[QStringLiteral("big.dat")]));
    // Resumed from where each cut left off, not fetched from the start again.
    int ranged = 0;
    for (const orv::test::OssStoreRequest& r : store().requests())
        ranged += (r.method == QStringLiteral("GET") && !r.range.isEmpty()) ? 1 : 0;
    EXPECT_GE(ranged, 1);
}

// Seventeen results: the sixteenth queued state writes one batch of
// sixteen, the last is written when the draft ends.
TEST_F(CloudFileTaskStoreTest, SeventeenResultsAreWrittenInOneBatchOfSixteenAndOneAtTheEnd)
{
    QMap<QString, QByteArray> cloud;
    for (int i = 0; i < 17; ++i)
        cloud.insert(QStringLiteral("f%1.dat").arg(i, 2, 10, QLatin1Char('0')), ftBytes(300 + i, 200 + i));
    ASSERT_TRUE(putAll(cloud));
    std::vector<std::unique_ptr<CloudDraftFile>> owner;
    CloudDraft cloudDraft;
    cloudDraft.setDraftId(QStringLiteral("BATCH17"));
    FtLog log;
    EXPECT_TRUE(download(nullptr, &cloudDraft, cloudFiles(QStringLiteral("BATCH17"), cloud, owner)));
    ASSERT_EQ(waitForState(QStringLiteral("BATCH17"), false, {3, 4}), 4);
    QStringList writes;
    for (const QString& line : log.lines()) {
        if (line.contains(QStringLiteral("flushDownloadTaskStates wrote")))
            writes << line.section(QLatin1Char(' '), -2, -2);
    }
    EXPECT_EQ(writes, (QStringList{QStringLiteral("16"), QStringLiteral("1")}));
    const QMap<QString, int> rows = newestStatuses(QStringLiteral("BATCH17"), false);
    EXPECT_EQ(rows.size(), 17);
    for (int status : rows)
        EXPECT_EQ(status, 4);
}

// Clearing a download while it runs: its rows and staging folder go, its
// queued states are not written later, and it never reports done.
TEST_F(CloudFileTaskStoreTest, ClearingADownloadDropsItsQueuedStatesAndItsStagingFolder)
{
    QMap<QString, QByteArray> cloud{{QStringLiteral("a-small.dat"), ftBytes(1000, 300)},
                                    {QStringLiteral("b-small.dat"), ftBytes(1001, 301)},
                                    {QStringLiteral("c-big.dat"), ftBytes(1500000, 302)}};
    ASSERT_TRUE(putAll(cloud));
    ASSERT_TRUE(store().addFault({{QStringLiteral("method"), QStringLiteral("GET")},
                                  {QStringLiteral("key"), keyOf(cloud[QStringLiteral("c-big.dat")])},
                                  {QStringLiteral("times"), 0},
                                  {QStringLiteral("rate"), 50000}}));
    std::vector<std::unique_ptr<CloudDraftFile>> owner;
    CloudDraft cloudDraft;
    cloudDraft.setDraftId(QStringLiteral("CLR1"));
    const QList<CloudDraftFile*> files = cloudFiles(QStringLiteral("CLR1"), cloud, owner);
    bool result = false;
    // One worker per file, so the small ones end while the big one runs.
    auto worker = startWorker([&] { result = tasks()->downloadDraft(nullptr, &cloudDraft, files, false, 4); });
    const QString staging = stagingOf(QStringLiteral("CLR1"));
    // The slow file has begun; the small ones' results are applied and queued.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return QFileInfo::exists(staging + QStringLiteral("/c-big.dat.part"))
                   && QFileInfo::exists(staging + QStringLiteral("/a-small.dat"))
                   && QFileInfo::exists(staging + QStringLiteral("/b-small.dat"));
        },
        kFtWaitMs));
    tasks()->clearDraftTasks(QStringLiteral("CLR1"), false);
    EXPECT_FALSE(tasks()->hasDraftTasks(QStringLiteral("CLR1"), false));
    ASSERT_TRUE(joinWorker(worker));
    EXPECT_TRUE(result);
    ASSERT_TRUE(orv::test::filetask::ftWaitForStateJobs(kFtWaitMs));
    QTest::qWait(0);
    ASSERT_TRUE(orv::test::filetask::ftWaitForStateJobs(kFtWaitMs));
    EXPECT_FALSE(QFileInfo::exists(staging));
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM cloud_draft_file_task WHERE draftId = 'CLR1';")), QStringLiteral("0"));
    EXPECT_FALSE(statesSeen(QStringLiteral("CLR1"), false).contains(4));
}

// Bytes that do not match the object's MD5 never count as downloaded.
TEST_F(CloudFileTaskStoreTest, ADownloadedObjectWhoseBytesDoNotMatchItsMd5Fails)
{
    const QByteArray expected = ftBytes(5000, 400);
    const QByteArray served = ftBytes(5000, 401);
    ASSERT_TRUE(store().putObject(bucket, keyOf(expected), served));
    std::vector<std::unique_ptr<CloudDraftFile>> owner;
    CloudDraft cloudDraft;
    cloudDraft.setDraftId(QStringLiteral("MD5BAD"));
    EXPECT_TRUE(download(nullptr, &cloudDraft,
                         cloudFiles(QStringLiteral("MD5BAD"), {{QStringLiteral("a.dat"), expected}}, owner)));
    QString message;
    ASSERT_EQ(waitForState(QStringLiteral("MD5BAD"), false, {3, 4}, &message), 3);
    EXPECT_TRUE(message.contains(QStringLiteral("checksum"))) << message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(stagingOf(QStringLiteral("MD5BAD")) + QStringLiteral("/a.dat")));
    // The first fetch and three retries.
    EXPECT_EQ(answered(QStringLiteral("GET"), keyOf(expected)), 4);
    ASSERT_TRUE(orv::test::filetask::ftWaitForStateJobs(kFtWaitMs));
    EXPECT_EQ(newestStatuses(QStringLiteral("MD5BAD"), false).values(), (QList<int>{3}));
    EXPECT_TRUE(waitForError(QStringLiteral("MD5BAD"), -1));
}

// Signing out during a download leaves no partial file under the final
// name and the kept row says cancelled.
TEST_F(CloudFileTaskStoreTest, SignOutDuringADownloadLeavesNoPartialFileAndTheRowSaysCancelled)
{
    const QMap<QString, QByteArray> cloud{{QStringLiteral("slow.dat"), ftBytes(2000000, 500)}};
    ASSERT_TRUE(putAll(cloud));
    ASSERT_TRUE(store().addFault({{QStringLiteral("method"), QStringLiteral("GET")},
                                  {QStringLiteral("times"), 0},
                                  {QStringLiteral("rate"), 50000}}));
    std::vector<std::unique_ptr<CloudDraftFile>> owner;
    CloudDraft cloudDraft;
    cloudDraft.setDraftId(QStringLiteral("CANCEL1"));
    const QList<CloudDraftFile*> files = cloudFiles(QStringLiteral("CANCEL1"), cloud, owner);
    auto worker = startWorker([&] { tasks()->downloadDraft(nullptr, &cloudDraft, files, false, 1); });
    const QString target = stagingOf(QStringLiteral("CANCEL1")) + QStringLiteral("/slow.dat");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(target + QStringLiteral(".part")).size() > 0; }, kFtWaitMs));
    sync()->clear();
    ASSERT_TRUE(joinWorker(worker));
    ASSERT_TRUE(orv::test::filetask::ftWaitForStateJobs(kFtWaitMs));
    QTest::qWait(0);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(newestStatuses(QStringLiteral("CANCEL1"), false).value(target, -1),
              orv::app::DraftCloudFileTaskManager::kStatusCancelled);
    EXPECT_FALSE(statesSeen(QStringLiteral("CANCEL1"), false).contains(4));
}

// Without a client nothing is fetched: the files are marked failed and the
// draft's download ends as failed instead of staying "running".
TEST_F(CloudFileTaskStoreTest, WithoutAClientADownloadFailsInsteadOfStarting)
{
    QMap<QString, QByteArray> cloud{{QStringLiteral("a.dat"), ftBytes(100, 600)},
                                    {QStringLiteral("b.dat"), ftBytes(100, 600)},
                                    {QStringLiteral("c.dat"), ftBytes(100, 601)}};
    ASSERT_TRUE(putAll(cloud));
    ASSERT_TRUE(orv::test::serveStsCredentials(api, {}));
    OssManager::clearCredentialsCache();
    std::vector<std::unique_ptr<CloudDraftFile>> owner;
    CloudDraft cloudDraft;
    cloudDraft.setDraftId(QStringLiteral("NOCLIENT"));
    EXPECT_TRUE(download(nullptr, &cloudDraft, cloudFiles(QStringLiteral("NOCLIENT"), cloud, owner)));
    ASSERT_EQ(waitForState(QStringLiteral("NOCLIENT"), false, {3, 4}), 3);
    ASSERT_TRUE(orv::test::filetask::ftWaitForStateJobs(kFtWaitMs));
    EXPECT_EQ(requestsOf(QStringLiteral("GET")), 0);
    const QMap<QString, int> rows = newestStatuses(QStringLiteral("NOCLIENT"), false);
    EXPECT_EQ(rows.size(), 3);
    for (int status : rows)
        EXPECT_EQ(status, 3);
}

// Task states that cannot be written still end the draft: as a failure.
TEST_F(CloudFileTaskStoreTest, StatesThatCannotBeWrittenEndTheDownloadAsAFailure)
{
    QMap<QString, QByteArray> cloud{{QStringLiteral("a.dat"), ftBytes(100, 700)},
                                    {QStringLiteral("b.dat"), ftBytes(200, 701)}};
    ASSERT_TRUE(putAll(cloud));
    cli(QStringLiteral("CREATE TRIGGER ft_refuse BEFORE UPDATE ON cloud_draft_file_task "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    std::vector<std::unique_ptr<CloudDraftFile>> owner;
    CloudDraft cloudDraft;
    cloudDraft.setDraftId(QStringLiteral("NOWRITE"));
    EXPECT_TRUE(download(nullptr, &cloudDraft, cloudFiles(QStringLiteral("NOWRITE"), cloud, owner)));
    QString message;
    ASSERT_EQ(waitForState(QStringLiteral("NOWRITE"), false, {3, 4}, &message), 3);
    EXPECT_EQ(message, QStringLiteral("Failed to persist cloud draft download state"));
    EXPECT_TRUE(waitForError(QStringLiteral("NOWRITE"), 43, message));
    EXPECT_EQ(tasks()->getDraftState(QStringLiteral("NOWRITE")).first, 3);
}

// Starting one draft's upload leaves another draft's download running.
TEST_F(CloudFileTaskStoreTest, StartingAnUploadDoesNotStopAnotherDraftsDownload)
{
    const QMap<QString, QByteArray> cloud{{QStringLiteral("slow.dat"), ftBytes(400000, 800)}};
    ASSERT_TRUE(putAll(cloud));
    ASSERT_TRUE(store().addFault({{QStringLiteral("method"), QStringLiteral("GET")},
                                  {QStringLiteral("key"), keyOf(cloud[QStringLiteral("slow.dat")])},
                                  {QStringLiteral("times"), 1},
                                  {QStringLiteral("rate"), 100000}}));
    std::vector<std::unique_ptr<CloudDraftFile>> owner;
    CloudDraft cloudDraft;
    cloudDraft.setDraftId(QStringLiteral("OTHER"));
    const QList<CloudDraftFile*> files = cloudFiles(QStringLiteral("OTHER"), cloud, owner);
    bool downloaded = false;
    auto worker = startWorker([&] { downloaded = tasks()->downloadDraft(nullptr, &cloudDraft, files, false, 1); });
    const QString target = stagingOf(QStringLiteral("OTHER")) + QStringLiteral("/slow.dat");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(target + QStringLiteral(".part")); }, kFtWaitMs));

    DraftModel* draft = draftWith(QStringLiteral("meanwhile"), {{QStringLiteral("a.dat"), ftBytes(900, 801)}});
    ASSERT_TRUE(draft);
    EXPECT_EQ(upload(draft), qMakePair(true, 0));
    ASSERT_EQ(waitForState(draft->getId(), true, {3, 4}), 4);

    ASSERT_TRUE(joinWorker(worker));
    EXPECT_TRUE(downloaded);
    ASSERT_EQ(waitForState(QStringLiteral("OTHER"), false, {3, 4}), 4);
    EXPECT_EQ(ftSha256(target), fdSha(cloud[QStringLiteral("slow.dat")]));
}

} // namespace

namespace {

// The link of a key (anything after "?" dropped) fetches the object.
TEST_F(CloudFileTaskStoreTest, TheDownloadUrlOfAKeyFetchesItsObject)
{
    const QByteArray bytes = ftBytes(12345, 900);
    ASSERT_TRUE(store().putObject(bucket, keyOf(bytes), bytes));
    EXPECT_EQ(tasks()->getDownloadUrl(QString()), QString());
    const QString url = tasks()->getDownloadUrl(keyOf(bytes) + QStringLiteral("?x-oss-process=image/resize,w_10"));
    ASSERT_FALSE(url.isEmpty());
    EXPECT_FALSE(url.contains(QStringLiteral("x-oss-process")));
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString target = out.filePath(QStringLiteral("fetched"));
    QProcess curl;
    curl.start(QStringLiteral("curl"), {QStringLiteral("-sS"), QStringLiteral("-f"), QStringLiteral("-o"), target, url});
    ASSERT_TRUE(curl.waitForFinished(kFtWaitMs));
    EXPECT_EQ(curl.exitCode(), 0) << curl.readAllStandardError().toStdString();
    EXPECT_EQ(ftSha256(target), fdSha(bytes));
}

} // namespace

// Uploads of draft part files to the loopback object store: content keys
// and tags, rows of cloud_draft_file_task, shared and already stored
// content, retries, cut transfers, changed and unreadable files, and
// cancelling at sign-out.
#include "filetask_store_fixture.h"

#include "cloudDraft/common/CommonParams.h"

#include <QSignalSpy>

namespace {

using orv::app::DraftModel;
using orv::test::OssStoreRequest;
using orv::test::filetask::CloudFileTaskStoreTest;
using orv::test::filetask::FtLog;
using orv::test::filetask::ftBytes;
using orv::test::filetask::ftMd5Upper;
using orv::test::filetask::ftWrite;
using orv::test::filetask::kFtUserId;

TEST_F(CloudFileTaskStoreTest, UploadStoresEachPartFileUnderItsContentKeyWithItsTags)
{
    const QMap<QString, QByteArray> parts{
        {QStringLiteral("paint.dat"), ftBytes(3000, 1)},
        {QStringLiteral("layer/big.dat"), ftBytes(70000, 2)},
        {QStringLiteral("layer/one.dat"), ftBytes(1, 3)},
        {QStringLiteral("empty.dat"), QByteArray()},
        {QStringLiteral("sub/deep/d.dat"), ftBytes(500, 4)},
        {QStringLiteral("tmp_x"), ftBytes(40, 5)},
        {QStringLiteral("aTmpb"), ftBytes(41, 6)},
    };
    DraftModel* draft = draftWith(QStringLiteral("upload"), parts);
    ASSERT_TRUE(draft);
    const QString id = draft->getId();
    const QMap<QString, QByteArray> sent = uploadedFiles(draft);
    ASSERT_TRUE(sent.contains(QStringLiteral("sub/deep/d.dat")));
    ASSERT_FALSE(sent.contains(QStringLiteral("tmp_x")));
    QSignalSpy progress(sync(), &orv::app::CloudDraftImplManager::draftUploadProgressChanged);

    EXPECT_EQ(upload(draft), qMakePair(true, 0));
    ASSERT_EQ(waitForState(id, true, {3, 4}), 4);

    int nonEmpty = 0;
    for (auto it = sent.cbegin(); it != sent.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const QString key = keyOf(it.value());
        if (it.value().isEmpty()) {
            // Nothing to send for an empty file.
            EXPECT_EQ(answered(QStringLiteral("PUT"), key), 0);
            continue;
        }
        ++nonEmpty;
        const orv::test::OssStoredObject object = store().object(bucket, key);
        ASSERT_TRUE(object.exists);
        EXPECT_EQ(object.size, it.value().size());
        EXPECT_EQ(object.sha256, QString::fromLatin1(QCryptographicHash::hash(it.value(), QCryptographicHash::Sha256).toHex()));
        const QString sizeType = it.value().size() <= 65536 ? QStringLiteral("2") : QStringLiteral("1");
        EXPECT_EQ(object.tagging, QStringLiteral("type=57&userId=%1&sizeType=%2").arg(kFtUserId).arg(sizeType));
    }
    // Temporary names are neither tasks nor objects.
    EXPECT_FALSE(store().object(bucket, keyOf(parts[QStringLiteral("tmp_x")])).exists);
    EXPECT_FALSE(store().object(bucket, keyOf(parts[QStringLiteral("aTmpb")])).exists);

    // One row per file at least; the newest of each says done, with the
    // file's key and length.
    const QMap<QString, int> statuses = newestStatuses(id, true);
    EXPECT_EQ(statuses.size(), sent.size());
    for (auto it = sent.cbegin(); it != sent.cend(); ++it) {
        const QString path = QDir(draft->getPath()).absoluteFilePath(it.key());
        EXPECT_EQ(statuses.value(path, -1), 4) << it.key().toStdString();
        const QString row = cli(QStringLiteral("SELECT cloudPath || '|' || fileLength || '|' || md5 FROM cloud_draft_file_task "
                                               "WHERE localPath = '%1' ORDER BY id DESC LIMIT 1;")
                                    .arg(path));
        EXPECT_EQ(row, keyOf(it.value()) + QStringLiteral("|%1|").arg(it.value().size()) + ftMd5Upper(it.value()).toLower());
    }
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM cloud_draft_file_task WHERE localPath GLOB '*/aTmpb' "
                                 "OR localPath GLOB '*/tmp_x';")),
              QStringLiteral("0"));

    // Every stored file was announced; both progress values reached the end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return progress.count() >= nonEmpty; }, orv::test::filetask::kFtWaitMs));
    EXPECT_EQ(tasks()->getDraftSyncProgressV2(id), 100);
    EXPECT_EQ(tasks()->getDraftSyncProgress(id), 99);
    EXPECT_TRUE(tasks()->hasDraftTasks(id, true));
    EXPECT_FALSE(tasks()->hasDraftTasks(id, false));
    for (const OssStoreRequest& r : store().requests())
        EXPECT_EQ(r.auth, QStringLiteral("header")) << r.method.toStdString();
}

// Content-addressed keys: a file another draft already stored is not sent
// again, nor is anything of a draft uploaded a second time unchanged.
TEST_F(CloudFileTaskStoreTest, SharedAndAlreadyStoredContentIsNotSentAgain)
{
    const QByteArray shared = ftBytes(9000, 10);
    DraftModel* first = draftWith(QStringLiteral("first"), {{QStringLiteral("a.dat"), shared},
                                                           {QStringLiteral("b.dat"), ftBytes(800, 11)}});
    ASSERT_TRUE(first);
    EXPECT_EQ(upload(first), qMakePair(true, 0));
    ASSERT_EQ(waitForState(first->getId(), true, {3, 4}), 4);
    EXPECT_EQ(answered(QStringLiteral("PUT"), keyOf(shared)), 1);

    DraftModel* second = draftWith(QStringLiteral("second"), {{QStringLiteral("same.dat"), shared},
                                                             {QStringLiteral("c.dat"), ftBytes(700, 12)}});
    ASSERT_TRUE(second);
    ASSERT_TRUE(store().clearRequests());
    EXPECT_EQ(upload(second), qMakePair(true, 0));
    ASSERT_EQ(waitForState(second->getId(), true, {3, 4}), 4);
    EXPECT_EQ(answered(QStringLiteral("PUT"), keyOf(shared)), 0);
    EXPECT_EQ(answered(QStringLiteral("PUT"), keyOf(ftBytes(700, 12))), 1);
    EXPECT_EQ(newestStatuses(second->getId(), true).value(second->getPath() + QStringLiteral("/same.dat"), -1), 4);

    spy->clear();
    ASSERT_TRUE(store().clearRequests());
    EXPECT_EQ(upload(first), qMakePair(true, 0));
    ASSERT_EQ(waitForState(first->getId(), true, {3, 4}), 4);
    EXPECT_EQ(requestsOf(QStringLiteral("PUT")), 0);
}

// A store that keeps refusing: three immediate retries, then the tasks and
// the draft fail with the store's error, reported as a network error.
TEST_F(CloudFileTaskStoreTest, AFailingStoreGetsThreeRetriesThenTheDraftFails)
{
    const QByteArray bytes = ftBytes(2000, 20);
    DraftModel* draft = draftWith(QStringLiteral("refused"), {{QStringLiteral("a.dat"), bytes}});
    ASSERT_TRUE(draft);
    const QString id = draft->getId();
    const QString key = keyOf(bytes);
    ASSERT_TRUE(store().addFault({{QStringLiteral("method"), QStringLiteral("PUT")},
                                  {QStringLiteral("key"), key},
                                  {QStringLiteral("times"), 0},
                                  {QStringLiteral("status"), 500},
                                  {QStringLiteral("code"), QStringLiteral("InternalError")},
                                  {QStringLiteral("message"), QStringLiteral("store refuses")}}));

    EXPECT_EQ(upload(draft), qMakePair(true, 0));
    QString message;
    ASSERT_EQ(waitForState(id, true, {3, 4}, &message), 3);
    EXPECT_TRUE(message.contains(QStringLiteral("store refuses"))) << message.toStdString();
    ASSERT_TRUE(orv::test::filetask::ftWaitForStateJobs(orv::test::filetask::kFtWaitMs));
    EXPECT_EQ(tasks()->getDraftState(id).second, message);
    // Each retry reported as still running (the draft's other files add
    // running reports of their own), then the failure once; nothing after.
    const QList<int> seen = statesSeen(id, true);
    EXPECT_GE(seen.count(1), 3);
    EXPECT_EQ(seen.count(3), 1);
    EXPECT_EQ(seen.last(), 3);
    EXPECT_EQ(tasks()->getDraftState(id).first, 3);
    EXPECT_EQ(newestStatuses(id, true).value(draft->getPath() + QStringLiteral("/a.dat"), -1), 3);
    EXPECT_TRUE(waitForError(id, -1));
    EXPECT_FALSE(store().object(bucket, key).exists);
    // The first send and three retries; each try is the client's own few
    // attempts, the same number every time.
    int puts = 0;
    for (const orv::test::OssStoreRequest& r : store().requests())
        puts += (r.method == QStringLiteral("PUT") && r.key == key) ? 1 : 0;
    EXPECT_GE(puts, 4);
    EXPECT_EQ(puts % 4, 0) << puts;

    // Once the store accepts again, a retry of the draft completes it; the
    // space it checks is the stored record's.
    orv::app::CommonParams::instance()->saveDraftCloudStoreInfo(kFtUserId, 0, 0, 0, 0, QString(),
                                                               orv::test::filetask::kFtFreeSpace,
                                                               orv::test::filetask::kFtFreeSpace, 0);
    ASSERT_TRUE(store().clearFaults());
    spy->clear();
    bool retried = false;
    runOnWorker([&] { retried = tasks()->retryDraftTasks(id); });
    EXPECT_TRUE(retried);
    ASSERT_EQ(waitForState(id, true, {3, 4}), 4);
    EXPECT_TRUE(store().object(bucket, keyOf(bytes)).exists);
}

// The free cloud space bounds what is staged: exactly enough passes, one
// byte short fails with code -2 and leaves the space negative.
TEST_F(CloudFileTaskStoreTest, StagedCopiesMustFitTheFreeCloudSpace)
{
    DraftModel* draft = draftWith(QStringLiteral("space"), {{QStringLiteral("a.dat"), ftBytes(1000, 25)}});
    ASSERT_TRUE(draft);
    qint64 needed = 0;
    for (const QByteArray& bytes : uploadedFiles(draft))
        needed += bytes.size();
    sync()->setFreeSize(needed - 1);
    EXPECT_EQ(upload(draft), qMakePair(false, -2));
    EXPECT_EQ(sync()->getFreeSize(), -1);
    EXPECT_TRUE(waitForError(draft->getId(), 71, QStringLiteral("云盘空间不够")));
    EXPECT_EQ(requestsOf(QStringLiteral("PUT")), 0);
    EXPECT_FALSE(tasks()->hasDraftTasks(draft->getId(), true));

    sync()->setFreeSize(needed);
    EXPECT_EQ(upload(draft), qMakePair(true, 0));
    EXPECT_EQ(sync()->getFreeSize(), 0);
    ASSERT_EQ(waitForState(draft->getId(), true, {3, 4}), 4);
}

// A file recorded as a cloud file with the same content, key and size is
// neither staged nor sent; the recorded rows can be read back and cleared.
TEST_F(CloudFileTaskStoreTest, AFileRecordedInTheCloudIsNeitherStagedNorSent)
{
    const QByteArray bytes = ftBytes(3000, 26);
    DraftModel* draft = draftWith(QStringLiteral("recorded"), {{QStringLiteral("a.dat"), bytes}});
    ASSERT_TRUE(draft);
    const QString id = draft->getId();
    std::vector<std::unique_ptr<orv::app::CloudDraftFile>> owner;
    QMap<QString, QByteArray> all = uploadedFiles(draft);
    tasks()->saveDraftCloudFiles(id, cloudFiles(id, all, owner));
    for (const auto& file : owner)
        EXPECT_GT(file->getId(), 0);
    {
        const QList<orv::app::CloudDraftFile*> read = tasks()->getDraftCloudFiles(id);
        EXPECT_EQ(read.size(), all.size());
        qDeleteAll(read);
    }

    EXPECT_EQ(upload(draft), qMakePair(true, 0));
    ASSERT_EQ(waitForState(id, true, {3, 4}), 4);
    EXPECT_EQ(requestsOf(QStringLiteral("PUT")), 0);
    EXPECT_FALSE(QFileInfo::exists(tasks()->getUploadTmpPath(id, draft->getPath() + QStringLiteral("/a.dat"))));
    EXPECT_EQ(cli(QStringLiteral("SELECT status || '|' || currentLength FROM cloud_draft_file_task WHERE localPath = '%1' "
                                 "ORDER BY id DESC LIMIT 1;")
                      .arg(draft->getPath() + QStringLiteral("/a.dat"))),
              QStringLiteral("4|3000"));

    tasks()->clearDraftCloudFiles(id);
    const QList<orv::app::CloudDraftFile*> none = tasks()->getDraftCloudFiles(id);
    EXPECT_TRUE(none.isEmpty());
    qDeleteAll(none);
}

// A renamed draft's tasks and state move to the new id.
TEST_F(CloudFileTaskStoreTest, RenamingMovesTheTasksAndStateToTheNewId)
{
    DraftModel* draft = draftWith(QStringLiteral("rename"), {{QStringLiteral("a.dat"), ftBytes(500, 27)}});
    ASSERT_TRUE(draft);
    const QString id = draft->getId();
    EXPECT_EQ(upload(draft), qMakePair(true, 0));
    ASSERT_EQ(waitForState(id, true, {3, 4}), 4);
    ASSERT_TRUE(orv::test::filetask::ftWaitForStateJobs(orv::test::filetask::kFtWaitMs));
    tasks()->renameDraftTasks(id, QStringLiteral("RENAMED"));
    EXPECT_FALSE(tasks()->hasDraftTasks(id, true));
    EXPECT_TRUE(tasks()->hasDraftTasks(QStringLiteral("RENAMED"), true));
    EXPECT_EQ(tasks()->getDraftState(QStringLiteral("RENAMED")).first, 4);
    EXPECT_EQ(tasks()->getDraftState(id).first, 0);
    EXPECT_EQ(newestStatuses(QStringLiteral("RENAMED"), true).value(draft->getPath() + QStringLiteral("/a.dat"), -1), 4);
}

// Cut uploads resume and store the right bytes.
TEST_F(CloudFileTaskStoreTest, ACutUploadIsResentAndStoresTheRightBytes)
{
    const QByteArray bytes = ftBytes(300000, 30);
    DraftModel* draft = draftWith(QStringLiteral("cut"), {{QStringLiteral("a.dat"), bytes}});
    ASSERT_TRUE(draft);
    ASSERT_TRUE(store().addFault({{QStringLiteral("method"), QStringLiteral("PUT")},
                                  {QStringLiteral("key"), keyOf(bytes)},
                                  {QStringLiteral("times"), 2},
                                  {QStringLiteral("cut_after"), 70001}}));
    EXPECT_EQ(upload(draft), qMakePair(true, 0));
    ASSERT_EQ(waitForState(draft->getId(), true, {3, 4}), 4);
    // Two cut sends, then a whole one.
    int cut = 0;
    for (const orv::test::OssStoreRequest& r : store().requests())
        cut += (r.method == QStringLiteral("PUT") && r.key == keyOf(bytes) && r.status == 0) ? 1 : 0;
    EXPECT_EQ(cut, 2);
    const orv::test::OssStoredObject object = store().object(bucket, keyOf(bytes));
    ASSERT_TRUE(object.exists);
    EXPECT_EQ(object.sha256, QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
}

// The file that is sent is the staged copy, and its key names its bytes,
// even when the draft's file changed between the scan and the copy.
TEST_F(CloudFileTaskStoreTest, TheKeyIsTheMd5OfTheStagedCopyThatIsSent)
{
    const QByteArray scanned = ftBytes(4000, 40);
    const QByteArray copied = ftBytes(4100, 41);
    DraftModel* draft = draftWith(QStringLiteral("changed"), {{QStringLiteral("restaged.dat"), scanned}});
    ASSERT_TRUE(draft);
    const QString path = draft->getPath() + QStringLiteral("/restaged.dat");
    std::atomic<bool> rewritten{false};
    {
        // The scan's last line comes after every file was hashed and before
        // any is copied: the file changes right there.
        FtLog log([&](const QString& line) {
            if (!rewritten && line.contains(QStringLiteral("扫描文件")) && line.contains(QStringLiteral("restaged.dat"))) {
                rewritten = true;
                ftWrite(path, copied);
            }
        });
        EXPECT_EQ(upload(draft), qMakePair(true, 0));
    }
    ASSERT_TRUE(rewritten.load());
    ASSERT_EQ(waitForState(draft->getId(), true, {3, 4}), 4);
    const orv::test::OssStoredObject object = store().object(bucket, keyOf(copied));
    ASSERT_TRUE(object.exists);
    EXPECT_EQ(object.sha256, QString::fromLatin1(QCryptographicHash::hash(copied, QCryptographicHash::Sha256).toHex()));
    EXPECT_FALSE(store().object(bucket, keyOf(scanned)).exists);
    EXPECT_EQ(cli(QStringLiteral("SELECT cloudPath FROM cloud_draft_file_task WHERE localPath = '%1' ORDER BY id DESC LIMIT 1;")
                      .arg(path)),
              keyOf(copied));
}

// A staged copy that changes while it is being sent is caught; the bytes
// under its key are never a mix.
TEST_F(CloudFileTaskStoreTest, AFileChangedDuringItsUploadIsDetected)
{
    const QByteArray bytes = ftBytes(400000, 50);
    DraftModel* draft = draftWith(QStringLiteral("moving"), {{QStringLiteral("a.dat"), bytes}});
    ASSERT_TRUE(draft);
    const QString id = draft->getId();
    ASSERT_TRUE(store().addFault({{QStringLiteral("method"), QStringLiteral("PUT")},
                                  {QStringLiteral("key"), keyOf(bytes)},
                                  {QStringLiteral("times"), 1},
                                  {QStringLiteral("rate"), 100000}}));
    QPair<bool, int> result{false, -99};
    auto worker = startWorker([&] { result = tasks()->uploadDraft(draft, false); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return storeIsReceiving(); }, orv::test::filetask::kFtWaitMs));
    const QString staged = tasks()->getUploadTmpPath(id, draft->getPath() + QStringLiteral("/a.dat"));
    {
        QFile file(staged);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("changed while sent");
    }
    ASSERT_TRUE(joinWorker(worker));
    EXPECT_EQ(result, qMakePair(true, 0));
    QString message;
    ASSERT_EQ(waitForState(id, true, {3, 4}, &message), 3);
    EXPECT_FALSE(message.isEmpty());
    const orv::test::OssStoredObject object = store().object(bucket, keyOf(bytes));
    if (object.exists) {
        EXPECT_EQ(object.sha256, QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    }
}

// A file that cannot be read has no content key: the draft's scan fails and
// nothing is sent.
TEST_F(CloudFileTaskStoreTest, AnUnreadableFileFailsTheScanOfItsDraft)
{
    // A kernel attribute that can be written but not read, even by root.
    const QString unreadable = QStringLiteral("/sys/bus/pci/rescan");
    QFile probe(unreadable);
    if (!QFileInfo(unreadable).isFile() || probe.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "no unreadable regular file on this system";
    DraftModel* draft = draftWith(QStringLiteral("unreadable"), {{QStringLiteral("a.dat"), ftBytes(100, 60)}});
    ASSERT_TRUE(draft);
    ASSERT_TRUE(QFile::link(unreadable, draft->getPath() + QStringLiteral("/locked.dat")));
    EXPECT_EQ(upload(draft), qMakePair(false, 0));
    EXPECT_TRUE(waitForError(draft->getId(), 43));
    EXPECT_EQ(requestsOf(QStringLiteral("PUT")), 0);
    EXPECT_FALSE(store().object(bucket, QStringLiteral("draft/%1/").arg(kFtUserId)).exists);
    EXPECT_FALSE(tasks()->hasDraftTasks(draft->getId(), true));
}

// Signing out while a part file is being sent aborts it; the kept row says
// cancelled and the store holds nothing under the key.
TEST_F(CloudFileTaskStoreTest, SignOutDuringAnUploadCancelsItAndTheRowSaysSo)
{
    const QByteArray bytes = ftBytes(2000000, 70);
    DraftModel* draft = draftWith(QStringLiteral("cancel"), {{QStringLiteral("a.dat"), bytes}});
    ASSERT_TRUE(draft);
    ASSERT_TRUE(store().addFault({{QStringLiteral("method"), QStringLiteral("PUT")},
                                  {QStringLiteral("key"), keyOf(bytes)},
                                  {QStringLiteral("times"), 0},
                                  {QStringLiteral("rate"), 50000}}));
    QPair<bool, int> result{false, -99};
    auto worker = startWorker([&] { result = tasks()->uploadDraft(draft, false); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return storeIsReceiving(); }, orv::test::filetask::kFtWaitMs));
    sync()->clear();
    ASSERT_TRUE(joinWorker(worker));
    ASSERT_TRUE(orv::test::filetask::ftWaitForStateJobs(orv::test::filetask::kFtWaitMs));
    QTest::qWait(0);
    EXPECT_EQ(newestStatuses(draft->getId(), true).value(draft->getPath() + QStringLiteral("/a.dat"), -1),
              orv::app::DraftCloudFileTaskManager::kStatusCancelled);
    EXPECT_FALSE(store().object(bucket, keyOf(bytes)).exists);
    EXPECT_FALSE(tasks()->hasDraftTasks(draft->getId(), true));
    EXPECT_FALSE(statesSeen(draft->getId(), true).contains(4));
}

// Clearing a draft's upload while a file is being sent stops that send; the
// draft's rows go and nothing more is reported for it.
TEST_F(CloudFileTaskStoreTest, ClearingAnUploadStopsItsSendAndDeletesItsRows)
{
    const QByteArray bytes = ftBytes(1500000, 75);
    DraftModel* draft = draftWith(QStringLiteral("cleared"), {{QStringLiteral("a.dat"), bytes}});
    ASSERT_TRUE(draft);
    const QString id = draft->getId();
    ASSERT_TRUE(store().addFault({{QStringLiteral("method"), QStringLiteral("PUT")},
                                  {QStringLiteral("key"), keyOf(bytes)},
                                  {QStringLiteral("times"), 0},
                                  {QStringLiteral("rate"), 50000}}));
    QPair<bool, int> result{false, -99};
    auto worker = startWorker([&] { result = tasks()->uploadDraft(draft, false); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return storeIsReceiving(); }, orv::test::filetask::kFtWaitMs));
    tasks()->clearDraftTasks(id, true);
    EXPECT_FALSE(tasks()->hasDraftTasks(id, true));
    ASSERT_TRUE(joinWorker(worker));
    EXPECT_EQ(result, qMakePair(true, 0));
    ASSERT_TRUE(orv::test::filetask::ftWaitForStateJobs(orv::test::filetask::kFtWaitMs));
    QTest::qWait(0);
    ASSERT_TRUE(orv::test::filetask::ftWaitForStateJobs(orv::test::filetask::kFtWaitMs));
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM cloud_draft_file_task WHERE draftId = '%1';").arg(id)),
              QStringLiteral("0"));
    EXPECT_FALSE(store().object(bucket, keyOf(bytes)).exists);
    EXPECT_FALSE(statesSeen(id, true).contains(4));
    EXPECT_FALSE(statesSeen(id, true).contains(3));
}

// Without credentials nothing starts: the upload says so at once.
TEST_F(CloudFileTaskStoreTest, WithoutAClientAnUploadDoesNotStart)
{
    ASSERT_TRUE(orv::test::serveStsCredentials(api, {}));
    OssManager::clearCredentialsCache();
    DraftModel* draft = draftWith(QStringLiteral("noclient"), {{QStringLiteral("a.dat"), ftBytes(100, 80)}});
    ASSERT_TRUE(draft);
    EXPECT_EQ(upload(draft), qMakePair(false, -3));
    EXPECT_EQ(requestsOf(QStringLiteral("PUT")), 0);
    EXPECT_FALSE(tasks()->hasDraftTasks(draft->getId(), true));
}

} // namespace

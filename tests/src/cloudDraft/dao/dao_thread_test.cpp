// The database from several threads: records of worker reads belong to the
// GUI thread, concurrent writers lose nothing, a writer waits out another
// connection's lock, and threads that come and go get working connections.

#include "cloud_db_fixture.h"

#include "cloudDraft/dao/CloudDraftDao.h"
#include "cloudDraft/dao/CloudDraftDaoManager.h"
#include "cloudDraft/dao/CloudDraftFolderDao.h"
#include "cloudDraft/dao/DraftCloudFileTaskDao.h"
#include "cloudDraft/dao/DraftCloudServiceRecordDao.h"
#include "cloudDraft/manager/CloudDraftImplManager.h"
#include "cloudDraft/model/CloudDraft.h"
#include "cloudDraft/model/CloudDraftFileTask.h"
#include "cloudDraft/model/CloudDraftFolder.h"
#include "cloudDraft/model/DraftAndFolderModifyRecord.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <memory>

using namespace orv::test::clouddb;
using namespace orv::app;

namespace {

class CloudDaoThreadTest : public CloudDbTest {
protected:
    void SetUp() override
    {
        CloudDbTest::SetUp();
        ASSERT_TRUE(init());
    }

    // Runs work on a new thread and lets the GUI thread serve it until the
    // thread has ended.
    bool runOnNewThread(const std::function<void()>& work)
    {
        std::unique_ptr<QThread> thread(QThread::create(work));
        thread->start();
        return waitUntil([&] { return thread->isFinished(); });
    }

    static bool writeOne(const QString& id)
    {
        CloudDraft draft;
        draft.setDraftId(id);
        draft.setUserId(7);
        draft.setTitle(trickyText());
        return CloudDraftDaoManager::instance()->getCloudDraftDao()->insertOrUpdateCloudDrafts({&draft});
    }
};

bool thrOnlyMainConnectionLeft()
{
    for (const QString& name : QSqlDatabase::connectionNames()) {
        if (name.startsWith(QLatin1String(CloudDraftDbManager::kConnectionName) + QStringLiteral("0x")))
            return false;
    }
    return true;
}

} // namespace

TEST_F(CloudDaoThreadTest, WorkerReadsMakeRecordsOnTheGuiThread)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(writeOne(QStringLiteral("d'%1").arg(i)));
    CloudDraftFolder folder;
    folder.setId(QStringLiteral("f'1"));
    folder.setUserId(7);
    ASSERT_TRUE(CloudDraftDaoManager::instance()->getCloudDraftFolderDao()->insertOrUpdateDraftFolders({&folder}));

    QList<CloudDraft*> drafts;
    CloudDraft* single = nullptr;
    QList<CloudDraftFolder*> folders;
    QThread* worker = nullptr;
    ASSERT_TRUE(runOnNewThread([&] {
        worker = QThread::currentThread();
        drafts = CloudDraftDaoManager::instance()->getCloudDraftDao()->getCloudDraftList(7);
        single = CloudDraftDaoManager::instance()->getCloudDraftDao()->getCloudDraft(7, QStringLiteral("d'1"));
        folders = CloudDraftDaoManager::instance()->getCloudDraftFolderDao()->getCloudDraftFolderList(7);
    }));
    ASSERT_EQ(drafts.size(), 3);
    ASSERT_TRUE(single);
    ASSERT_EQ(folders.size(), 1);
    QThread* gui = QCoreApplication::instance()->thread();
    EXPECT_NE(worker, gui);
    for (CloudDraft* draft : drafts) {
        EXPECT_EQ(draft->thread(), gui);
        // The worker frees them: no child list of the GUI thread's is touched.
        EXPECT_EQ(draft->parent(), nullptr);
        EXPECT_EQ(draft->getTitle(), trickyText());
    }
    EXPECT_EQ(single->thread(), gui);
    EXPECT_EQ(single->parent(), nullptr);
    EXPECT_EQ(single->getDraftId(), QStringLiteral("d'1"));
    EXPECT_EQ(folders[0]->thread(), gui);
    EXPECT_EQ(folders[0]->getId(), QStringLiteral("f'1"));
    qDeleteAll(drafts);
    delete single;
    qDeleteAll(folders);
}

// A worker reads and frees records while the GUI thread keeps giving the
// manager children and taking them away, as its sync states do: the two
// never change one child list at once.
TEST_F(CloudDaoThreadTest, AWorkerFreesItsRecordsWhileTheGuiThreadChangesTheManagersChildren)
{
    ASSERT_TRUE(writeOne(QStringLiteral("d'1")));
    constexpr int kReads = 300;
    std::atomic<int> reads{0};
    std::unique_ptr<QThread> worker(QThread::create([&] {
        CloudDraftDao* dao = CloudDraftDaoManager::instance()->getCloudDraftDao();
        for (int i = 0; i < kReads; ++i) {
            CloudDraft* record = dao->getCloudDraft(7, QStringLiteral("d'1"));
            if (record)
                ++reads;
            delete record;
        }
    }));
    worker->start();
    CloudDraftImplManager* manager = CloudDraftImplManager::instance();
    // The worker's reads are made on this thread: it serves them between
    // its changes.
    const QDeadlineTimer deadline(kWaitMs);
    while (!worker->isFinished() && !deadline.hasExpired()) {
        for (int i = 0; i < 200; ++i)
            delete new QObject(manager);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(worker->wait(QDeadlineTimer(kWaitMs)));
    EXPECT_EQ(reads.load(), kReads);
}

// Two worker threads and the GUI thread write at the same time; every call
// succeeds and every row is there.
TEST_F(CloudDaoThreadTest, ConcurrentWritersLoseNoRow)
{
    constexpr int kPerWriter = 60;
    std::atomic<int> failures{0};
    const auto writer = [&failures](const QString& prefix) {
        return [&failures, prefix] {
            for (int i = 0; i < kPerWriter; ++i) {
                const QString id = QStringLiteral("%1'%2").arg(prefix).arg(i);
                if (!writeOne(id))
                    ++failures;
                CloudDraftFileTask task;
                task.setUserId(7);
                task.setDraftId(id);
                const QList<qint64> ids =
                    CloudDraftDaoManager::instance()->getDraftCloudFileTaskDao()->insertDraftFileTasks({&task, &task});
                if (ids.size() != 2 || ids[0] <= 0 || ids[1] <= 0)
                    ++failures;
                DraftAndFolderModifyRecord edit;
                edit.setUserId(7);
                edit.setParam1(id);
                if (CloudDraftDaoManager::instance()->getDraftCloudServiceRecordDao()->insertModifyRecord(&edit) <= 0)
                    ++failures;
            }
        };
    };
    std::unique_ptr<QThread> first(QThread::create(writer(QStringLiteral("one"))));
    std::unique_ptr<QThread> second(QThread::create(writer(QStringLiteral("two"))));
    first->start();
    second->start();
    writer(QStringLiteral("gui"))();
    ASSERT_TRUE(waitUntil([&] { return first->isFinished() && second->isFinished(); }));
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM cloud_draft")), QString::number(3 * kPerWriter));
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM cloud_draft_file_task")), QString::number(2 * 3 * kPerWriter));
    EXPECT_EQ(cli(QStringLiteral("SELECT count(DISTINCT param1) FROM draft_and_folder_modify_record")),
              QString::number(3 * kPerWriter));
}

// A writer that writes back to back, each transaction as slow as on a slow
// disk, leaves the lock free only for moments between them. Another writer
// still gets the next turn instead of missing them all until its time-out.
TEST_F(CloudDaoThreadTest, AWriterWritingBackToBackLetsAnotherWriterIn)
{
    std::atomic<bool> othersDone{false};
    std::atomic<int> transactions{0};
    std::unique_ptr<QThread> busy(QThread::create([&] {
        QSqlDatabase db = CloudDraftDbManager::instance()->database();
        const QDeadlineTimer deadline(kWaitMs);
        while (!othersDone && !deadline.hasExpired()) {
            if (!CloudDraftDbManager::beginWrite(db))
                continue;
            // Holds the lock as a slow commit would.
            QThread::msleep(20);
            if (CloudDraftDbManager::commit(db))
                ++transactions;
        }
    }));
    busy->start();
    ASSERT_TRUE(waitUntil([&] { return transactions.load() > 0; }));
    EXPECT_TRUE(writeOne(QStringLiteral("other'1")));
    DraftAndFolderModifyRecord edit;
    edit.setUserId(7);
    EXPECT_GT(CloudDraftDaoManager::instance()->getDraftCloudServiceRecordDao()->insertModifyRecord(&edit), 0);
    othersDone = true;
    ASSERT_TRUE(waitUntil([&] { return busy->isFinished(); }));
    EXPECT_EQ(cli(QStringLiteral("SELECT draftId FROM cloud_draft")), QStringLiteral("other'1"));
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM draft_and_folder_modify_record")), QStringLiteral("1"));
}

// Another connection holds the write lock for a while: the program's
// writers wait for it and then succeed instead of reporting a locked
// database.
TEST_F(CloudDaoThreadTest, WriterWaitsForAnotherConnectionsLock)
{
    QProcess holder;
    holder.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), dbPath()});
    ASSERT_TRUE(holder.waitForStarted(kWaitMs));
    holder.write("BEGIN EXCLUSIVE;\n"
                 "INSERT INTO cloud_draft (draftId, userId, isDelete) VALUES ('held', 7, 0);\n"
                 ".print locked\n"
                 ".shell sleep 1\n"
                 "COMMIT;\n"
                 ".print released\n");
    holder.closeWriteChannel();
    QString said;
    ASSERT_TRUE(waitUntil([&] {
        said += QString::fromUtf8(holder.readAllStandardOutput());
        return said.contains(QStringLiteral("locked"));
    }));

    std::atomic<int> failures{0};
    ASSERT_TRUE(runOnNewThread([&] {
        if (!writeOne(QStringLiteral("waited'1")))
            ++failures;
        CloudDraftFolder folder;
        folder.setId(QStringLiteral("f'w"));
        folder.setUserId(7);
        if (!CloudDraftDaoManager::instance()->getCloudDraftFolderDao()->insertOrUpdateDraftFolders({&folder}))
            ++failures;
        DraftAndFolderModifyRecord edit;
        edit.setUserId(7);
        if (CloudDraftDaoManager::instance()->getDraftCloudServiceRecordDao()->insertModifyRecord(&edit) <= 0)
            ++failures;
        if (!CloudDraftDaoManager::instance()->getDraftCloudFileTaskDao()->updateDraftFileTaskStates({{1, 1, 1}}))
            ++failures;
    }));
    EXPECT_EQ(failures.load(), 0);
    ASSERT_TRUE(waitUntil([&] { return holder.state() == QProcess::NotRunning; }));
    said += QString::fromUtf8(holder.readAllStandardOutput());
    EXPECT_EQ(holder.exitCode(), 0) << holder.readAllStandardError().toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("released")));
    EXPECT_EQ(column(QStringLiteral("SELECT draftId FROM cloud_draft ORDER BY draftId")),
              (QStringList{"held", "waited'1"}));
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM cloud_draft_folder")), QStringLiteral("1"));
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM draft_and_folder_modify_record")), QStringLiteral("1"));
}

// Pool threads expire and new ones start: each gets a connection that
// works, and the connection of an ended thread is gone with it.
TEST_F(CloudDaoThreadTest, ThreadsThatEndAndStartGetWorkingConnections)
{
    QThreadPool pool;
    pool.setExpiryTimeout(1);
    QStringList names;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::atomic<bool> done{false};
        std::atomic<bool> wrote{false};
        QString name;
        pool.start([&] {
            name = CloudDraftDbManager::instance()->database().connectionName();
            wrote = writeOne(QStringLiteral("pool'%1").arg(round));
            done = true;
        });
        ASSERT_TRUE(waitUntil([&] { return done.load(); }));
        EXPECT_TRUE(wrote.load());
        EXPECT_FALSE(names.contains(name));
        names.append(name);
        // The thread expires; its connection goes with it.
        ASSERT_TRUE(waitUntil([&] { return !QSqlDatabase::connectionNames().contains(name); }));
    }
    for (int round = 0; round < 3; ++round)
        ASSERT_TRUE(runOnNewThread([round] { EXPECT_TRUE(writeOne(QStringLiteral("thread'%1").arg(round))); }));
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM cloud_draft")), QStringLiteral("6"));
    ASSERT_TRUE(waitUntil(&thrOnlyMainConnectionLeft));
}

// A thread that keeps running follows the database when the data root
// changes and the database is created again.
TEST_F(CloudDaoThreadTest, LongLivedThreadFollowsTheDatabaseToANewRoot)
{
    QThread thread;
    QObject context;
    context.moveToThread(&thread);
    thread.start();
    const auto onThread = [&](const std::function<void()>& work) {
        QMetaObject::invokeMethod(&context, work, Qt::BlockingQueuedConnection);
    };
    bool wrote = false;
    onThread([&] { wrote = writeOne(QStringLiteral("first")); });
    EXPECT_TRUE(wrote);
    EXPECT_EQ(cli(QStringLiteral("SELECT draftId FROM cloud_draft")), QStringLiteral("first"));

    QTemporaryDir second;
    ASSERT_TRUE(second.isValid());
    useRoot(second.path());
    ASSERT_TRUE(init());
    onThread([&] { wrote = writeOne(QStringLiteral("second")); });
    EXPECT_TRUE(wrote);
    EXPECT_EQ(cli(QStringLiteral("SELECT draftId FROM cloud_draft")), QStringLiteral("second"));

    thread.quit();
    ASSERT_TRUE(waitUntil([&] { return thread.isFinished(); }));
}

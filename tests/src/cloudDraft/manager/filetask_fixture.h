#pragma once

// The file task manager's tests: the engine's draft store in a work root of
// its own (drafts and the staging folders), the cloud draft database in a
// settings root of its own, a signed-in user, and helpers to run the
// manager's blocking calls on a worker while the GUI thread delivers the
// transfer callbacks.

#include "../../manager/store_fixture.h"
#include "../dao/cloud_db_fixture.h"

#include "cloudDraft/common/CommonParams.h"
#include "cloudDraft/manager/CloudDraftImplManager.h"
#include "cloudDraft/manager/DraftCloudFileTaskManager.h"
#include "cloudDraft/model/ListPairs.h"
#include "component/DraftModel.h"
#include "helper/SettingsHelper.h"
#include "helper/UserHelper.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace orv::test::filetask {

constexpr int kFtWaitMs = 120000;
constexpr int kFtUserId = 4242;
constexpr qint64 kFtFreeSpace = qint64(1) << 40;

// Waits for the file task manager's state jobs with the GUI thread's events
// running: a job may need the GUI thread (records are made there), and a
// GUI thread blocked in the wait would hold it until the deadline.
inline bool ftWaitForStateJobs(int deadlineMs)
{
    return QTest::qWaitFor(
        [] { return orv::app::DraftCloudFileTaskManager::instance()->waitForStateJobs(0); }, deadlineMs);
}

inline QByteArray ftSha256(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

inline QString ftMd5Upper(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()).toUpper();
}

// Bytes that differ from file to file and do not compress to nothing.
inline QByteArray ftBytes(qint64 size, quint32 seed)
{
    QByteArray out(size, Qt::Uninitialized);
    quint32 x = seed * 2654435761u + 1u;
    for (qint64 i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[i] = char(x & 0xff);
    }
    return out;
}

inline bool ftWrite(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

class CloudFileTaskTest : public orv::test::DraftStoreTest {
protected:
    void SetUp() override
    {
        DraftStoreTest::SetUp();
        ASSERT_TRUE(m_settingsRoot.isValid());
        m_savedRoot = SettingsHelper::instance()->rootDir();
        SettingsHelper::instance()->setRootDir(m_settingsRoot.path());
        ASSERT_TRUE(sync()->initDatabase());
        UserHelper* session = UserHelper::instance();
        m_oldUser = session->user();
        m_oldLogin = session->isLogin();
        // Another test may have tied the process-wide parameters to a session
        // of its own.
        orv::app::CommonParams::instance()->setUserSession(session);
        session->setUser(QJsonObject{{QStringLiteral("id"), kFtUserId}});
        session->setIsLogin(true);
        ASSERT_EQ(orv::app::CommonParams::instance()->getUserId(), kFtUserId);
        sync()->clear();
        // The save worker learns the free cloud space before each upload.
        sync()->setFreeSize(kFtFreeSpace);
        spy = std::make_unique<QSignalSpy>(sync(), &orv::app::CloudDraftImplManager::draftTransferStateChanged);
        // A receiver connected directly hears every state on the manager's
        // own thread, never on a worker's (the spy's list is read here).
        offThreadStates = std::make_shared<std::atomic<int>>(0);
        offThreadWatch = QObject::connect(
            sync(), &orv::app::CloudDraftImplManager::draftTransferStateChanged, sync(),
            [counter = offThreadStates] {
                if (QThread::currentThread() != orv::app::CloudDraftImplManager::instance()->thread())
                    ++*counter;
            },
            Qt::DirectConnection);
    }

    void TearDown() override
    {
        QObject::disconnect(offThreadWatch);
        EXPECT_EQ(offThreadStates->load(), 0) << "transfer states emitted on a worker thread";
        spy.reset();
        sync()->clear();
        // A list read of this test (a sign-in starts one) leaves the next
        // merge a full one; the next test starts from the plain merge.
        EXPECT_TRUE(QTest::qWaitFor([] { return !orv::app::CloudDraftImplManager::instance()->isSyncCloud(); }, kFtWaitMs));
        sync()->setNeedHandleConflict(false);
        ftWaitForStateJobs(kFtWaitMs);
        // Let the queued callbacks and frees of this test run before the next.
        QTest::qWait(0);
        UserHelper* session = UserHelper::instance();
        session->setUser(m_oldUser);
        session->setIsLogin(m_oldLogin);
        SettingsHelper::instance()->setRootDir(m_savedRoot);
        DraftStoreTest::TearDown();
    }

    static orv::app::CloudDraftImplManager* sync() { return orv::app::CloudDraftImplManager::instance(); }
    static orv::app::DraftCloudFileTaskManager* tasks() { return orv::app::DraftCloudFileTaskManager::instance(); }

    // A worker that runs while the test goes on; joined by the caller. One
    // left running (a failed assertion) is stopped by a sign-out and joined.
    class FtWorker {
    public:
        explicit FtWorker(const std::function<void()>& work) : m_thread(QThread::create(work)) { m_thread->start(); }
        ~FtWorker()
        {
            if (!m_thread->isFinished()) {
                orv::app::CloudDraftImplManager::instance()->clear();
                if (!QTest::qWaitFor([this] { return m_thread->isFinished(); }, kFtWaitMs))
                    ADD_FAILURE() << "a worker did not end after the sign-out";
            }
            m_thread->wait();
        }
        bool join()
        {
            return QTest::qWaitFor([this] { return m_thread->isFinished(); }, kFtWaitMs) && m_thread->wait();
        }

    private:
        std::unique_ptr<QThread> m_thread;
    };
    static std::unique_ptr<FtWorker> startWorker(const std::function<void()>& work)
    {
        return std::make_unique<FtWorker>(work);
    }
    static bool joinWorker(std::unique_ptr<FtWorker>& worker) { return worker->join(); }

    // Runs work on a thread of its own and lets the GUI thread run until it
    // has ended.
    static void runOnWorker(const std::function<void()>& work)
    {
        FtWorker worker(work);
        ASSERT_TRUE(worker.join()) << "worker did not end";
    }

    // The first state change of the draft in one direction to one of the
    // states; -1 when none came in time.
    int waitForState(const QString& draftId, bool isUpload, QList<int> states, QString* message = nullptr)
    {
        int found = -1;
        (void)QTest::qWaitFor(
            [&] {
                for (const QList<QVariant>& call : std::as_const(*spy)) {
                    if (call.at(0).toString() == draftId && call.at(1).toBool() == isUpload
                        && states.contains(call.at(2).toInt())) {
                        found = call.at(2).toInt();
                        if (message)
                            *message = call.at(3).toString();
                        return true;
                    }
                }
                return false;
            },
            kFtWaitMs);
        return found;
    }

    QList<int> statesSeen(const QString& draftId, bool isUpload)
    {
        QList<int> out;
        for (const QList<QVariant>& call : std::as_const(*spy)) {
            if (call.at(0).toString() == draftId && call.at(1).toBool() == isUpload)
                out.append(call.at(2).toInt());
        }
        return out;
    }

    // Waits for the draft's recorded error to have the code (and message).
    bool waitForError(const QString& draftId, int code, const QString& message = QString())
    {
        return QTest::qWaitFor(
            [&] {
                const orv::app::IntStringPair* error = sync()->getCloudDraftSyncError(draftId);
                return error && error->getFirst() == code && (message.isEmpty() || error->getSecond() == message);
            },
            kFtWaitMs);
    }

    QString dbPath() const { return m_settingsRoot.path() + QStringLiteral("/db/orvina.db"); }
    QString cli(const QString& statements)
    {
        return orv::test::clouddb::sqliteCli(dbPath(), {}, statements).trimmed();
    }
    QJsonArray rows(const QString& select)
    {
        const QString out = orv::test::clouddb::sqliteCli(dbPath(), {QStringLiteral("-json")}, select).trimmed();
        if (out.isEmpty())
            return {};
        return QJsonDocument::fromJson(out.toUtf8()).array();
    }
    // Newest row per local path of a draft and direction: path -> status.
    QMap<QString, int> newestStatuses(const QString& draftId, bool isUpload)
    {
        QMap<QString, int> out;
        const QJsonArray list = rows(
            QStringLiteral("SELECT localPath, status FROM cloud_draft_file_task WHERE draftId = '%1' AND isUpload = %2 "
                           "AND id IN (SELECT MAX(id) FROM cloud_draft_file_task WHERE draftId = '%1' AND isUpload = %2 "
                           "GROUP BY localPath);")
                .arg(draftId)
                .arg(isUpload ? 1 : 0));
        for (const QJsonValue& row : list)
            out.insert(row[QStringLiteral("localPath")].toString(), row[QStringLiteral("status")].toInt());
        return out;
    }

    std::unique_ptr<QSignalSpy> spy;
    std::shared_ptr<std::atomic<int>> offThreadStates;
    QMetaObject::Connection offThreadWatch;

private:
    QTemporaryDir m_settingsRoot;
    QString m_savedRoot;
    QJsonObject m_oldUser;
    bool m_oldLogin = false;
};

} // namespace orv::test::filetask

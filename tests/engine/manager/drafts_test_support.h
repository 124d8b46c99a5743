#pragma once

#include "Database.h"
#include "DraftEntity.h"
#include "DraftManager.h"
#include "DraftRuntime.h"
#include "common/FileHelper.h"

#include <google/protobuf/message_lite.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace orv::test {

// A record's wire bytes.
inline QByteArray bytesOf(const google::protobuf::MessageLite& record)
{
    return QByteArray::fromStdString(record.SerializeAsString());
}

// A record read back from its file; bytes that do not parse fail the test.
template <class Record>
Record readRecord(const QString& path)
{
    Record record;
    const QByteArray bytes = FileHelper::readAll(path);
    EXPECT_TRUE(record.ParseFromArray(bytes.constData(), int(bytes.size()))) << path.toStdString();
    return record;
}

// A fresh work root with its standing folders and a new engine database;
// the draft manager forgets its tree, jobs for the global IO thread wait in
// a queue that the test runs, and the clock reads `now`.
class DraftsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the queued jobs whose delay is at most maxDelayMs, in order.
    int runJobs(int64_t maxDelayMs);
    int64_t queuedDelay(int index) const;
    int queuedJobs() const;

    QString root() const { return m_root->path(); }
    QString draftsDir() const;
    // A second connection of the test's own to the database file.
    QSqlDatabase openOwnConnection();
    // A draft folder under drafts with the given files (name, bytes).
    QString makeDraftFolder(const QString& id, const QList<std::pair<QString, QByteArray>>& files);
    // A draft row and folder with paint_as.dat, as a saved draft has.
    DraftEntity* storeSavedDraft(const QString& title, const QString& parentId = QStringLiteral("__root__"),
                                 int64_t recycleTime = 0);
    int64_t rowCount(const QString& table);

    DraftManager* manager = nullptr;
    Database* db = nullptr;
    std::atomic<int64_t> now{1700000000000};

private:
    std::unique_ptr<QTemporaryDir> m_root;
    mutable std::mutex m_jobsMutex;
    std::deque<std::pair<int64_t, orv::drafts::Job>> m_jobs;
    QString m_ownConnection;
};

// Waits up to timeout for pred to hold, checking every few milliseconds.
bool waitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout = std::chrono::seconds(20));

NewDraftParams blankParams(const QString& title, int width = 800, int height = 600);

} // namespace orv::test

#pragma once

// Shared by the network tests: a client of their own with its cache in a
// temporary folder, a recorder of the signals a request emits, and waits
// with a generous deadline.

#include "component/Network.h"

#include "ApiServer.h"

#include <QCoreApplication>
#include <QTest>
#include <QDeadlineTimer>
#include <QMutex>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace orv::test {

// Records the signals of one request in order, from whatever thread emits
// them (direct connections), as "start", "cache:<text>", "success:<text>",
// "error:<status>", "finish", and counts those that came on a thread other
// than the callable's.
class NetworkRecorder {
public:
    NetworkRecorder() : callable(std::make_unique<NetworkCallable>())
    {
        NetworkCallable* c = callable.get();
        QObject::connect(c, &NetworkCallable::start, c, [this] { push(QStringLiteral("start")); },
                         Qt::DirectConnection);
        QObject::connect(c, &NetworkCallable::finish, c, [this] { push(QStringLiteral("finish")); },
                         Qt::DirectConnection);
        QObject::connect(
            c, &NetworkCallable::success, c,
            [this](const QString& r) {
                push(QStringLiteral("success"));
                QMutexLocker lock(&mutex);
                lastResult = r;
            },
            Qt::DirectConnection);
        QObject::connect(
            c, &NetworkCallable::cache, c,
            [this](const QString& r) { push(QStringLiteral("cache:") + r); }, Qt::DirectConnection);
        QObject::connect(
            c, &NetworkCallable::error, c,
            [this](int status, const QString& text, const QString& r) {
                push(QStringLiteral("error:%1").arg(status));
                QMutexLocker lock(&mutex);
                errorText = text;
                lastResult = r;
            },
            Qt::DirectConnection);
        QObject::connect(
            c, &NetworkCallable::downloadProgress, c,
            [this](qlonglong recv, qlonglong total) {
                QMutexLocker lock(&mutex);
                countThread();
                progress.append({recv, total});
            },
            Qt::DirectConnection);
    }

    // Waits for "finish" (or the deadline), letting queued events run.
    bool waitFinished(int deadlineMs = 60000)
    {
        return QTest::qWaitFor(
            [this] {
                QMutexLocker lock(&mutex);
                return events.contains(QStringLiteral("finish"));
            },
            deadlineMs);
    }

    QStringList sequence()
    {
        QMutexLocker lock(&mutex);
        return events;
    }
    QString result()
    {
        QMutexLocker lock(&mutex);
        return lastResult;
    }
    QString error()
    {
        QMutexLocker lock(&mutex);
        return errorText;
    }

    std::unique_ptr<NetworkCallable> callable;
    QMutex mutex;
    QStringList events;
    QString lastResult;
    QString errorText;
    QList<QPair<qlonglong, qlonglong>> progress;
    int offThread = 0;

private:
    void push(const QString& e)
    {
        QMutexLocker lock(&mutex);
        countThread();
        events.append(e);
    }
    void countThread()
    {
        if (QThread::currentThread() != callable->thread())
            ++offThread;
    }
};

// A client of the test's own (cache in a temporary folder) and a loopback
// server for the whole suite.
class NetworkTestBase : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_server = new ApiServer();
        QString error;
        if (!s_server->start(&error)) {
            ADD_FAILURE() << "loopback server: " << error.toStdString();
            delete s_server;
            s_server = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(s_server, nullptr);
        ASSERT_TRUE(cacheDir.isValid());
        ASSERT_TRUE(s_server->reset());
        client.setCacheDir(cacheDir.filePath(QStringLiteral("network")));
    }
    // The test's client owns its requests, which run on the global pool: a
    // request a test did not wait for (one sent without a callable) must
    // end before the client goes.
    void TearDown() override { QThreadPool::globalInstance()->waitForDone(60000); }
    // Sends the request and waits for its end.
    void runToEnd(NetworkParams* params, NetworkRecorder& rec, int deadlineMs = 60000)
    {
        params->go(rec.callable.get());
        ASSERT_TRUE(rec.waitFinished(deadlineMs)) << rec.sequence().join(QLatin1Char(',')).toStdString();
        QMutexLocker lock(&rec.mutex);
        EXPECT_EQ(rec.offThread, 0) << "signals emitted on the request's own thread";
    }
    ApiServer& server() { return *s_server; }
    QString url(const QString& path) { return s_server->url(path); }

    QTemporaryDir cacheDir;
    Network client;
    static inline ApiServer* s_server = nullptr;
};

// A port on the loopback address that nothing listens on.
inline int closedLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace orv::test

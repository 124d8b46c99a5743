#pragma once

// Machines that synchronise through the loopback API server and object
// store: each machine is a pair of folders (work root, settings root), and
// each command one run of the peer program on them, signed in as the same
// user. A new run is the program started again on the same machine.

#include "ApiServer.h"
#include "DraftServer.h"
#include "OssStore.h"
#include "test_env.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace orv::test::synce2e {

constexpr int kE2eUserId = 5151;
constexpr int kE2eRunMs = 300000;

struct PeerRun {
    int exitCode = -1;
    bool finished = false;
    QJsonObject result;
    QString logPath;

    bool ok() const { return result.value(QStringLiteral("ok")).toBool(); }
    // The end of the run's log, for a failure message.
    std::string why() const
    {
        QFile file(logPath);
        QByteArray tail;
        if (file.open(QIODevice::ReadOnly)) {
            const qint64 size = file.size();
            file.seek(qMax<qint64>(0, size - 4000));
            tail = file.readAll();
        }
        return QStringLiteral("exit %1, result %2\n--- log tail (%3) ---\n%4")
            .arg(exitCode)
            .arg(QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact)))
            .arg(logPath, QString::fromUtf8(tail))
            .toStdString();
    }
};

class SyncE2eTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The machines' folders and run logs stay for a look when asked.
        m_dir.setAutoRemove(qEnvironmentVariableIsEmpty("ORV_SYNC_E2E_KEEP"));
        QString error;
        ASSERT_TRUE(api.start(&error)) << error.toStdString();
        ASSERT_TRUE(oss.start(api, &error)) << error.toStdString();
    }

    void TearDown() override
    {
        for (auto& p : m_running) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(30000);
            }
        }
        m_running.clear();
    }

    OssStore& store() { return oss.store(); }

    QString machineDir(const QString& machine) const { return m_dir.filePath(machine); }

    QStringList peerArgs(const QString& machine, const QString& command, const QStringList& options)
    {
        QStringList args{QStringLiteral("--work"),     machineDir(machine) + QStringLiteral("/work"),
                         QStringLiteral("--settings"), machineDir(machine) + QStringLiteral("/settings"),
                         QStringLiteral("--api"),      api.baseUrl(),
                         QStringLiteral("--control"),  api.controlUrl(),
                         QStringLiteral("--oss"),      oss.store().endpoint(),
                         QStringLiteral("--user"),     QString::number(kE2eUserId)};
        args << command << options;
        return args;
    }

    // A started run, not waited for; its log goes beside the machine.
    QProcess* startPeer(const QString& machine, const QString& command, const QStringList& options = {})
    {
        QDir().mkpath(machineDir(machine));
        auto process = std::make_unique<QProcess>();
        process->setWorkingDirectory(machineDir(machine));
        const QString log =
            machineDir(machine) + QStringLiteral("/run%1-%2.log").arg(++m_runs).arg(command);
        process->setStandardErrorFile(log);
        process->setProperty("orvLog", log);
        // Freed memory is overwritten at once (glibc), so a record read after
        // it was freed fails every run instead of once in a while.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!env.contains(QStringLiteral("GLIBC_TUNABLES")))
            env.insert(QStringLiteral("GLIBC_TUNABLES"),
                       QStringLiteral("glibc.malloc.tcache_count=0:glibc.malloc.perturb=170"));
        process->setProcessEnvironment(env);
        // A checker to run each peer under, when asked (e.g. "valgrind -q").
        QStringList wrap = qEnvironmentVariable("ORV_SYNC_E2E_WRAP").split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (wrap.isEmpty()) {
            process->start(builtFile(ORV_SYNC_PEER), peerArgs(machine, command, options));
        } else {
            const QString checker = wrap.takeFirst();
            process->start(checker, wrap << builtFile(ORV_SYNC_PEER) << peerArgs(machine, command, options));
        }
        QProcess* raw = process.get();
        m_running.push_back(std::move(process));
        return raw;
    }

    static PeerRun collect(QProcess* process, int deadlineMs = kE2eRunMs)
    {
        PeerRun run;
        run.logPath = process->property("orvLog").toString();
        run.finished = process->waitForFinished(deadlineMs);
        if (!run.finished) {
            process->kill();
            process->waitForFinished(30000);
        }
        run.exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
        const QList<QByteArray> lines = process->readAllStandardOutput().split('\n');
        for (const QByteArray& line : lines) {
            if (line.startsWith("@@PEER@@"))
                run.result = QJsonDocument::fromJson(line.mid(8)).object();
        }
        return run;
    }

    PeerRun peer(const QString& machine, const QString& command, const QStringList& options = {})
    {
        return collect(startPeer(machine, command, options));
    }

    // The local drafts of a machine as it shows them after a start.
    QJsonArray localDrafts(const QString& machine)
    {
        const PeerRun run = peer(machine, QStringLiteral("hashes"));
        EXPECT_TRUE(run.ok()) << run.why();
        return run.result.value(QStringLiteral("drafts")).toArray();
    }

    static QJsonObject findById(const QJsonArray& list, const QString& key, const QString& id)
    {
        for (const QJsonValue& v : list) {
            if (v.toObject().value(key).toString() == id)
                return v.toObject();
        }
        return {};
    }
    static QStringList valuesOf(const QJsonArray& list, const QString& key)
    {
        QStringList out;
        for (const QJsonValue& v : list)
            out << v.toObject().value(key).toString();
        return out;
    }

    // Paths ("a/b") of the cloud folder records of a list result.
    static QStringList cloudFolderPaths(const QJsonObject& listed)
    {
        const QJsonArray folders =
            listed.value(QStringLiteral("cloud")).toObject().value(QStringLiteral("folders")).toArray();
        QMap<QString, QJsonObject> byId;
        for (const QJsonValue& v : folders)
            byId.insert(v.toObject().value(QStringLiteral("id")).toString(), v.toObject());
        QStringList out;
        for (const QJsonObject& f : std::as_const(byId)) {
            QStringList parts{f.value(QStringLiteral("name")).toString()};
            QString parent = f.value(QStringLiteral("parentId")).toString();
            for (int depth = 0; depth < 32 && byId.contains(parent); ++depth) {
                parts.prepend(byId.value(parent).value(QStringLiteral("name")).toString());
                parent = byId.value(parent).value(QStringLiteral("parentId")).toString();
            }
            out << parts.join(QLatin1Char('/'));
        }
        out.sort();
        return out;
    }

    // Every draft the server lists for the user has each of its files in the
    // store, at its size: no draft is registered before its files are in.
    ::testing::AssertionResult serverDraftsWhole()
    {
        const QString bucket = OssManager::bucketName(3);
        for (const QJsonValue& v : draftServer.drafts(kE2eUserId)) {
            const QJsonObject draft = v.toObject();
            const QJsonArray files = draft.value(QStringLiteral("files")).toArray();
            if (files.isEmpty())
                return ::testing::AssertionFailure() << "a listed draft has no files: "
                                                     << QJsonDocument(draft).toJson().toStdString();
            for (const QJsonValue& f : files) {
                const QJsonObject file = f.toObject();
                const OssStoredObject object = store().object(bucket, file.value(QStringLiteral("cloudPath")).toString());
                if (!object.exists || object.size != qint64(file.value(QStringLiteral("fileSize")).toDouble()))
                    return ::testing::AssertionFailure()
                           << "a listed draft's file is not in the store whole: "
                           << QJsonDocument(file).toJson(QJsonDocument::Compact).toStdString() << " size "
                           << object.size;
            }
        }
        return ::testing::AssertionSuccess();
    }

    ApiServer api{ApiServer::Options{false, {QStringLiteral("draft"), QStringLiteral("sts")}}};
    DraftServer draftServer{api};
    OssLoopback oss;

private:
    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/orv-sync-e2e-XXXXXX")};
    std::vector<std::unique_ptr<QProcess>> m_running;
    int m_runs = 0;
};

} // namespace orv::test::synce2e

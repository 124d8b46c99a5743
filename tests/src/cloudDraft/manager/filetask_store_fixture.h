#pragma once

// The file task manager against the loopback object store: the API server
// hands out the store's credentials, OssManager talks to the store.

#include "filetask_fixture.h"

#include "OssStore.h"

#include "cloudDraft/model/CloudDraft.h"
#include "cloudDraft/model/CloudDraftFile.h"

#include <OrvEngine.h>

#include <QDirIterator>
#include <QMutex>

#include <functional>
#include <memory>
#include <vector>

namespace orv::test::filetask {

using orv::app::CloudDraftFile;
using orv::app::DraftModel;

// Every message logged while it lives, passed on to the previous handler;
// an optional hook sees each one first, on the thread that logs it.
class FtLog {
public:
    explicit FtLog(std::function<void(const QString&)> hook = {})
    {
        state().hook = std::move(hook);
        m_previous = qInstallMessageHandler(&FtLog::handler);
        state().previous = m_previous;
    }
    ~FtLog()
    {
        qInstallMessageHandler(m_previous);
        QMutexLocker lock(&state().mutex);
        state().lines.clear();
        state().hook = {};
    }
    FtLog(const FtLog&) = delete;
    FtLog& operator=(const FtLog&) = delete;

    QStringList lines() const
    {
        QMutexLocker lock(&state().mutex);
        return state().lines;
    }

private:
    struct State {
        QMutex mutex;
        QStringList lines;
        std::function<void(const QString&)> hook;
        QtMessageHandler previous = nullptr;
    };
    static State& state()
    {
        static State s;
        return s;
    }
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        std::function<void(const QString&)> hook;
        {
            QMutexLocker lock(&state().mutex);
            state().lines << message;
            hook = state().hook;
        }
        if (hook)
            hook(message);
        if (state().previous)
            state().previous(type, context, message);
    }

    QtMessageHandler m_previous = nullptr;
};

class CloudFileTaskStoreTest : public CloudFileTaskTest {
protected:
    void SetUp() override
    {
        CloudFileTaskTest::SetUp();
        QString error;
        ASSERT_TRUE(api.start(&error)) << error.toStdString();
        ASSERT_TRUE(oss.start(api, &error)) << error.toStdString();
        bucket = OssManager::bucketName(3);
    }

    void TearDown() override
    {
        // Nothing the store still sends may outlive the test's folders.
        oss.store().clearFaults();
        CloudFileTaskTest::TearDown();
    }

    OssStore& store() { return oss.store(); }

    static QString keyOf(const QByteArray& bytes)
    {
        return QStringLiteral("draft/%1/").arg(kFtUserId) + ftMd5Upper(bytes);
    }

    // A draft of the engine's store with the given files (relative path ->
    // bytes) written into its folder.
    DraftModel* draftWith(const QString& title, const QMap<QString, QByteArray>& files)
    {
        DraftModel* draft = newDraft(title);
        if (!draft || draft->getPath().isEmpty())
            return nullptr;
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            if (!ftWrite(draft->getPath() + QLatin1Char('/') + it.key(), it.value()))
                return nullptr;
        }
        return draft;
    }

    // Every file of the draft folder the upload takes (relative path ->
    // bytes): what the engine wrote there too, without the temporary names.
    static QMap<QString, QByteArray> uploadedFiles(DraftModel* draft)
    {
        QMap<QString, QByteArray> out;
        const QDir root(draft->getPath());
        QDirIterator it(draft->getPath(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString name = QFileInfo(path).fileName();
            if (name.startsWith(QStringLiteral("tmp_")) || name.contains(QStringLiteral("Tmp")))
                continue;
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                out.insert(root.relativeFilePath(path), file.readAll());
        }
        return out;
    }

    QPair<bool, int> upload(DraftModel* draft)
    {
        QPair<bool, int> result{false, -99};
        runOnWorker([&] { result = tasks()->uploadDraft(draft, false); });
        return result;
    }

    // Cloud files for a draft id from relative path -> bytes, keyed by content.
    static QList<CloudDraftFile*> cloudFiles(const QString& draftId, const QMap<QString, QByteArray>& files,
                                             std::vector<std::unique_ptr<CloudDraftFile>>& owner)
    {
        QList<CloudDraftFile*> out;
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            auto file = std::make_unique<CloudDraftFile>();
            file->setUserId(kFtUserId);
            file->setDraftId(draftId);
            file->setVersion(1);
            file->setLocalPath(it.key());
            file->setCloudPath(keyOf(it.value()));
            file->setMd5(ftMd5Upper(it.value()).toLower());
            file->setFileLength(it.value().size());
            out.append(file.get());
            owner.push_back(std::move(file));
        }
        return out;
    }

    bool putAll(const QMap<QString, QByteArray>& files)
    {
        for (const QByteArray& bytes : files) {
            if (!bytes.isEmpty() && !store().putObject(bucket, keyOf(bytes), bytes))
                return false;
        }
        return true;
    }

    bool download(DraftModel* draft, orv::app::CloudDraft* cloudDraft, const QList<CloudDraftFile*>& files,
                  int parallel = 1)
    {
        bool result = false;
        runOnWorker([&] { result = tasks()->downloadDraft(draft, cloudDraft, files, false, parallel); });
        return result;
    }

    static QString stagingOf(const QString& draftId)
    {
        return OrvEngine::getTmpDirPath() + QStringLiteral("/download/draft/") + draftId;
    }

    // Requests of a method for a key that the store answered.
    int answered(const QString& method, const QString& key)
    {
        int n = 0;
        for (const OssStoreRequest& r : store().requests())
            n += (r.method == method && r.key == key && r.status > 0) ? 1 : 0;
        return n;
    }
    int requestsOf(const QString& method)
    {
        int n = 0;
        for (const OssStoreRequest& r : store().requests())
            n += r.method == method ? 1 : 0;
        return n;
    }

    // True once the store is receiving a PUT body (its partial files).
    bool storeIsReceiving()
    {
        const QDir tmp(store().rootPath() + QStringLiteral("/tmp"));
        return !tmp.entryList(QDir::Files).isEmpty();
    }

    // The draft calls too, for the sync manager's tests that build on these.
    ApiServer api{ApiServer::Options{false, {QStringLiteral("sts"), QStringLiteral("draft")}}};
    OssLoopback oss;
    QString bucket;
};

} // namespace orv::test::filetask

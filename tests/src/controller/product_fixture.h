#pragma once

// Shared by the product and publish tests: the loopback API server, a data
// root of their own, a signed-in user, a recording object store, and waits
// with a generous deadline.

#include "component/Network.h"
#include "helper/AppInfo.h"
#include "helper/SettingsHelper.h"
#include "helper/UserHelper.h"
#include "manager/OssManager.h"

#include "OssStore.h"

#include "ApiServer.h"

#include <QCoreApplication>
#include <QTest>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonObject>
#include <QMutex>
#include <QProcess>
#include <QSemaphore>
#include <QThread>

#include <thread>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

namespace orv::test::product {

constexpr int kWaitMs = 60000;
constexpr qint64 kUserId = 1024;
const QString kToken = QStringLiteral("tok-product-9f2");
// Every character a naive encoder gets wrong.
const QString kTrickyText = QStringLiteral("a&b=c+d%e f 中文");

// Lets queued calls run until the condition holds or the deadline passes.
inline bool waitUntil(const std::function<bool()>& done, int deadlineMs = kWaitMs)
{
    return QTest::qWaitFor(done, deadlineMs);
}

// One upload the store received, with a copy of the bytes it was sent.
struct StoredObject {
    QString localPath;
    int bucketKind = 0;
    QString key;
    QString tagging;
    QByteArray bytes;
};

// The loopback object store, read back as the list of uploads it stored.
// It can refuse credentials or the n-th upload, and hold uploads until the
// test lets them go (or runs a hook while the n-th one is held).
class RecordingStore {
public:
    explicit RecordingStore(ApiServer& api) : m_api(api) {}
    ~RecordingStore() { stopWatcher(); }

    bool start(QString* error = nullptr) { return m_recorder.start(m_api, error); }
    // Forgets everything for the next case of a table.
    void reset()
    {
        stopWatcher();
        m_recorder.store().clearFaults();
        m_recorder.clear();
        m_recorder.setInitResult(true);
    }
    void setRefuseInit(bool refuse) { m_recorder.setInitResult(!refuse); }
    // The upload request with this index (from 0) is refused.
    void setFailUpload(int index)
    {
        if (index < 0)
            return;
        m_recorder.store().addFault({{QStringLiteral("method"), QStringLiteral("PUT")},
                                     {QStringLiteral("status"), 403},
                                     {QStringLiteral("code"), QStringLiteral("AccessDenied")},
                                     {QStringLiteral("skip"), index},
                                     {QStringLiteral("times"), 1}});
    }
    // Every upload waits in the store until released.
    void setHoldUploads(bool hold)
    {
        if (hold)
            m_recorder.store().addFault({{QStringLiteral("method"), QStringLiteral("PUT")},
                                         {QStringLiteral("hold"), true},
                                         {QStringLiteral("times"), 0}});
    }
    bool waitStarted(int count, int deadlineMs) { return m_recorder.store().waitHeld(count, deadlineMs); }
    void release(int count) { m_recorder.store().release(count); }
    // Runs the hook while the upload with that index is held in the store,
    // then lets the upload go on.
    void setOnUpload(std::function<void(int index)> hook)
    {
        stopWatcher();
        setHoldUploads(true);
        m_stop = false;
        // Counted here, before the upload starts: the watcher may first run
        // after the upload is already held.
        const int before = m_recorder.store().heldCount();
        m_watcher = std::thread([this, hook, before] {
            OssStore& store = m_recorder.store();
            for (int index = 0; !m_stop; ++index) {
                while (!m_stop && store.heldCount() <= before + index)
                    QThread::msleep(10);
                if (m_stop)
                    return;
                hook(index);
                store.release(1);
            }
        });
    }

    QList<StoredObject> stored()
    {
        QList<StoredObject> out;
        for (const OssRecordedUpload& u : m_recorder.uploads())
            if (u.stored)
                out.append({QString(), u.bucketKind, u.key, u.tagging, u.bytes});
        return out;
    }
    int initCount() { return int(m_recorder.scenes().size()); }
    // (accelerated, scene) of each credential request; the callers never
    // ask for the accelerated endpoint.
    QList<QPair<bool, int>> inits()
    {
        QList<QPair<bool, int>> out;
        for (int scene : m_recorder.scenes())
            out.append({false, scene});
        return out;
    }
    OssStore& store() { return m_recorder.store(); }

private:
    void stopWatcher()
    {
        m_stop = true;
        if (m_watcher.joinable())
            m_watcher.join();
    }

    ApiServer& m_api;
    OssStoreRecorder m_recorder;
    std::thread m_watcher;
    std::atomic<bool> m_stop{false};
};

// The server for the whole suite, a data root, a signed-in user and the
// recording store for each test.
class ProductTestBase : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        // The thumbnail plays videos through the FFmpeg media back end.
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "ffmpeg");
        server = new ApiServer();
        QString error;
        if (!server->start(&error)) {
            delete server;
            server = nullptr;
            FAIL() << "the loopback server did not start: " << error.toStdString();
        }
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

protected:
    void SetUp() override
    {
        ASSERT_NE(server, nullptr);
        ASSERT_TRUE(server->reset());
        ASSERT_TRUE(m_root.isValid());
        m_oldRoot = SettingsHelper::instance()->rootDir();
        m_oldBase = AppInfo::instance()->baseUrl();
        m_oldUser = UserHelper::instance()->user();
        m_oldLogin = UserHelper::instance()->isLogin();
        SettingsHelper::instance()->setRootDir(m_root.path());
        AppInfo::instance()->setBaseUrl(server->baseUrl());
        QJsonObject token;
        token.insert(QStringLiteral("token"), kToken);
        QJsonObject user;
        user.insert(QStringLiteral("id"), double(kUserId));
        user.insert(QStringLiteral("tokeninfo"), token);
        UserHelper::instance()->setUser(user);
        UserHelper::instance()->setIsLogin(true);
        store = std::make_shared<RecordingStore>(*server);
        QString storeError;
        ASSERT_TRUE(store->start(&storeError)) << storeError.toStdString();
        // The store's harness points the base address at the server too.
        AppInfo::instance()->setBaseUrl(server->baseUrl());
        OssManager::KeyInputs inputs;
        inputs.nowMs = [] {
            static std::atomic<qint64> now{1700000000000};
            return now.fetch_add(1);
        };
        inputs.userId = [] { return kUserId; };
        OssManager::setKeyInputsForTesting(inputs);
    }
    void TearDown() override
    {
        store.reset();
        OssManager::setKeyInputsForTesting({});
        SettingsHelper::instance()->setRootDir(m_oldRoot);
        AppInfo::instance()->setBaseUrl(m_oldBase);
        UserHelper::instance()->setUser(m_oldUser);
        UserHelper::instance()->setIsLogin(m_oldLogin);
    }

    QString root() const { return m_root.path(); }
    QString tmpDir() const { return m_root.path() + QStringLiteral("/tmp"); }
    // Files left in the data root's tmp folder.
    QStringList tmpFiles() const
    {
        return QDir(tmpDir()).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    QString fixture(const QString& name) const { return m_files.filePath(name); }

    static bool run(const QString& program, const QStringList& args, QByteArray* out = nullptr)
    {
        QProcess p;
        p.start(program, args);
        // Nothing comes on standard input: a tool given no file ends at once
        // instead of waiting to read one there.
        p.closeWriteChannel();
        if (!p.waitForFinished(kWaitMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
            return false;
        }
        if (out)
            *out = p.readAllStandardOutput();
        return true;
    }
    // "width height format quality frames" of a picture, by ImageMagick.
    static QString identify(const QString& path, const QString& format = QStringLiteral("%w %h %m %Q\n"))
    {
        QByteArray out;
        if (!run(QStringLiteral("identify"), {QStringLiteral("-format"), format, path}, &out))
            return {};
        return QString::fromUtf8(out).trimmed();
    }
    static bool writeFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }

    static inline ApiServer* server = nullptr;
    std::shared_ptr<RecordingStore> store;

private:
    QTemporaryDir m_root;
    QTemporaryDir m_files;
    QString m_oldRoot;
    QString m_oldBase;
    QJsonObject m_oldUser;
    bool m_oldLogin = false;
};

// The query keys every server call carries besides its own.
inline QStringList commonKeys()
{
    return {QStringLiteral("_appId"),       QStringLiteral("appVer"),         QStringLiteral("channel"),
            QStringLiteral("cur_user_id"),  QStringLiteral("device_brand"),   QStringLiteral("device_model"),
            QStringLiteral("deviceId"),     QStringLiteral("os_version"),     QStringLiteral("platform"),
            QStringLiteral("token"),        QStringLiteral("userId"),         QStringLiteral("version_code"),
            QStringLiteral("version_name")};
}

} // namespace orv::test::product

#pragma once

// Shared by the product and publish tests: the loopback API server, a data
// root of their own, a signed-in user, a recording object store, and waits
// with a generous deadline.

#include "component/Network.h"
#include "helper/AppInfo.h"
#include "helper/SettingsHelper.h"
#include "helper/UserHelper.h"
#include "manager/OssManager.h"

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

// An object store that records what it gets. It can refuse credentials or
// the n-th upload, report progress in steps, and hold an upload until the
// test lets it go.
class RecordingStore : public OssBackend {
public:
    bool initOss(bool accelerated, int scene) override
    {
        QMutexLocker lock(&mutex);
        inits.append({accelerated, scene});
        return !refuseInit;
    }
    bool checkObjectExist(int, const QString& key) override
    {
        QMutexLocker lock(&mutex);
        for (const StoredObject& o : objects)
            if (o.key == key)
                return true;
        return false;
    }
    bool uploadFile(const QString& localPath, int bucketKind, const QString& key, const QString& tagging,
                    const Progress& progress) override
    {
        QFile file(localPath);
        const bool readable = file.open(QIODevice::ReadOnly);
        const QByteArray bytes = readable ? file.readAll() : QByteArray();
        int index = 0;
        {
            QMutexLocker lock(&mutex);
            index = attempts++;
        }
        if (onUpload)
            onUpload(index);
        if (holdUploads) {
            started.release();
            gate.acquire();
        }
        if (!readable)
            return false;
        const qint64 total = bytes.size();
        // A zero report first, which must not move the bar backwards.
        if (progress) {
            progress(0, 0, 0, nullptr);
            for (int step = 1; step <= 4; ++step)
                progress(quint64(total / 4), total * step / 4, total, nullptr);
        }
        QMutexLocker lock(&mutex);
        if (failUpload == index)
            return false;
        objects.append({localPath, bucketKind, key, tagging, bytes});
        return true;
    }
    QString getDownloadLink(int, const QString& key) override { return QStringLiteral("https://store.invalid/") + key; }

    QList<StoredObject> stored()
    {
        QMutexLocker lock(&mutex);
        return objects;
    }
    int initCount()
    {
        QMutexLocker lock(&mutex);
        return int(inits.size());
    }

    QMutex mutex;
    QList<QPair<bool, int>> inits;
    QList<StoredObject> objects;
    int attempts = 0;
    bool refuseInit = false;
    int failUpload = -1; // index of the upload attempt that fails
    std::function<void(int index)> onUpload;
    // With holdUploads each upload signals started and waits for gate.
    std::atomic<bool> holdUploads{false};
    QSemaphore started;
    QSemaphore gate;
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
        store = std::make_shared<RecordingStore>();
        OssManager::setBackendForTesting(store);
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
        OssManager::setBackendForTesting(nullptr);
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

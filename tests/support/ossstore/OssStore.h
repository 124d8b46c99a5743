#pragma once

// The loopback object store (ossstore.py) from a test.
//
// Quick use, with an ApiServer started with the route module "sts" (the
// default loads every route module):
//
//     orv::test::ApiServer api;           api.start();
//     orv::test::OssLoopback oss;         ASSERT_TRUE(oss.start(api));
//     // OssManager now talks to oss.store() and gets its credentials from
//     // api's "/api/sts/getUserAccessId"; initOss(false, scene) succeeds.
//
// OssLoopback::start starts the store, registers one credential set with the
// store and with the STS route (routes_sts.py, control path
// "/__control/sts"), points OssManager at the store
// (OssManager::setEndpoint(store.endpoint()), the same as the setting
// "ossEndpoint") and AppInfo at the API server (setBaseUrl), and empties the
// credential cache; its destructor undoes all of it.
//
// By hand: OssStore::start(); addCredentials(c); serveStsCredentials(api,
// {c}); OssManager::setEndpoint(store.endpoint());
// AppInfo::instance()->setBaseUrl(api.baseUrl());
// OssManager::clearCredentialsCache().
//
// Buckets: OssManager::bucketName(kind). Objects stored by the client are
// read back with object(bucket, key) (size, sha256, etag, tagging); objects
// for downloads are put with putObject. Faults (cut, slow, scripted errors),
// an expired token, the clock offset and the request log: see the
// functions below and the comment at the top of ossstore.py.

#include "ApiServer.h"

#include "helper/AppInfo.h"
#include "manager/OssManager.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <memory>

#include "test_env.h"

namespace orv::test {

struct OssTestCredentials {
    QString accessKeyId;
    QString accessKeySecret;
    QString securityToken;

    // Fresh random values; tag shows in the key id.
    static OssTestCredentials make(const QString& tag = QStringLiteral("test"))
    {
        const QString r = QUuid::createUuid().toString(QUuid::Id128);
        return {QStringLiteral("LTAI") + tag + r.left(12), QStringLiteral("secret-") + r.mid(12),
                QStringLiteral("token-") + QUuid::createUuid().toString(QUuid::Id128)};
    }
    QJsonObject toJson() const
    {
        return {{QStringLiteral("accessKeyId"), accessKeyId},
                {QStringLiteral("accessKeySecret"), accessKeySecret},
                {QStringLiteral("securityToken"), securityToken}};
    }
};

// One request as the store saw it.
struct OssStoreRequest {
    int seq = 0;
    QString method;
    QString bucket;
    QString key;
    QString auth; // "header", "presign", "unsigned", "none"
    QString range;
    QString ifMatch;
    QString tagging; // the request's x-oss-tagging
    int status = 0; // 0: no answer (cut or aborted)
    QString code;   // error code, "Cut", or empty
    qint64 bytes = 0;
};

struct OssStoredObject {
    bool exists = false;
    qint64 size = 0;
    QString etag;
    QString tagging;
    QString sha256; // hex
};

class OssStore {
public:
    OssStore() = default;
    ~OssStore() { stop(); }
    OssStore(const OssStore&) = delete;
    OssStore& operator=(const OssStore&) = delete;

    bool start(QString* error = nullptr)
    {
        if (!m_dir.isValid())
            return fail(error, QStringLiteral("no temporary folder"));
        const QString portFile = m_dir.filePath(QStringLiteral("port.json"));
        const QString script = sourceDir() + QStringLiteral("/tests/support/ossstore/ossstore.py");
        const QStringList args{script,
                               QStringLiteral("--port-file"),
                               portFile,
                               QStringLiteral("--root"),
                               m_dir.filePath(QStringLiteral("store")),
                               QStringLiteral("--parent-pid"),
                               QString::number(QCoreApplication::applicationPid())};
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process->start(python3Program(), args);
        QElapsedTimer waited;
        waited.start();
        if (!m_process->waitForStarted(30000))
            return fail(error, QStringLiteral("python3 did not start after %1 ms: %2")
                                   .arg(waited.elapsed())
                                   .arg(m_process->errorString()));
        QDeadlineTimer deadline(30000);
        while (!QFile::exists(portFile)) {
            if (m_process->state() == QProcess::NotRunning)
                return fail(error, QStringLiteral("the store ended at start"));
            if (deadline.hasExpired())
                return fail(error, QStringLiteral("the store wrote no port file after %1 ms").arg(waited.elapsed()));
            m_process->waitForFinished(50);
        }
        QFile file(portFile);
        if (!file.open(QIODevice::ReadOnly))
            return fail(error, QStringLiteral("unreadable port file"));
        m_port = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("port")).toInt();
        if (!m_port)
            return fail(error, QStringLiteral("bad port file"));
        if (!ok(control(QStringLiteral("GET"), QStringLiteral("/__control/ping"))))
            return fail(error, QStringLiteral("the store does not answer"));
        return true;
    }

    void stop()
    {
        if (m_process && m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(10000);
        }
        m_process.reset();
    }

    // "http://127.0.0.1:<port>": the value of "ossEndpoint".
    QString endpoint() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    int port() const { return m_port; }
    // Where the store keeps its objects.
    QString rootPath() const { return m_dir.filePath(QStringLiteral("store")); }

    bool addCredentials(const OssTestCredentials& c)
    {
        return ok(control(QStringLiteral("POST"), QStringLiteral("/__control/credentials"), c.toJson()));
    }
    bool resetCredentials()
    {
        return ok(control(QStringLiteral("POST"), QStringLiteral("/__control/credentials"),
                          {{QStringLiteral("reset"), true}}));
    }
    // Requests signed with this token (every token when empty) are refused
    // with SecurityTokenExpired from now on.
    bool expireToken(const QString& token = QString())
    {
        QJsonObject body;
        if (!token.isEmpty())
            body.insert(QStringLiteral("securityToken"), token);
        return ok(control(QStringLiteral("POST"), QStringLiteral("/__control/expire"), body));
    }
    // The store's clock runs this many seconds ahead (presigned expiry).
    bool setClockOffset(qint64 seconds)
    {
        return ok(control(QStringLiteral("POST"), QStringLiteral("/__control/clock"),
                          {{QStringLiteral("offset_seconds"), double(seconds)}}));
    }
    // Accept unsigned requests too (the benchmark's command-line transfers).
    bool setUnsigned(bool enabled)
    {
        return ok(control(QStringLiteral("POST"), QStringLiteral("/__control/unsigned"),
                          {{QStringLiteral("enabled"), enabled}}));
    }
    // {"method", "key" (substring), "times", "cut_after", "stall_after",
    // "rate", "status", "code", "message", "exists"}: see ossstore.py.
    bool addFault(const QJsonObject& fault)
    {
        return ok(control(QStringLiteral("POST"), QStringLiteral("/__control/fault"), fault));
    }
    bool clearFaults() { return ok(control(QStringLiteral("POST"), QStringLiteral("/__control/faults/clear"))); }
    // Requests that reached a "hold" fault so far; letting held ones go on.
    int heldCount()
    {
        return control(QStringLiteral("GET"), QStringLiteral("/__control/held")).toObject().value(QStringLiteral("held")).toInt();
    }
    bool waitHeld(int count, int deadlineMs = 60000)
    {
        QDeadlineTimer deadline(deadlineMs);
        while (heldCount() < count) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(10);
        }
        return true;
    }
    bool release(int count = 1)
    {
        return ok(control(QStringLiteral("POST"), QStringLiteral("/__control/release"),
                          {{QStringLiteral("count"), count}}));
    }

    OssStoredObject object(const QString& bucket, const QString& key)
    {
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("bucket"), QString::fromLatin1(QUrl::toPercentEncoding(bucket)));
        q.addQueryItem(QStringLiteral("key"), QString::fromLatin1(QUrl::toPercentEncoding(key)));
        const QJsonObject o =
            control(QStringLiteral("GET"), QStringLiteral("/__control/object?") + q.toString(QUrl::FullyEncoded))
                .toObject();
        OssStoredObject out;
        out.exists = o.value(QStringLiteral("exists")).toBool();
        out.size = qint64(o.value(QStringLiteral("size")).toDouble());
        out.etag = o.value(QStringLiteral("etag")).toString();
        out.tagging = o.value(QStringLiteral("tagging")).toString();
        out.sha256 = o.value(QStringLiteral("sha256")).toString();
        return out;
    }
    // The stored bytes (small objects); empty when missing.
    QByteArray content(const QString& bucket, const QString& key)
    {
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("bucket"), QString::fromLatin1(QUrl::toPercentEncoding(bucket)));
        q.addQueryItem(QStringLiteral("key"), QString::fromLatin1(QUrl::toPercentEncoding(key)));
        QNetworkAccessManager manager;
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/__control/content?%2")
                                         .arg(m_port)
                                         .arg(q.toString(QUrl::FullyEncoded))));
        request.setTransferTimeout(120000);
        QNetworkReply* reply = manager.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        const QByteArray data = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
        reply->deleteLater();
        return data;
    }
    bool putObject(const QString& bucket, const QString& key, const QByteArray& content,
                   const QString& tagging = QString())
    {
        return ok(control(QStringLiteral("POST"), QStringLiteral("/__control/object"),
                          {{QStringLiteral("bucket"), bucket},
                           {QStringLiteral("key"), key},
                           {QStringLiteral("tagging"), tagging},
                           {QStringLiteral("content_b64"), QString::fromLatin1(content.toBase64())}}));
    }
    // Copies a local file in as the object (large objects).
    bool putObjectFromFile(const QString& bucket, const QString& key, const QString& path)
    {
        return ok(control(QStringLiteral("POST"), QStringLiteral("/__control/object"),
                          {{QStringLiteral("bucket"), bucket},
                           {QStringLiteral("key"), key},
                           {QStringLiteral("from_file"), QFileInfo(path).absoluteFilePath()}}));
    }

    QList<OssStoreRequest> requests()
    {
        QList<OssStoreRequest> out;
        for (const QJsonValue& v : control(QStringLiteral("GET"), QStringLiteral("/__control/requests")).toArray()) {
            const QJsonObject o = v.toObject();
            OssStoreRequest r;
            r.seq = o.value(QStringLiteral("seq")).toInt();
            r.method = o.value(QStringLiteral("method")).toString();
            r.bucket = o.value(QStringLiteral("bucket")).toString();
            r.key = o.value(QStringLiteral("key")).toString();
            r.auth = o.value(QStringLiteral("auth")).toString();
            r.range = o.value(QStringLiteral("range")).toString();
            r.ifMatch = o.value(QStringLiteral("if_match")).toString();
            r.tagging = o.value(QStringLiteral("tagging")).toString();
            r.status = o.value(QStringLiteral("status")).toInt();
            r.code = o.value(QStringLiteral("code")).toString();
            r.bytes = qint64(o.value(QStringLiteral("bytes")).toDouble());
            out.append(r);
        }
        return out;
    }
    bool clearRequests() { return ok(control(QStringLiteral("POST"), QStringLiteral("/__control/requests/clear"))); }

    // One control call; an undefined value on failure.
    QJsonValue control(const QString& method, const QString& path, const QJsonObject& body = {})
    {
        QNetworkAccessManager manager;
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setTransferTimeout(120000);
        QNetworkReply* reply = method == QLatin1String("GET")
                                   ? manager.get(request)
                                   : manager.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        const QByteArray data = reply->readAll();
        const bool good = reply->error() == QNetworkReply::NoError;
        reply->deleteLater();
        if (!good)
            return QJsonValue(QJsonValue::Undefined);
        const QJsonDocument doc = QJsonDocument::fromJson(data);
        return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    }

private:
    static bool ok(const QJsonValue& v) { return v.toObject().value(QStringLiteral("ok")).toBool(); }
    bool fail(QString* error, const QString& why)
    {
        if (error)
            *error = why;
        stop();
        return false;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
};

// The STS route of the API server hands out these sets, one per request
// (the last repeats); form "status" or "StatusCode" (routes_sts.py).
inline bool serveStsCredentials(ApiServer& api, const QList<OssTestCredentials>& sets,
                                const QString& form = QStringLiteral("status"))
{
    QJsonArray list;
    for (const OssTestCredentials& c : sets)
        list.append(c.toJson());
    return api.control(QStringLiteral("POST"), QStringLiteral("/__control/sts"),
                       {{QStringLiteral("credentials"), list}, {QStringLiteral("form"), form}})
        .toObject()
        .value(QStringLiteral("ok"))
        .toBool();
}

inline int stsRequestCount(ApiServer& api)
{
    return int(api.requests(QStringLiteral("/api/sts/getUserAccessId")).size());
}

// The store, its credentials on both sides, and OssManager and AppInfo
// pointed at them for the object's life.
class OssLoopback {
public:
    OssLoopback() = default;
    ~OssLoopback() { restore(); }
    OssLoopback(const OssLoopback&) = delete;
    OssLoopback& operator=(const OssLoopback&) = delete;

    bool start(ApiServer& api, QString* error = nullptr)
    {
        if (!m_store.start(error))
            return false;
        m_credentials = OssTestCredentials::make();
        if (!m_store.addCredentials(m_credentials) || !serveStsCredentials(api, {m_credentials})) {
            if (error)
                *error = QStringLiteral("the credentials could not be registered");
            return false;
        }
        m_oldBase = AppInfo::instance()->baseUrl();
        AppInfo::instance()->setBaseUrl(api.baseUrl());
        OssManager::setEndpoint(m_store.endpoint());
        OssManager::clearCredentialsCache();
        m_active = true;
        return true;
    }

    OssStore& store() { return m_store; }
    const OssTestCredentials& credentials() const { return m_credentials; }

private:
    void restore()
    {
        if (!m_active)
            return;
        m_active = false;
        OssManager::setEndpoint(QString());
        OssManager::clearCredentialsCache();
        AppInfo::instance()->setBaseUrl(m_oldBase);
    }

    OssStore m_store;
    OssTestCredentials m_credentials;
    QString m_oldBase;
    bool m_active = false;
};

// What the controllers' tests ask of the store, read from the loopback
// store and the STS route: the scenes credentials were asked for, the keys
// tested for existence, the uploads with their tags and bytes; and the
// outcomes to script (no credentials, refused uploads, keys taken).
struct OssRecordedUpload {
    QString bucket;
    int bucketKind = 0;
    QString key;
    QString tagging;
    QByteArray bytes; // empty when the store refused it
    bool stored = false;
};

class OssStoreRecorder {
public:
    bool start(ApiServer& api, QString* error = nullptr)
    {
        m_api = &api;
        return m_loop.start(api, error);
    }
    OssStore& store() { return m_loop.store(); }

    // Credentials for every initOss (true) or none (false).
    bool setInitResult(bool ok)
    {
        OssManager::clearCredentialsCache();
        return serveStsCredentials(*m_api, ok ? QList<OssTestCredentials>{m_loop.credentials()}
                                              : QList<OssTestCredentials>{});
    }
    // Uploads stored (true) or refused with AccessDenied (false).
    bool setUploadResult(bool ok)
    {
        if (ok)
            return store().clearFaults();
        return store().addFault({{QStringLiteral("method"), QStringLiteral("PUT")},
                                 {QStringLiteral("status"), 403},
                                 {QStringLiteral("code"), QStringLiteral("AccessDenied")},
                                 {QStringLiteral("times"), 0}});
    }
    // The next `count` existence tests find an object, whatever the key.
    bool setTaken(int count)
    {
        if (count <= 0)
            return true;
        return store().addFault({{QStringLiteral("method"), QStringLiteral("HEAD")},
                                 {QStringLiteral("exists"), true},
                                 {QStringLiteral("times"), count}});
    }
    // Forgets what was recorded so far (and the cached credentials, so the
    // next initOss asks again).
    void clear()
    {
        OssManager::clearCredentialsCache();
        store().clearRequests();
        m_api->clearRequests();
    }

    // The scenes of the credential requests, in order.
    QList<int> scenes()
    {
        QList<int> out;
        for (const ApiRequest& r : m_api->requests(QStringLiteral("/api/sts/getUserAccessId")))
            out << r.queryValue(QStringLiteral("scene")).toInt();
        return out;
    }
    QStringList checkedKeys()
    {
        QStringList out;
        for (const OssStoreRequest& r : store().requests())
            if (r.method == QLatin1String("HEAD"))
                out << r.key;
        return out;
    }
    QList<int> checkedBucketKinds()
    {
        QList<int> out;
        for (const OssStoreRequest& r : store().requests())
            if (r.method == QLatin1String("HEAD"))
                out << kindOf(r.bucket);
        return out;
    }
    // Every upload that reached the store, refused or not (one per request
    // the store answered).
    QList<OssRecordedUpload> uploads()
    {
        QList<OssRecordedUpload> out;
        for (const OssStoreRequest& r : store().requests()) {
            if (r.method != QLatin1String("PUT") || r.status == 0)
                continue;
            OssRecordedUpload u;
            u.bucket = r.bucket;
            u.bucketKind = kindOf(r.bucket);
            u.key = r.key;
            u.stored = r.status == 200;
            u.tagging = r.tagging;
            if (u.stored)
                u.bytes = store().content(r.bucket, r.key);
            out << u;
        }
        return out;
    }
    int uploadCount() { return int(uploads().size()); }

    static int kindOf(const QString& bucket)
    {
        for (int kind : {1, 2, 3})
            if (OssManager::bucketName(kind) == bucket)
                return kind;
        return 0;
    }

private:
    ApiServer* m_api = nullptr;
    OssLoopback m_loop;
};

} // namespace orv::test

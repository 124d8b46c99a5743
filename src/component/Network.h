#pragma once

#include <QJSValue>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

class NetworkCallable;
class QNetworkRequest;
class QNetworkReply;

// Cache modes of a request. Flag-shaped values, but a request has exactly one.
class NetworkType : public QObject {
    Q_OBJECT
public:
    enum CacheMode {
        NoCache = 0,
        RequestFailedReadCache = 1,
        IfNoneCacheRequest = 2,
        FirstCacheThenRequest = 4,
    };
    Q_ENUM(CacheMode)
};

// The outcome of one request, as signals. The client only holds it weakly:
// once the receiver is gone nothing more is emitted. The request runs on a
// pool thread; its signals are emitted on this object's own thread, queued,
// in the order the run sent them, so its thread must run an event loop.
class NetworkCallable : public QObject {
    Q_OBJECT
public:
    explicit NetworkCallable(QObject* parent = nullptr);

signals:
    void start();
    void finish();
    void error(int status, QString errorString, QString result);
    void success(QString result);
    void cache(QString result);
    void uploadProgress(qlonglong sent, qlonglong total);
    void downloadProgress(qlonglong recv, qlonglong total);
};

// Where a download goes. append: an interrupted download may resume into
// the existing file.
class FluDownloadParam : public QObject {
    Q_OBJECT
public:
    explicit FluDownloadParam(QObject* parent = nullptr);
    FluDownloadParam(const QString& destPath, bool append, QObject* parent);

    QString destPath;
    bool append = false;
};

// One request: built on the caller's thread with chained builder calls, then
// handed over with go(); the caller no longer touches it after that, and the
// client deletes it (deferred) once the request has ended.
class NetworkParams : public QObject {
    Q_OBJECT
public:
    enum Method {
        METHOD_GET = 0,
        METHOD_HEAD = 1,
        METHOD_POST = 2,
        METHOD_PUT = 3,
        METHOD_PATCH = 4,
        METHOD_DELETE = 5,
    };
    Q_ENUM(Method)
    enum BodyType {
        BODY_TYPE_NONE = 0,
        BODY_TYPE_FORM = 1,
        BODY_TYPE_JSON = 2,
        BODY_TYPE_JSONARRAY = 3,
        BODY_TYPE_BODY = 4,
    };
    Q_ENUM(BodyType)

    // Made by QML without a verb: GET with a text body and no url.
    explicit NetworkParams(QObject* parent = nullptr);
    NetworkParams(const QString& url, Method method, BodyType bodyType, QObject* parent);

    Q_INVOKABLE NetworkParams* addQuery(const QString& key, const QVariant& val);
    Q_INVOKABLE NetworkParams* addQueryList(const QString& key, const QVariantList& val);
    Q_INVOKABLE NetworkParams* addParamList(const QString& key, const QVariantList& val);
    Q_INVOKABLE NetworkParams* addHeader(const QString& key, const QVariant& val);
    Q_INVOKABLE NetworkParams* add(const QString& key, const QVariant& val);
    Q_INVOKABLE NetworkParams* addFile(const QString& key, const QVariant& val);
    Q_INVOKABLE NetworkParams* setBody(const QString& val);
    Q_INVOKABLE NetworkParams* setJsonArray(const QVariantList& val);
    Q_INVOKABLE NetworkParams* setTimeout(int val);
    Q_INVOKABLE NetworkParams* setRetry(int val);
    Q_INVOKABLE NetworkParams* setCacheMode(int val);
    Q_INVOKABLE NetworkParams* toDownload(const QString& destPath, bool append = false);
    // A download longer than bytes fails and keeps nothing of it, whatever
    // length the server announces (or when it announces none).
    Q_INVOKABLE NetworkParams* setMaxBytes(qint64 bytes);
    Q_INVOKABLE NetworkParams* bind(QObject* target);
    Q_INVOKABLE NetworkParams* openLog(const QVariant& val);
    Q_INVOKABLE void go(NetworkCallable* result);

    // Lower-case hex SHA-256 of the compact JSON of url, method, body, query,
    // params, headers, files and (downloads) the target. Query and param
    // lists are not part of it.
    QString cacheKey() const;
    // "GET" ... "DELETE"; empty for an unknown method.
    QString methodName() const;
    // The request's own log switch, else the client's.
    bool logEnabled(bool clientDefault) const;

    FluDownloadParam* _downloadParam = nullptr;
    QPointer<QObject> _target;
    Method _method = METHOD_GET;
    BodyType _type = BODY_TYPE_BODY;
    QString _url;
    QString _body;
    QMap<QString, QVariant> _queryMap;
    QMap<QString, QVariantList> _queryListMap;
    QMap<QString, QVariant> _headerMap;
    QMap<QString, QVariant> _paramMap;
    QMap<QString, QVariantList> _paramListMap;
    QMap<QString, QVariant> _fileMap;
    int _timeout = -1;
    int _retry = -1;
    qint64 _maxBytes = 0;
    QVariant _openLog;
    int _cacheMode = NetworkType::NoCache;
};

// The program's one HTTP client. Each request runs on a thread of the global
// pool with a network manager and event loop of its own. TLS certificates are
// always verified.
class Network : public QObject {
    Q_OBJECT
    Q_PROPERTY(int timeout READ timeout WRITE setTimeout NOTIFY timeoutChanged)
    Q_PROPERTY(int retry READ retry WRITE setRetry NOTIFY retryChanged)
    Q_PROPERTY(QString cacheDir READ cacheDir WRITE setCacheDir NOTIFY cacheDirChanged)
    Q_PROPERTY(bool openLog READ openLog WRITE setOpenLog NOTIFY openLogChanged)

public:
    // Bounds the client enforces on every request.
    static constexpr qint64 kDefaultMaxReplyBytes = 64LL * 1024 * 1024;
    static constexpr int kDefaultMaxRedirects = 10;
    // Settings that override the bounds (read by instance() at creation).
    static const char* const kMaxReplyBytesKey; // "network/maxReplyBytes"
    static const char* const kMaxRedirectsKey; // "network/maxRedirects"

    // Created on first use, never destroyed.
    static Network* instance();
    // The program uses instance(); tests may make their own client.
    explicit Network(QObject* parent = nullptr);
    ~Network() override;

    int timeout() const;
    void setTimeout(int ms);
    int retry() const;
    void setRetry(int count);
    QString cacheDir() const;
    void setCacheDir(const QString& dir);
    bool openLog() const;
    void setOpenLog(bool on);

    // Largest reply body kept in memory (ordinary requests) and the most
    // redirects followed; both end the request with an error when passed.
    qint64 maxReplyBytes() const;
    void setMaxReplyBytes(qint64 bytes);
    int maxRedirects() const;
    void setMaxRedirects(int count);

    // The deadline of one ordinary request and of one download, and the
    // speed floor of every transfer over its window (0: no bound). A reply
    // that passes one fails its try with a message that says which.
    int requestDeadlineMs() const;
    int downloadDeadlineMs() const;
    qint64 minBytesPerSecond() const;
    int speedWindowMs() const;
    void setTransferBounds(int requestDeadlineMs, int downloadDeadlineMs, qint64 minBytesPerSecond, int speedWindowMs);

    // "Mozilla/5.0 <application name>/<application version>".
    QString userAgent() const;

signals:
    // A server refused a request made with this session token (HTTP 401):
    // the session has run out. Emitted on the client's thread, once per
    // refused reply.
    void sessionRejected(QString token);
    void timeoutChanged();
    void retryChanged();
    void cacheDirChanged();
    void openLogChanged();

public:
    Q_INVOKABLE NetworkParams* get(const QString& url);
    Q_INVOKABLE NetworkParams* head(const QString& url);
    Q_INVOKABLE NetworkParams* postBody(const QString& url);
    Q_INVOKABLE NetworkParams* putBody(const QString& url);
    Q_INVOKABLE NetworkParams* patchBody(const QString& url);
    Q_INVOKABLE NetworkParams* deleteBody(const QString& url);
    Q_INVOKABLE NetworkParams* postForm(const QString& url);
    Q_INVOKABLE NetworkParams* putForm(const QString& url);
    Q_INVOKABLE NetworkParams* patchForm(const QString& url);
    Q_INVOKABLE NetworkParams* deleteForm(const QString& url);
    Q_INVOKABLE NetworkParams* postJson(const QString& url);
    Q_INVOKABLE NetworkParams* putJson(const QString& url);
    Q_INVOKABLE NetworkParams* patchJson(const QString& url);
    Q_INVOKABLE NetworkParams* deleteJson(const QString& url);
    Q_INVOKABLE NetworkParams* postJsonArray(const QString& url);
    Q_INVOKABLE NetworkParams* putJsonArray(const QString& url);
    Q_INVOKABLE NetworkParams* patchJsonArray(const QString& url);
    Q_INVOKABLE NetworkParams* deleteJsonArray(const QString& url);
    // Kept for the screens; requests never call it.
    Q_INVOKABLE void setInterceptor(QJSValue interceptor);

    // Runs an ordinary request / a download on the global pool and returns
    // at once. Both take ownership of params.
    void handle(NetworkParams* params, NetworkCallable* result);
    void handleDownload(NetworkParams* params, NetworkCallable* result);

    // Raises sessionRejected(token) on this client's thread (from any
    // thread); an empty token is no session and raises nothing.
    void reportSessionRejected(const QString& token);

    // The reply cache: Base64 files named by cache key inside cacheDir.
    QString readCache(const QString& key) const;
    bool saveCache(const QString& key, const QString& text) const;
    bool cacheExists(const QString& key) const;
    QString cachePath(const QString& key) const;

    // The text of a query/param/header map for the log, with the values of
    // secret keys (token, password, code, *key*, *secret*) written as "***".
    static QString maskedForLog(const QMap<QString, QVariant>& map);
    static bool isSecretKey(const QString& key);
    // A url text with secret query values masked.
    static QString maskedUrl(const QString& url);

private:
    mutable QMutex m_mutex;
    int m_timeout = 5000;
    int m_retry = 3;
    QString m_cacheDir;
    bool m_openLog = false;
    qint64 m_maxReplyBytes = kDefaultMaxReplyBytes;
    int m_maxRedirects = kDefaultMaxRedirects;
    int m_requestDeadlineMs = 60000;
    int m_downloadDeadlineMs = 1800000;
    qint64 m_minBytesPerSecond = 1024;
    int m_speedWindowMs = 20000;
    QJSValue m_interceptor;
};

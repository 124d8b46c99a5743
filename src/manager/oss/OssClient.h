#pragma once

// The object store's REST client: signed (OSS4-HMAC-SHA256) requests over
// libcurl, errors read from the store's XML error bodies. Blocking; each
// call runs on the caller's thread. One client may serve one thread at a
// time; a CancellationTokenSource may be cancelled from any thread.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace orv::oss {

struct Credentials {
    QByteArray accessKeyId;
    QByteArray accessKeySecret;
    QByteArray securityToken; // may be empty
    bool usable() const { return !accessKeyId.isEmpty() && !accessKeySecret.isEmpty(); }
};

struct ClientConfiguration {
    QString region;
    // "https://host[:port]" or "http://127.0.0.1:<port>". Path-style
    // addressing ("/bucket/key") for an IP address or "localhost",
    // virtual-hosted ("bucket.host") otherwise.
    QString endpoint;
    Credentials credentials;
    QString signatureVersion = QStringLiteral("v4");
    int connectTimeoutMs = 5000;
    // A transfer that moves fewer than minBytesPerSecond on average over a
    // window of speedWindowSecs ends as too slow (a stall moves nothing).
    int minBytesPerSecond = 1024;
    int speedWindowSecs = 20;
    // The longest one request may take from start to end (0: no bound).
    int requestDeadlineMs = 1800000;
    bool verifySsl = true;
    // Attempts of one transfer cut by the network before it fails.
    int transferAttempts = 4;
};

// The outcome of one request: empty code and zero curl error on success.
struct Error {
    int httpStatus = 0; // 0: no answer
    int curlCode = 0;
    QString code; // the store's code, or "RequestError", "Cancelled", "LocalFileError"...
    QString message;
    QString requestId;

    bool ok() const { return code.isEmpty(); }
    bool cancelled() const { return code == QLatin1String("Cancelled"); }
    // The store refused the credentials because they expired.
    bool credentialsExpired() const;
    static Error local(const QString& code, const QString& message);
};

// Cancels the operations that hold its token; cancel() may come from any
// thread and aborts a running transfer at its next progress tick.
class CancellationTokenSource {
public:
    using Token = std::shared_ptr<const std::atomic_bool>;
    CancellationTokenSource() : m_flag(std::make_shared<std::atomic_bool>(false)) {}
    void cancel() { m_flag->store(true); }
    bool isCancelled() const { return m_flag->load(); }
    Token token() const { return m_flag; }

private:
    std::shared_ptr<std::atomic_bool> m_flag;
};
using CancellationToken = CancellationTokenSource::Token;

// increment, transferred so far, total (-1 when unknown).
using ProgressCallback = std::function<void(quint64 increment, qint64 transferred, qint64 total)>;

struct PutObjectFromFileRequest {
    QString bucket;
    QString key;
    QString localPath;
    QString tagging; // "x-oss-tagging", empty: none
    ProgressCallback progress;
    CancellationToken cancel;
};

// Where a GET's body goes. A resumed GET continues after the bytes already
// written; restart() empties the sink when the store sends the whole body
// again.
class GetObjectSink {
public:
    virtual ~GetObjectSink() = default;
    virtual bool write(const char* data, qint64 size) = 0;
    virtual bool restart() = 0;
};

struct GetObjectRequest {
    QString bucket;
    QString key;
    GetObjectSink* sink = nullptr;
    // The most bytes the object may have (its recorded size); a store that
    // announces or sends more is stopped at once ("ObjectTooLarge"). -1: no
    // bound.
    qint64 maxBytes = -1;
    ProgressCallback progress;
    CancellationToken cancel;
};

class Client {
public:
    explicit Client(ClientConfiguration configuration);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    const ClientConfiguration& configuration() const { return m_config; }

    // Sends the file as it is on disk, with Content-MD5 of the file read
    // before sending; fails when the file's size or modification time
    // changed while it was sent. A cut upload is sent again whole.
    Error putObjectFromFile(const PutObjectFromFileRequest& request);
    // Streams the body into the sink; a cut resumes with a Range request
    // bound to the first answer's ETag.
    Error getObject(const GetObjectRequest& request, QByteArray* etag = nullptr);
    // HEAD; a missing object is false without an error.
    Error isObjectExist(const QString& bucket, const QString& key, bool* exists, const CancellationToken& cancel = {});
    // A GET link signed in its query, valid until expiresAtSecs (seconds
    // since 1970). An expiry in the past or beyond 7 days is an error.
    Error presignGetObject(const QString& bucket, const QString& key, qint64 expiresAtSecs, QString* url,
                           qint64 nowSecs = -1);
    // The same for a PUT (the benchmark's command-line uploads).
    Error presignPutObject(const QString& bucket, const QString& key, qint64 expiresAtSecs, QString* url,
                           qint64 nowSecs = -1);

    // The connection state (opaque outside the client's own file).
    struct Impl;

private:
    ClientConfiguration m_config;
    std::unique_ptr<Impl> m_impl;
};

} // namespace orv::oss

#pragma once

// The object store's REST client: signed (OSS4-HMAC-SHA256) requests over
// libcurl, errors read from the store's XML error bodies. Blocking; each
// call runs on the caller's thread. One client may serve one thread at a
// time; a CancellationTokenSource may be cancelled from any thread.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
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

// The deadline the tries of one transfer share. Until a try is cut (the
// speed floor ended it, the connection broke, the store refused it) only the
// bounds of each request hold, so a transfer whose bytes keep coming is never
// cut by it; from the first cut on, all the remaining tries together have
// deadlineMs, so a store that holds the connection and sends nothing ends the
// transfer once, not try by try. It also tells how long no byte has
// arrived. Any thread.
class TransferClock {
public:
    explicit TransferClock(qint64 deadlineMs) : m_deadlineMs(deadlineMs), m_lastMs(nowMs()) {}
    void moved() { m_lastMs.store(nowMs()); }
    // A try was cut: the deadline starts, once.
    void cut()
    {
        qint64 unset = 0;
        m_cutMs.compare_exchange_strong(unset, nowMs());
    }
    bool passed() const
    {
        const qint64 cutAt = m_cutMs.load();
        return cutAt != 0 && nowMs() - cutAt >= m_deadlineMs;
    }
    // How long nothing has arrived.
    qint64 quietForMs() const { return nowMs() - m_lastMs.load(); }
    qint64 deadlineMs() const { return m_deadlineMs; }

private:
    static qint64 nowMs()
    {
        // Never 0, which marks "not cut yet".
        return 1 + std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count();
    }
    const qint64 m_deadlineMs;
    std::atomic<qint64> m_lastMs;
    std::atomic<qint64> m_cutMs{0};
};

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
    // The deadline shared with the transfer's other tries (none: each
    // attempt is bounded only by the speed floor and requestDeadlineMs). It
    // passed: "NoAnswer", and no attempt more.
    std::shared_ptr<TransferClock> clock;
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

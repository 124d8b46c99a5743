#include "manager/oss/OssClient.h"

#include "manager/oss/OssSigner.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QThread>
#include <QUrl>

#include <curl/curl.h>
#include <tinyxml2.h>

#include <mutex>

namespace orv::oss {

namespace {

constexpr qint64 kOssErrorBodyCap = 64 * 1024;

void ossGlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What one HTTP exchange gave.
struct OssExchange {
    long status = 0;
    CURLcode curl = CURLE_OK;
    QString curlText;
    QByteArray errorBody;
    QByteArray etag;
    QByteArray requestId;
    qint64 contentLength = -1;
    qint64 rangeTotal = -1; // total size from Content-Range
    qint64 bodyBytes = 0;   // bytes handed to the sink
    bool cancelled = false;
    bool sinkFailed = false;
    bool tooLarge = false; // more than the object's recorded size
    bool noAnswer = false; // the transfer's clock passed with nothing arriving
};

// One request's callbacks and their state.
struct OssTransfer {
    CURL* curl = nullptr;
    OssExchange* exchange = nullptr;
    CancellationToken cancel;
    // Upload source: reads at most `uploadLeft` bytes.
    QFile* upload = nullptr;
    qint64 uploadSize = 0;
    qint64 uploadLeft = 0;
    // Download sink for 2xx answers, and the most bytes it may take.
    GetObjectSink* sink = nullptr;
    qint64 maxBytes = -1;
    bool statusKnown = false;
    bool success = false;
    // Progress: base offset (resumed bytes) and the full size.
    ProgressCallback progress;
    qint64 progressBase = 0;
    qint64 progressTotal = -1;
    qint64 lastReported = 0;
    bool uploading = false;
    // The transfer's shared deadline and the bytes it saw arrive so far.
    TransferClock* clock = nullptr;
    qint64 clockSeen = 0;

    bool isCancelled() const { return cancel && cancel->load(); }
};

bool ossEqualsHeader(const char* line, size_t size, const char* name, QByteArray* value)
{
    const size_t n = strlen(name);
    if (size <= n + 1 || qstrnicmp(line, name, uint(n)) != 0 || line[n] != ':')
        return false;
    *value = QByteArray(line + n + 1, int(size - n - 1)).trimmed();
    return true;
}

size_t ossHeaderCallback(char* buffer, size_t size, size_t count, void* user)
{
    auto* t = static_cast<OssTransfer*>(user);
    const size_t total = size * count;
    QByteArray value;
    if (ossEqualsHeader(buffer, total, "ETag", &value))
        t->exchange->etag = value;
    else if (ossEqualsHeader(buffer, total, "x-oss-request-id", &value))
        t->exchange->requestId = value;
    else if (ossEqualsHeader(buffer, total, "Content-Length", &value))
        t->exchange->contentLength = value.toLongLong();
    else if (ossEqualsHeader(buffer, total, "Content-Range", &value)) {
        const int slash = value.lastIndexOf('/');
        if (slash >= 0)
            t->exchange->rangeTotal = value.mid(slash + 1).toLongLong();
    } else if (total >= 5 && qstrncmp(buffer, "HTTP/", 5) == 0) {
        // A new status line (after a 100 Continue or a redirect): forget the
        // headers of the earlier one.
        t->exchange->etag.clear();
        t->exchange->contentLength = -1;
        t->exchange->rangeTotal = -1;
    }
    return total;
}

size_t ossWriteCallback(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<OssTransfer*>(user);
    const size_t total = size * count;
    if (t->isCancelled()) {
        t->exchange->cancelled = true;
        return 0;
    }
    if (!t->statusKnown) {
        long status = 0;
        curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
        t->statusKnown = true;
        t->success = status >= 200 && status < 300;
        if (t->success && t->sink && status == 200 && t->progressBase > 0) {
            // The store sent the whole object instead of the range.
            if (!t->sink->restart()) {
                t->exchange->sinkFailed = true;
                return 0;
            }
            t->progressBase = 0;
        }
    }
    if (!t->success || !t->sink) {
        const qint64 room = kOssErrorBodyCap - t->exchange->errorBody.size();
        if (room > 0)
            t->exchange->errorBody.append(data, int(qMin<qint64>(room, qint64(total))));
        return total;
    }
    // Not a byte beyond the recorded size reaches the sink: the transfer
    // stops as soon as it would pass it, or as soon as the store announces
    // more.
    const qint64 announced = t->exchange->rangeTotal >= 0 ? t->exchange->rangeTotal
                             : t->exchange->contentLength >= 0 ? t->progressBase + t->exchange->contentLength
                                                               : -1;
    if (t->maxBytes >= 0
        && (announced > t->maxBytes || t->progressBase + t->exchange->bodyBytes + qint64(total) > t->maxBytes)) {
        t->exchange->tooLarge = true;
        return 0;
    }
    if (!t->sink->write(data, qint64(total))) {
        t->exchange->sinkFailed = true;
        return 0;
    }
    t->exchange->bodyBytes += qint64(total);
    return total;
}

size_t ossReadCallback(char* buffer, size_t size, size_t count, void* user)
{
    auto* t = static_cast<OssTransfer*>(user);
    if (t->isCancelled()) {
        t->exchange->cancelled = true;
        return CURL_READFUNC_ABORT;
    }
    const qint64 want = qMin<qint64>(qint64(size * count), t->uploadLeft);
    if (want <= 0)
        return 0;
    const qint64 got = t->upload->read(buffer, want);
    if (got < 0)
        return CURL_READFUNC_ABORT;
    t->uploadLeft -= got;
    return size_t(got);
}

// libcurl sends a request again on a fresh connection when a kept one was
// closed under it: the body then starts over.
int ossSeekCallback(void* user, curl_off_t offset, int origin)
{
    auto* t = static_cast<OssTransfer*>(user);
    if (origin != SEEK_SET || offset < 0 || offset > t->uploadSize || !t->upload->seek(qint64(offset)))
        return CURL_SEEKFUNC_CANTSEEK;
    t->uploadLeft = t->uploadSize - qint64(offset);
    return CURL_SEEKFUNC_OK;
}

int ossProgressCallback(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow)
{
    auto* t = static_cast<OssTransfer*>(user);
    if (t->isCancelled()) {
        t->exchange->cancelled = true;
        return 1;
    }
    if (t->clock) {
        // libcurl calls this about once a second also while nothing comes.
        const qint64 seen = qint64(dlnow) + qint64(ulnow);
        if (seen > t->clockSeen) {
            t->clockSeen = seen;
            t->clock->moved();
        } else if (t->clock->passed()) {
            t->exchange->noAnswer = true;
            return 1;
        }
    }
    if (!t->progress)
        return 0;
    qint64 done = 0;
    qint64 total = t->progressTotal;
    if (t->uploading) {
        done = qint64(ulnow);
        if (total < 0 && ultotal > 0)
            total = qint64(ultotal);
    } else {
        if (!t->success)
            return 0;
        done = t->progressBase + qint64(dlnow);
        if (total < 0 && dltotal > 0)
            total = t->progressBase + qint64(dltotal);
    }
    if (done > t->lastReported) {
        const quint64 increment = quint64(done - t->lastReported);
        t->lastReported = done;
        t->progress(increment, done, total);
    }
    return 0;
}

bool ossIsHostAddress(const QString& host)
{
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || !QHostAddress(host).isNull();
}

// A cut or refused connection: worth another attempt.
bool ossIsTransient(const OssExchange& x)
{
    if (x.cancelled || x.sinkFailed || x.tooLarge || x.noAnswer)
        return false;
    switch (x.curl) {
    case CURLE_OK:
        return x.status >= 500;
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_SEND_FAIL_REWIND:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_HTTP2_STREAM:
        return true;
    default:
        return false;
    }
}

} // namespace

bool Error::credentialsExpired() const
{
    return code == QLatin1String("SecurityTokenExpired") || code == QLatin1String("InvalidAccessKeyId.Expired");
}

Error Error::local(const QString& code, const QString& message)
{
    Error e;
    e.code = code;
    e.message = message;
    return e;
}

struct Client::Impl {
    CURL* curl = nullptr;
    QString scheme;
    QString host;
    int port = -1;
    bool pathStyle = true;

    ~Impl()
    {
        if (curl)
            curl_easy_cleanup(curl);
    }

    QByteArray url(const QString& bucket, const QString& key, const QByteArray& query = {}) const
    {
        QByteArray out = scheme.toLatin1() + "://";
        if (!pathStyle)
            out += ossUriEncode(bucket.toUtf8(), false) + '.';
        out += QUrl::toAce(host).isEmpty() ? host.toLatin1() : QUrl::toAce(host);
        if (port > 0)
            out += ':' + QByteArray::number(port);
        out += '/';
        if (pathStyle)
            out += ossUriEncode(bucket.toUtf8(), false) + '/';
        out += ossUriEncode(key.toUtf8(), true);
        if (!query.isEmpty())
            out += '?' + query;
        return out;
    }
};

Client::Client(ClientConfiguration configuration) : m_config(std::move(configuration)), m_impl(new Impl)
{
    ossGlobalInit();
    const QUrl endpoint(m_config.endpoint);
    m_impl->scheme = endpoint.scheme().isEmpty() ? QStringLiteral("https") : endpoint.scheme().toLower();
    m_impl->host = endpoint.host();
    m_impl->port = endpoint.port(-1);
    m_impl->pathStyle = ossIsHostAddress(m_impl->host);
}

Client::~Client() = default;

namespace {

struct OssRequestSpec {
    const char* method = "GET";
    QString bucket;
    QString key;
    QList<QPair<QByteArray, QByteArray>> signedHeaders; // sent and signed
    QList<QByteArray> plainHeaders;                     // sent, not signed ("Range: ...")
};

} // namespace

// Runs one signed request with the transfer's callbacks.
static OssExchange ossPerform(Client::Impl& impl, const ClientConfiguration& config, const OssRequestSpec& spec,
                              OssTransfer& transfer)
{
    OssExchange exchange;
    transfer.exchange = &exchange;
    if (!impl.curl)
        impl.curl = curl_easy_init();
    CURL* curl = impl.curl;
    if (!curl) {
        exchange.curl = CURLE_FAILED_INIT;
        exchange.curlText = QStringLiteral("libcurl could not start");
        return exchange;
    }
    curl_easy_reset(curl);
    transfer.curl = curl;

    OssSignInput sign;
    sign.method = spec.method;
    sign.bucket = spec.bucket.toUtf8();
    sign.key = spec.key.toUtf8();
    sign.region = config.region.toUtf8();
    sign.credentials = config.credentials;
    sign.headers = spec.signedHeaders;
    sign.now = QDateTime::currentDateTimeUtc();
    const QList<QPair<QByteArray, QByteArray>> headers = ossSignHeaders(sign);

    struct curl_slist* list = nullptr;
    for (const auto& h : headers)
        list = curl_slist_append(list, (h.first + ": " + h.second).constData());
    for (const QByteArray& h : spec.plainHeaders)
        list = curl_slist_append(list, h.constData());
    list = curl_slist_append(list, "Expect:");

    const QByteArray url = impl.url(spec.bucket, spec.key);
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(config.connectTimeoutMs));
    // A transfer slower than the floor over the window ends, and so does
    // one past its deadline: a store that trickles cannot hold a worker.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, long(qMax(1, config.minBytesPerSecond)));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(qMax(1, config.speedWindowSecs)));
    if (config.requestDeadlineMs > 0)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(config.requestDeadlineMs));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, config.verifySsl ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, config.verifySsl ? 2L : 0L);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, ossHeaderCallback);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, ossWriteCallback);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, ossProgressCallback);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    if (qstrcmp(spec.method, "PUT") == 0) {
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, ossReadCallback);
        curl_easy_setopt(curl, CURLOPT_READDATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_SEEKFUNCTION, ossSeekCallback);
        curl_easy_setopt(curl, CURLOPT_SEEKDATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(transfer.uploadLeft));
    } else if (qstrcmp(spec.method, "HEAD") == 0) {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    }

    exchange.curl = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &exchange.status);
    if (exchange.curl != CURLE_OK)
        exchange.curlText = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(exchange.curl));
    if (transfer.isCancelled())
        exchange.cancelled = true;
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_slist_free_all(list);
    return exchange;
}

static Error ossNoAnswer(Error e)
{
    e.code = QStringLiteral("NoAnswer");
    e.message = QStringLiteral("the object store stopped answering before the transfer's deadline");
    return e;
}

// The error record of an exchange (ok when it succeeded).
static Error ossErrorOf(const OssExchange& x)
{
    Error e;
    e.httpStatus = int(x.status);
    e.curlCode = int(x.curl);
    e.requestId = QString::fromLatin1(x.requestId);
    if (x.cancelled) {
        e.code = QStringLiteral("Cancelled");
        e.message = QStringLiteral("the transfer was cancelled");
        return e;
    }
    if (x.noAnswer)
        return ossNoAnswer(e);
    if (x.tooLarge) {
        e.code = QStringLiteral("ObjectTooLarge");
        e.message = QStringLiteral("the object store sent more than the file's recorded size");
        return e;
    }
    if (x.curl == CURLE_OPERATION_TIMEDOUT) {
        e.code = QStringLiteral("TransferTimeOut");
        e.message = x.curlText;
        return e;
    }
    if (x.sinkFailed) {
        e.code = QStringLiteral("LocalFileError");
        e.message = QStringLiteral("the received data could not be written");
        return e;
    }
    if (x.curl != CURLE_OK) {
        e.code = QStringLiteral("RequestError");
        e.message = x.curlText;
        return e;
    }
    if (x.status >= 200 && x.status < 300)
        return e;
    if (!x.errorBody.isEmpty()) {
        tinyxml2::XMLDocument doc;
        if (doc.Parse(x.errorBody.constData(), size_t(x.errorBody.size())) == tinyxml2::XML_SUCCESS) {
            if (const tinyxml2::XMLElement* root = doc.FirstChildElement("Error")) {
                const auto text = [root](const char* name) {
                    const tinyxml2::XMLElement* el = root->FirstChildElement(name);
                    return el && el->GetText() ? QString::fromUtf8(el->GetText()) : QString();
                };
                e.code = text("Code");
                e.message = text("Message");
                if (e.requestId.isEmpty())
                    e.requestId = text("RequestId");
            }
        }
    }
    if (e.code.isEmpty())
        e.code = QStringLiteral("HttpError%1").arg(x.status);
    if (e.message.isEmpty())
        e.message = QStringLiteral("the object store answered HTTP %1").arg(x.status);
    return e;
}

static void ossBackoff(int attempt, const CancellationToken& cancel)
{
    for (int i = 0; i < attempt * 2; ++i) {
        if (cancel && cancel->load())
            return;
        QThread::msleep(50);
    }
}

Error Client::putObjectFromFile(const PutObjectFromFileRequest& request)
{
    QFile file(request.localPath);
    if (!file.open(QIODevice::ReadOnly))
        return Error::local(QStringLiteral("LocalFileError"),
                            QStringLiteral("the local file could not be opened for reading"));
    const QFileInfo before(request.localPath);
    const qint64 size = before.size();
    const QDateTime modified = before.lastModified();
    QCryptographicHash md5(QCryptographicHash::Md5);
    if (!md5.addData(&file))
        return Error::local(QStringLiteral("LocalFileError"), QStringLiteral("the local file could not be read"));
    const QByteArray contentMd5 = md5.result().toBase64();

    OssRequestSpec spec;
    spec.method = "PUT";
    spec.bucket = request.bucket;
    spec.key = request.key;
    spec.signedHeaders.append(ossPair("content-type", "application/octet-stream"));
    spec.signedHeaders.append(ossPair("content-md5", contentMd5));
    if (!request.tagging.isEmpty())
        spec.signedHeaders.append(ossPair("x-oss-tagging", request.tagging.toUtf8()));

    const auto changed = [&] {
        QFileInfo after(request.localPath);
        after.refresh();
        return !after.exists() || after.size() != size || after.lastModified() != modified;
    };
    const auto changedError = [] {
        return Error::local(QStringLiteral("LocalFileChanged"),
                            QStringLiteral("the local file changed while it was uploaded"));
    };

    Error last;
    const int attempts = qMax(1, m_config.transferAttempts);
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (!file.seek(0))
            return Error::local(QStringLiteral("LocalFileError"), QStringLiteral("the local file could not be read"));
        OssTransfer transfer;
        transfer.cancel = request.cancel;
        transfer.upload = &file;
        transfer.uploadSize = size;
        transfer.uploadLeft = size;
        transfer.uploading = true;
        transfer.progress = request.progress;
        transfer.progressTotal = size;
        const OssExchange x = ossPerform(*m_impl, m_config, spec, transfer);
        if (changed())
            return changedError();
        last = ossErrorOf(x);
        if (last.ok() || !ossIsTransient(x) || attempt == attempts)
            return last;
        ossBackoff(attempt, request.cancel);
        if (request.cancel && request.cancel->load())
            return Error::local(QStringLiteral("Cancelled"), QStringLiteral("the transfer was cancelled"));
    }
    return last;
}

Error Client::getObject(const GetObjectRequest& request, QByteArray* etagOut)
{
    if (!request.sink)
        return Error::local(QStringLiteral("InvalidArgument"), QStringLiteral("no sink for the download"));
    QByteArray etag;
    qint64 written = 0;
    qint64 total = -1;
    Error last;
    const int attempts = qMax(1, m_config.transferAttempts);
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (request.clock && request.clock->passed())
            return ossNoAnswer(last);
        OssRequestSpec spec;
        spec.method = "GET";
        spec.bucket = request.bucket;
        spec.key = request.key;
        const bool resuming = written > 0 && !etag.isEmpty();
        if (resuming) {
            spec.plainHeaders.append("Range: bytes=" + QByteArray::number(written) + '-');
            spec.plainHeaders.append("If-Match: " + etag);
        } else if (written > 0) {
            // Nothing to tie a range to: start again.
            if (!request.sink->restart())
                return Error::local(QStringLiteral("LocalFileError"),
                                    QStringLiteral("the received data could not be written"));
            written = 0;
        }
        OssTransfer transfer;
        transfer.cancel = request.cancel;
        transfer.sink = request.sink;
        transfer.maxBytes = request.maxBytes;
        transfer.progress = request.progress;
        transfer.progressBase = written;
        transfer.lastReported = written;
        transfer.progressTotal = total;
        transfer.clock = request.clock.get();
        const OssExchange x = ossPerform(*m_impl, m_config, spec, transfer);
        last = ossErrorOf(x);
        if (!last.ok() && !x.cancelled && request.clock)
            request.clock->cut();
        if (x.status == 200)
            written = 0; // the whole body came (again)
        if ((x.status == 200 || x.status == 206) && !x.etag.isEmpty())
            etag = x.etag;
        if (x.status == 200 && x.contentLength >= 0)
            total = x.contentLength;
        else if (x.status == 206 && x.rangeTotal >= 0)
            total = x.rangeTotal;
        if (x.status == 200 || x.status == 206)
            written += x.bodyBytes;
        if (last.ok()) {
            if (total >= 0 && written != total) {
                last = Error::local(QStringLiteral("IncompleteBody"),
                                    QStringLiteral("the object store sent %1 of %2 bytes").arg(written).arg(total));
                continue;
            }
            if (etagOut)
                *etagOut = etag;
            return last;
        }
        if (x.status == 412 && resuming) {
            // The object changed since the first part came: start over.
            etag.clear();
            total = -1;
            continue;
        }
        if (!ossIsTransient(x) || attempt == attempts)
            return last;
        ossBackoff(attempt, request.cancel);
        if (request.cancel && request.cancel->load())
            return Error::local(QStringLiteral("Cancelled"), QStringLiteral("the transfer was cancelled"));
    }
    return last;
}

Error Client::isObjectExist(const QString& bucket, const QString& key, bool* exists, const CancellationToken& cancel)
{
    if (exists)
        *exists = false;
    OssRequestSpec spec;
    spec.method = "HEAD";
    spec.bucket = bucket;
    spec.key = key;
    Error last;
    const int attempts = qMax(1, m_config.transferAttempts);
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        OssTransfer transfer;
        transfer.cancel = cancel;
        const OssExchange x = ossPerform(*m_impl, m_config, spec, transfer);
        if (x.curl == CURLE_OK && !x.cancelled && x.status == 404)
            return {};
        last = ossErrorOf(x);
        if (last.ok()) {
            if (exists)
                *exists = true;
            return last;
        }
        if (x.curl == CURLE_OK && x.status >= 400 && x.status < 500) {
            // A HEAD answer has no body: ask for one byte to learn the code.
            OssRequestSpec probe = spec;
            probe.method = "GET";
            probe.plainHeaders.append("Range: bytes=0-0");
            OssTransfer again;
            again.cancel = cancel;
            const OssExchange y = ossPerform(*m_impl, m_config, probe, again);
            const Error detail = ossErrorOf(y);
            if (!detail.ok() && y.status == x.status)
                return detail;
            return last;
        }
        if (!ossIsTransient(x) || attempt == attempts)
            return last;
        ossBackoff(attempt, cancel);
    }
    return last;
}

static Error ossPresign(const ClientConfiguration& config, Client::Impl& impl, const char* method,
                        const QString& bucket, const QString& key, qint64 expiresAtSecs, QString* url, qint64 nowSecs)
{
    if (url)
        url->clear();
    const qint64 now = nowSecs >= 0 ? nowSecs : QDateTime::currentSecsSinceEpoch();
    const qint64 lifetime = expiresAtSecs - now;
    if (lifetime <= 0 || lifetime > 7 * 24 * 3600)
        return Error::local(QStringLiteral("InvalidArgument"),
                            QStringLiteral("the link's expiry must lie within the next 7 days"));
    if (!config.credentials.usable())
        return Error::local(QStringLiteral("InvalidArgument"), QStringLiteral("no credentials to sign with"));
    OssSignInput sign;
    sign.method = method;
    sign.bucket = bucket.toUtf8();
    sign.key = key.toUtf8();
    sign.region = config.region.toUtf8();
    sign.credentials = config.credentials;
    sign.now = QDateTime::fromSecsSinceEpoch(now, Qt::UTC);
    const QByteArray query = ossPresignQuery(sign, lifetime);
    if (url)
        *url = QString::fromLatin1(impl.url(bucket, key, query));
    return {};
}

Error Client::presignGetObject(const QString& bucket, const QString& key, qint64 expiresAtSecs, QString* url,
                               qint64 nowSecs)
{
    return ossPresign(m_config, *m_impl, "GET", bucket, key, expiresAtSecs, url, nowSecs);
}

Error Client::presignPutObject(const QString& bucket, const QString& key, qint64 expiresAtSecs, QString* url,
                               qint64 nowSecs)
{
    return ossPresign(m_config, *m_impl, "PUT", bucket, key, expiresAtSecs, url, nowSecs);
}

} // namespace orv::oss

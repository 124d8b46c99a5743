#include "component/Network.h"
#include "component/NetworkInternal.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QThreadPool>

#include <cstdio>
#include <memory>

using namespace orv::net;

namespace {

constexpr qint64 kDlRecordPaceMs = 500;
constexpr qint64 kDlProgressPaceMs = 100;
constexpr qint64 kDlMaxPauseMs = 30000;

// Writes everything or fails; a short write is retried once more so that the
// file's error text says why (a full disk).
bool dlWriteAll(QFile& file, const QByteArray& data)
{
    qint64 written = 0;
    while (written < data.size()) {
        const qint64 n = file.write(data.constData() + written, data.size() - written);
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

// One download on a pool thread, all its attempts included.
class NetDownloadRun {
public:
    NetDownloadRun(Network* client, NetworkParams* params, NetworkCallable* receiver)
        : m_client(client), m_params(params), m_receiver(receiver)
    {
    }

    void run();

private:
    // State of one attempt.
    struct Attempt {
        QFile target;
        QFile record;
        QNetworkReply* reply = nullptr;
        bool resuming = false;
        qint64 offset = 0;
        qint64 expected = 0;
        qint64 base = 0;
        QString eTag;
        bool firstHandled = true;
        bool failed = false;
        QString failure;
        bool retryable = false;
        bool retryWanted = false;
        bool aborted = false;
        QElapsedTimer recordTimer;
        QElapsedTimer progressTimer;
    };

    void end()
    {
        m_params->deleteLater();
        m_receiver.send(&NetworkCallable::finish);
    }
    bool callerGone() const
    {
        return (m_wasBound && m_params->_target.isNull()) || RunWatch::appEnding();
    }
    void fail(Attempt& a, const QString& text, bool retryable = false)
    {
        if (a.failed)
            return;
        a.failed = true;
        a.failure = text;
        a.retryable = retryable;
        if (a.reply && a.reply->isRunning())
            a.reply->abort();
    }
    // Past the request's cap: what came is dropped, so that no later
    // attempt resumes from it.
    void failTooLarge(Attempt& a)
    {
        a.target.resize(0);
        a.target.seek(0);
        fail(a, QStringLiteral(QT_TRANSLATE_NOOP("OrvTexts", "Download larger than the limit of %1 bytes")).arg(m_params->_maxBytes));
    }
    bool overCap(qint64 bytes) const { return m_params->_maxBytes > 0 && bytes > m_params->_maxBytes; }
    bool saveRecord(Attempt& a, bool forced);
    void onChunk(Attempt& a);
    // Where the bytes go: the target itself when resumable, else a file
    // beside it that replaces the target only once the download is complete.
    QString writePath() const { return m_append ? m_dest : m_dest + QStringLiteral(".part"); }
    bool openTarget(Attempt& a, bool appendMode);

    Network* m_client;
    NetworkParams* m_params;
    ReceiverLink m_receiver;
    QString m_dest;
    bool m_append = false;
    bool m_wasBound = false;
};

bool NetDownloadRun::openTarget(Attempt& a, bool appendMode)
{
    a.target.setFileName(writePath());
    // Unbuffered, so that a failed write (a full disk) shows at once.
    const QIODevice::OpenMode mode =
        QIODevice::WriteOnly | QIODevice::Unbuffered | (appendMode ? QIODevice::Append : QIODevice::Truncate);
    return a.target.open(mode);
}

bool NetDownloadRun::saveRecord(Attempt& a, bool forced)
{
    if (!a.record.isOpen())
        return true;
    if (!forced && a.recordTimer.elapsed() < kDlRecordPaceMs)
        return true;
    QJsonObject object;
    object.insert(QStringLiteral("contentLength"), a.expected);
    object.insert(QStringLiteral("eTag"), a.eTag);
    object.insert(QStringLiteral("fileSize"), a.target.size());
    const QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Compact).toBase64();
    if (!a.record.resize(0) || !a.record.seek(0))
        return false;
    if (a.record.write(text) != text.size() || !a.record.flush())
        return false;
    a.recordTimer.restart();
    return true;
}

void NetDownloadRun::onChunk(Attempt& a)
{
    QNetworkReply* reply = a.reply;
    if (reply->error() != QNetworkReply::NoError || a.failed)
        return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 206) {
        if (!a.resuming) {
            fail(a, QStringLiteral("Unexpected partial download response"));
            return;
        }
    } else if (status != 200) {
        return;
    }
    if (!a.firstHandled) {
        if (status == 206) {
            const QString range = QString::fromLatin1(reply->rawHeader("Content-Range")).toLower();
            const QString prefix = QStringLiteral("bytes %1-").arg(a.offset);
            // The rest must start where the file ends, belong to a file of
            // the recorded length and carry the recorded tag; anything else
            // means another file, and the next attempt starts over.
            const qint64 total = range.section(QLatin1Char('/'), 1).toLongLong();
            const QString tag = QString::fromLatin1(reply->rawHeader("ETag"));
            const bool sameFile = (a.expected <= 0 || total == a.expected) &&
                                  (tag.isEmpty() || a.eTag.isEmpty() || tag == a.eTag);
            if (!range.startsWith(prefix) || !sameFile) {
                a.target.resize(0);
                a.target.seek(0);
                fail(a, QStringLiteral("Invalid Content-Range for resumed download"), true);
                return;
            }
        } else {
            // The server sent the whole file: start it again from byte 0.
            a.target.close();
            if (!openTarget(a, false)) {
                fail(a, QStringLiteral("Failed to restart destination file"));
                return;
            }
            a.base = 0;
            a.expected = 0;
        }
        a.firstHandled = true;
    }
    const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (length > 0)
        a.expected = length + a.base;
    if (overCap(a.expected)) {
        failTooLarge(a);
        return;
    }
    const QByteArray tag = reply->rawHeader("ETag");
    if (!tag.isEmpty())
        a.eTag = QString::fromLatin1(tag);

    const QByteArray data = reply->readAll();
    if (data.isEmpty())
        return;
    if (overCap(a.target.size() + data.size())) {
        failTooLarge(a);
        return;
    }
    if (!dlWriteAll(a.target, data)) {
        fail(a, QStringLiteral("Failed to write destination file (%1)").arg(a.target.errorString()));
        return;
    }
    if (!saveRecord(a, false)) {
        fail(a, QStringLiteral("Failed to write download cache"));
        return;
    }
    const qint64 size = a.target.size();
    const bool complete = a.expected >= 1 && size >= a.expected;
    if (a.progressTimer.elapsed() >= kDlProgressPaceMs || complete) {
        m_receiver.send(&NetworkCallable::downloadProgress, size, a.expected);
        a.progressTimer.restart();
    }
}

void NetDownloadRun::run()
{
    RunWatch runWatch;
    m_receiver.send(&NetworkCallable::start);
    if (RunWatch::appEnding()) {
        end();
        return;
    }
    const int n = m_params->_retry == -1 ? m_client->retry() : m_params->_retry;
    if (n < 0) {
        end();
        return;
    }
    m_dest = m_params->_downloadParam->destPath;
    m_append = m_params->_downloadParam->append;
    m_wasBound = !m_params->_target.isNull();
    const QString key = m_params->cacheKey();
    const QString recordPath = m_client->cachePath(key);
    const bool logOn = m_params->logEnabled(m_client->openLog());
    const QUrl url = requestUrl(m_params, false);

    for (int i = 0; i <= n; ++i) {
        Attempt a;
        a.recordTimer.start();
        a.progressTimer.start();
        // The loop first: it gives this pool thread the event dispatcher the
        // manager's timers need.
        QEventLoop loop;
        QNetworkAccessManager manager;
        prepareManager(manager, m_client, m_params);
        QNetworkRequest request(url);
        applyHeaders(request, m_params, m_client->userAgent());
        request.setMaximumRedirectsAllowed(m_client->maxRedirects());

        QDir().mkpath(m_client->cacheDir());
        bool opened = false;
        if (m_append && QFile::exists(recordPath) && QFile::exists(m_dest)) {
            const QJsonObject record = QJsonDocument::fromJson(m_client->readCache(key).toUtf8()).object();
            const qint64 fileSize = record.value(QStringLiteral("fileSize")).toInteger();
            const qint64 contentLength = record.value(QStringLiteral("contentLength")).toInteger();
            const QString recordTag = record.value(QStringLiteral("eTag")).toString();
            const qint64 targetSize = QFileInfo(m_dest).size();
            a.eTag = recordTag;
            if (fileSize == contentLength && targetSize == contentLength && contentLength != 0) {
                m_receiver.send(&NetworkCallable::downloadProgress, fileSize, contentLength);
                m_receiver.send(&NetworkCallable::success, m_dest);
                end();
                return;
            }
            // Only a tagged file is resumed: without a tag to send in
            // If-Range a changed file would be spliced onto the old part.
            if (fileSize == targetSize && fileSize < contentLength && !recordTag.isEmpty()) {
                request.setRawHeader("Range", QByteArray("bytes=") + QByteArray::number(fileSize) + '-');
                request.setRawHeader("If-Range", recordTag.toLatin1());
                opened = openTarget(a, true);
                a.resuming = true;
                a.offset = fileSize;
                a.expected = contentLength;
                a.base = fileSize;
                a.firstHandled = false;
                if (!opened)
                    a.resuming = false;
            }
        }
        if (!a.target.isOpen())
            opened = openTarget(a, false);
        if (!opened) {
            m_receiver.send(&NetworkCallable::error, -1, QStringLiteral("Failed to open destination file"), QString());
            end();
            return;
        }
        if (m_append) {
            a.record.setFileName(recordPath);
            if (!a.record.open(QIODevice::ReadWrite)) {
                m_receiver.send(&NetworkCallable::error, -1, QStringLiteral("Failed to open cache file"), QString());
                end();
                return;
            }
        }

        if (i == 0 && logOn)
            logRequestStart(m_client, request, m_params, url);
        std::unique_ptr<QNetworkReply> reply(manager.get(request));
        a.reply = reply.get();
        if (!QCoreApplication::instance())
            return;

        QNetworkReply* r = reply.get();
        QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QObject::connect(r, &QNetworkReply::readyRead, r, [this, &a] { onChunk(a); });
        QObject::connect(r, &QNetworkReply::errorOccurred, r, [&a, i, n] { a.retryWanted = i < n; });
        auto abort = [&a, r] {
            a.aborted = true;
            r->abort();
        };
        QMetaObject::Connection boundConnection;
        if (QObject* target = m_params->_target.data())
            boundConnection = QObject::connect(target, &QObject::destroyed, r, abort, Qt::QueuedConnection);
        const TransferPace pace(r, {m_client->downloadDeadlineMs(), m_client->minBytesPerSecond(),
                                    m_client->speedWindowMs()});
        {
            // Only while waiting: a retry drops the reply before its pause.
            const ReplyWatch watch(runWatch, r, abort);
            if (callerGone())
                abort();
            if (!r->isFinished())
                loop.exec();
        }
        QObject::disconnect(boundConnection);
        // Bytes that arrived with the end of the reply.
        if (r->bytesAvailable() > 0)
            onChunk(a);

        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool good = status == 200 || (status == 206 && a.resuming);
        // A connection closed before the announced length can end the reply
        // without an error (when the closing is read together with the last
        // bytes): that is a cut like any other.
        const bool shortBody = !a.failed && r->error() == QNetworkReply::NoError && good && a.expected > 0 &&
                               a.target.size() < a.expected;
        const bool transferError = r->error() != QNetworkReply::NoError || shortBody;
        if (shortBody)
            a.retryWanted = i < n;
        if (!a.failed) {
            if (transferError || !good) {
                if (!saveRecord(a, true))
                    fail(a, QStringLiteral("Failed to preserve download cache"));
            } else if (!a.target.flush()) {
                fail(a, QStringLiteral("Failed to flush destination file"));
            } else if (a.expected > 0) {
                if (a.target.size() != a.expected)
                    fail(a, QStringLiteral("Downloaded file size does not match Content-Length"));
                else if (!saveRecord(a, true))
                    fail(a, QStringLiteral("Failed to finalize download cache"));
            } else if (!saveRecord(a, true)) {
                fail(a, QStringLiteral("Failed to finalize download cache"));
            }
        }
        const qint64 length = a.target.size();
        a.target.close();
        a.record.close();

        if (!a.failed && !transferError && good) {
            if (!m_append) {
                // The finished file takes the target's place in one step.
                if (std::rename(QFile::encodeName(writePath()).constData(), QFile::encodeName(m_dest).constData()) !=
                    0) {
                    QFile::remove(writePath());
                    m_receiver.send(&NetworkCallable::error, -1,
                                    QStringLiteral("Failed to finalize destination file"), m_dest);
                    if (logOn)
                        logRequestEnd(m_client, m_params, url, m_dest);
                    end();
                    return;
                }
            }
            m_receiver.send(&NetworkCallable::downloadProgress, length, a.expected);
            m_receiver.send(&NetworkCallable::success, m_dest);
            if (logOn)
                logRequestEnd(m_client, m_params, url, m_dest);
            end();
            return;
        }
        if (a.failed)
            a.retryWanted = a.retryable && i < n;
        if (a.aborted)
            a.retryWanted = false;
        if (a.retryWanted) {
            reply.reset();
            // Pauses double from 1 s up to 30 s; the caller going away ends
            // the wait.
            const qint64 pause = std::min<qint64>(qint64(1000) << std::min(i, 15), kDlMaxPauseMs);
            QDeadlineTimer wait(pause);
            while (!wait.hasExpired() && !callerGone())
                QThread::msleep(static_cast<unsigned long>(std::min<qint64>(50, wait.remainingTime())));
            if (callerGone()) {
                if (!m_append)
                    QFile::remove(writePath());
                m_receiver.send(&NetworkCallable::error, 0, QStringLiteral("Operation canceled"), m_dest);
                end();
                return;
            }
            continue;
        }
        if (!m_append)
            QFile::remove(writePath());
        if (a.failed)
            m_receiver.send(&NetworkCallable::error, -1, a.failure, m_dest);
        else
            m_receiver.send(&NetworkCallable::error, status,
                            shortBody ? QStringLiteral("Connection closed before the whole file arrived")
                            : pace.verdict() != TransferPace::Verdict::None
                                ? pace.message()
                                : maskedErrorText(r->errorString(), r->url()),
                            m_dest);
        if (logOn)
            logRequestEnd(m_client, m_params, url, m_dest);
        if (m_params->_cacheMode == NetworkType::RequestFailedReadCache && QFile::exists(recordPath)
            && m_receiver.wanted())
            m_receiver.send(&NetworkCallable::cache, m_client->readCache(key));
        end();
        return;
    }
    end();
}

} // namespace

void Network::handleDownload(NetworkParams* params, NetworkCallable* result)
{
    auto job = std::make_shared<NetDownloadRun>(this, params, result);
    QThreadPool::globalInstance()->start([job] { job->run(); });
}

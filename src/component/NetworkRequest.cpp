#include "component/Network.h"
#include "component/NetworkInternal.h"

#include "manager/CommonSettingManager.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QThreadPool>
#include <QUrl>

#include <memory>

namespace orv::net {

QByteArray formEncode(const QString& text)
{
    // Everything but the unreserved characters is escaped, so &, =, + and %
    // in a value can never reshape the other fields.
    return QUrl::toPercentEncoding(text);
}

QString valueText(const QVariant& value)
{
    // Doubles come out in their shortest form: 1024, not 1024.0.
    return value.toString();
}

QByteArray encodedPairs(const QMap<QString, QVariant>& items, const QMap<QString, QVariantList>& lists)
{
    QByteArrayList parts;
    for (auto it = items.begin(); it != items.end(); ++it)
        parts << formEncode(it.key()) + '=' + formEncode(valueText(it.value()));
    for (auto it = lists.begin(); it != lists.end(); ++it) {
        const QByteArray key = formEncode(it.key() + QStringLiteral("[]"));
        for (const QVariant& item : it.value())
            parts << key + '=' + formEncode(valueText(item));
    }
    return parts.join('&');
}

QUrl requestUrl(const NetworkParams* params, bool withLists)
{
    QUrl url(params->_url);
    const QByteArray added = encodedPairs(params->_queryMap, withLists ? params->_queryListMap
                                                                        : QMap<QString, QVariantList>());
    if (added.isEmpty())
        return url;
    QByteArray query = url.query(QUrl::FullyEncoded).toLatin1();
    if (!query.isEmpty())
        query += '&';
    query += added;
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

void applyHeaders(QNetworkRequest& request, const NetworkParams* params, const QString& userAgent)
{
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    for (auto it = params->_headerMap.begin(); it != params->_headerMap.end(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toString().toUtf8());
}

namespace {

QJsonValue maskedJson(const QJsonValue& value, bool secret)
{
    if (value.isObject()) {
        QJsonObject out;
        const QJsonObject in = value.toObject();
        for (auto it = in.begin(); it != in.end(); ++it)
            out.insert(it.key(), maskedJson(it.value(), secret || Network::isSecretKey(it.key())));
        return out;
    }
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue& item : value.toArray())
            out.append(maskedJson(item, secret));
        return out;
    }
    if (secret && !value.isNull())
        return QStringLiteral("***");
    return value;
}

} // namespace

QString maskedText(const QString& text)
{
    // Bodies and results are masked member by member when they are JSON;
    // any other text is only described, since it may carry anything.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error == QJsonParseError::NoError && (doc.isObject() || doc.isArray())) {
        const QJsonValue masked = maskedJson(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()), false);
        const QJsonDocument out = masked.isObject() ? QJsonDocument(masked.toObject()) : QJsonDocument(masked.toArray());
        QString compact = QString::fromUtf8(out.toJson(QJsonDocument::Compact));
        if (compact.size() > kLogTextLimit)
            compact = compact.left(kLogTextLimit) + QStringLiteral("...");
        return compact;
    }
    if (text.isEmpty())
        return text;
    return QStringLiteral("(%1 characters, not JSON)").arg(text.size());
}

QString maskedErrorText(QString text, const QUrl& url)
{
    // Qt's transfer errors quote the whole address, token included.
    const QString plain = url.toString();
    const QString encoded = url.toString(QUrl::FullyEncoded);
    const QString masked = Network::maskedUrl(encoded);
    text.replace(plain, masked);
    text.replace(encoded, masked);
    // Whatever other form of the address the text holds.
    static const QRegularExpression secretItem(
        QStringLiteral("([?&](?:[^=&\\s]*(?:token|password|key|secret)[^=&\\s]*|code)=)[^&\\s]*"),
        QRegularExpression::CaseInsensitiveOption);
    text.replace(secretItem, QStringLiteral("\\1***"));
    return text;
}

void logRequestStart(const Network* client, const QNetworkRequest& request, const NetworkParams* params,
                     const QUrl& url)
{
    QStringList lines;
    lines << QStringLiteral("<------") + client->userAgent() + QStringLiteral("Request Start ------>");
    lines << QStringLiteral("<%1>%2").arg(params->methodName(), Network::maskedUrl(url.toString(QUrl::FullyEncoded)));
    const QByteArray contentType = request.header(QNetworkRequest::ContentTypeHeader).toByteArray();
    if (!contentType.isEmpty())
        lines << QStringLiteral("<Header> Content-Type=") + QString::fromUtf8(contentType);
    for (const QByteArray& name : request.rawHeaderList()) {
        const QString key = QString::fromUtf8(name);
        lines << QStringLiteral("<Header> %1=%2")
                     .arg(key, Network::isSecretKey(key) ? QStringLiteral("***")
                                                         : QString::fromUtf8(request.rawHeader(name)));
    }
    if (!params->_queryMap.isEmpty())
        lines << QStringLiteral("<Query>") + Network::maskedForLog(params->_queryMap);
    if (!params->_paramMap.isEmpty())
        lines << QStringLiteral("<Param>") + Network::maskedForLog(params->_paramMap);
    if (!params->_fileMap.isEmpty())
        lines << QStringLiteral("<File>") + Network::maskedForLog(params->_fileMap);
    if (!params->_body.isEmpty())
        lines << QStringLiteral("<Body>") + maskedText(params->_body);
    qDebug().noquote() << lines.join(QLatin1Char('\n'));
}

void logRequestEnd(const Network* client, const NetworkParams* params, const QUrl& url, const QString& result)
{
    QStringList lines;
    lines << QStringLiteral("<------") + client->userAgent() + QStringLiteral("Request End ------>");
    lines << QStringLiteral("<%1>%2").arg(params->methodName(), Network::maskedUrl(url.toString(QUrl::FullyEncoded)));
    lines << QStringLiteral("<Result>") + maskedText(result);
    qDebug().noquote() << lines.join(QLatin1Char('\n'));
}

namespace {

QString quotedName(QString text)
{
    // A quote or a line break would end the header value early.
    text.replace(QLatin1Char('"'), QStringLiteral("%22"));
    text.replace(QLatin1Char('\r'), QStringLiteral("%0D"));
    text.replace(QLatin1Char('\n'), QStringLiteral("%0A"));
    return text;
}

// The multipart body of a form with files. Null with *error set when a file
// cannot be opened: the request then fails instead of sending an empty part.
QHttpMultiPart* multipartBody(const NetworkParams* params, QString* error)
{
    auto multi = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    for (auto it = params->_paramMap.begin(); it != params->_paramMap.end(); ++it) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(quotedName(it.key())));
        part.setBody(valueText(it.value()).toUtf8());
        multi->append(part);
    }
    for (auto it = params->_fileMap.begin(); it != params->_fileMap.end(); ++it) {
        const QString path = it.value().toString();
        auto* file = new QFile(path, multi.get());
        if (!file->open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("Cannot open the file of part \"%1\": %2").arg(it.key(), file->errorString());
            return nullptr;
        }
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"")
                           .arg(quotedName(it.key()), quotedName(QFileInfo(path).fileName())));
        part.setBodyDevice(file);
        multi->append(part);
    }
    return multi.release();
}

} // namespace

QNetworkReply* sendRequest(QNetworkAccessManager& manager, QNetworkRequest& request, const NetworkParams* params,
                           QString* error)
{
    const QByteArray verb = params->methodName().toLatin1();
    QByteArray data;
    switch (params->_type) {
    case NetworkParams::BODY_TYPE_FORM:
        if (!params->_fileMap.isEmpty()) {
            QHttpMultiPart* multi = multipartBody(params, error);
            if (!multi)
                return nullptr;
            QNetworkReply* reply = manager.sendCustomRequest(request, verb, multi);
            multi->setParent(reply);
            return reply;
        }
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        data = encodedPairs(params->_paramMap, params->_paramListMap);
        break;
    case NetworkParams::BODY_TYPE_JSON:
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json;charset=utf-8"));
        data = QJsonDocument(QJsonObject::fromVariantMap(params->_paramMap)).toJson(QJsonDocument::Compact);
        break;
    case NetworkParams::BODY_TYPE_JSONARRAY:
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json;charset=utf-8"));
        if (params->_body.isEmpty()) {
            QJsonArray array;
            array.append(QJsonObject::fromVariantMap(params->_paramMap));
            data = QJsonDocument(array).toJson(QJsonDocument::Compact);
        } else {
            data = params->_body.toUtf8();
        }
        break;
    case NetworkParams::BODY_TYPE_BODY:
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain;charset=utf-8"));
        data = params->_body.toUtf8();
        break;
    case NetworkParams::BODY_TYPE_NONE:
        break;
    }
    if (params->_method == NetworkParams::METHOD_HEAD)
        return manager.head(request);
    if (params->_method == NetworkParams::METHOD_GET && params->_type == NetworkParams::BODY_TYPE_NONE)
        return manager.get(request);
    return manager.sendCustomRequest(request, verb, data);
}

void prepareManager(QNetworkAccessManager& manager, const Network* client, const NetworkParams* params)
{
    manager.setTransferTimeout(params->_timeout == -1 ? client->timeout() : params->_timeout);
    // Redirects are followed, never from https to http, and only up to the
    // client's bound (set per request).
    manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

} // namespace orv::net

using namespace orv::net;

namespace {

// One ordinary request on a pool thread.
class NetRequestRun {
public:
    NetRequestRun(Network* client, NetworkParams* params, NetworkCallable* receiver)
        : m_client(client), m_params(params), m_receiver(receiver)
    {
    }

    void run();

private:
    void end()
    {
        m_params->deleteLater();
        m_receiver.send(&NetworkCallable::finish);
    }

    Network* m_client;
    NetworkParams* m_params;
    ReceiverLink m_receiver;
};

QString netHeadResult(const QNetworkReply* reply)
{
    QJsonObject headers;
    for (const auto& pair : reply->rawHeaderPairs())
        headers.insert(QString::fromUtf8(pair.first), QString::fromUtf8(pair.second));
    return QString::fromUtf8(QJsonDocument(headers).toJson(QJsonDocument::Compact));
}

bool netIsIdempotent(NetworkParams::Method method)
{
    return method != NetworkParams::METHOD_POST && method != NetworkParams::METHOD_PATCH;
}

// The try failed before any byte of the request could reach the server.
bool netNeverReachedServer(const QNetworkReply* reply, int status)
{
    if (status != 0)
        return false;
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
        return true;
    default:
        return false;
    }
}

// The session token a request carried in its query (the common items).
QString netSessionToken(const NetworkParams* params)
{
    return params->_queryMap.value(QStringLiteral("token")).toString();
}

void netRaiseAccountRisk()
{
    // The common settings live on the GUI thread; the notice is raised
    // there, which also creates them there if nobody has yet.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app, [] { emit orv::app::CommonSettingManager::instance()->showAccountRiskTipsAlert(); }, Qt::QueuedConnection);
}

void NetRequestRun::run()
{
    RunWatch runWatch;
    m_receiver.send(&NetworkCallable::start);
    if (RunWatch::appEnding()) {
        end();
        return;
    }
    const QString key = m_params->cacheKey();
    const int mode = m_params->_cacheMode;
    if (mode == NetworkType::FirstCacheThenRequest && m_client->cacheExists(key)) {
        if (m_receiver.wanted())
            m_receiver.send(&NetworkCallable::cache, m_client->readCache(key));
    }
    if (mode == NetworkType::IfNoneCacheRequest && m_client->cacheExists(key)) {
        if (m_receiver.wanted())
            m_receiver.send(&NetworkCallable::cache, m_client->readCache(key));
        end();
        return;
    }

    // The loop first: it gives this pool thread the event dispatcher the
    // manager's timers need.
    QEventLoop loop;
    QNetworkAccessManager manager;
    prepareManager(manager, m_client, m_params);
    QObject::connect(&manager, &QNetworkAccessManager::finished, &loop, &QEventLoop::quit);

    const int tries = m_params->_retry == -1 ? m_client->retry() : m_params->_retry;
    const bool logOn = m_params->logEnabled(m_client->openLog());
    const qint64 maxBytes = m_client->maxReplyBytes();
    const bool wasBound = !m_params->_target.isNull();
    const QUrl url = requestUrl(m_params, true);

    for (int i = 0; i < tries; ++i) {
        QNetworkRequest request(url);
        applyHeaders(request, m_params, m_client->userAgent());
        request.setMaximumRedirectsAllowed(m_client->maxRedirects());
        QString sendError;
        std::unique_ptr<QNetworkReply> reply(sendRequest(manager, request, m_params, &sendError));
        if (i == 0 && logOn)
            logRequestStart(m_client, request, m_params, url);
        if (!reply) {
            // Nothing was sent (a file part could not be read): no try can
            // do better.
            m_receiver.send(&NetworkCallable::error, -1, sendError, QString());
            if (logOn)
                logRequestEnd(m_client, m_params, url, sendError);
            break;
        }
        if (!QCoreApplication::instance())
            return;

        bool aborted = false;
        bool oversize = false;
        QNetworkReply* r = reply.get();
        auto abort = [&aborted, r] {
            aborted = true;
            r->abort();
        };
        QMetaObject::Connection boundConnection;
        if (QObject* target = m_params->_target.data())
            boundConnection = QObject::connect(target, &QObject::destroyed, r, abort, Qt::QueuedConnection);
        const ReplyWatch watch(runWatch, r, abort);
        // A target destroyed before the connection was made ends it too.
        if (wasBound && m_params->_target.isNull())
            abort();
        auto checkSize = [&oversize, r, maxBytes](qint64 received, qint64 total) {
            if (!oversize && (received > maxBytes || total > maxBytes)) {
                oversize = true;
                r->abort();
            }
        };
        QObject::connect(r, &QNetworkReply::metaDataChanged, r, [r, checkSize] {
            checkSize(0, r->header(QNetworkRequest::ContentLengthHeader).toLongLong());
        });
        QObject::connect(r, &QNetworkReply::downloadProgress, r, checkSize);
        QObject::connect(r, &QNetworkReply::uploadProgress, r, [this](qint64 sent, qint64 total) {
            if (sent != 0 && total != 0)
                m_receiver.send(&NetworkCallable::uploadProgress, sent, total);
        });
        // A server that answers a byte at a time cannot hold the request (and
        // the refreshes waiting behind it) for minutes.
        const TransferPace pace(r, {m_client->requestDeadlineMs(), m_client->minBytesPerSecond(),
                                    m_client->speedWindowMs()});

        if (!r->isFinished())
            loop.exec();
        QObject::disconnect(boundConnection);

        if (aborted)
            break; // The caller went away: finish alone.

        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        QString result;
        QString errorText = maskedErrorText(r->errorString(), r->url());
        // A POST or PATCH that may have reached the server is not sent again:
        // the server could act on it twice (two works, two reports).
        bool final = i == tries - 1 || (!netIsIdempotent(m_params->_method) && !netNeverReachedServer(r, status));
        if (oversize) {
            errorText = QStringLiteral("Reply larger than the limit of %1 bytes").arg(maxBytes);
            final = true; // the same reply would come again
        } else if (m_params->_method == NetworkParams::METHOD_HEAD) {
            result = netHeadResult(r);
        } else if (r->isOpen()) {
            result = QString::fromUtf8(r->readAll());
        }
        if (r->error() == QNetworkReply::TooManyRedirectsError)
            errorText = QStringLiteral("Too many redirects (more than %1)").arg(m_client->maxRedirects());
        else if (pace.verdict() != TransferPace::Verdict::None)
            errorText = pace.message();
        else if (r->error() == QNetworkReply::OperationCanceledError && !oversize)
            errorText = QStringLiteral("Timed out: no data for %1 ms").arg(manager.transferTimeout());
        if (pace.verdict() != TransferPace::Verdict::None)
            result.clear(); // a part of an answer is no answer

        // A body cut short by the connection still carries status 200; it is
        // a failed try, never a success.
        if (!oversize && status == 200 && r->error() == QNetworkReply::NoError) {
            QJsonParseError parseError{};
            const QJsonDocument doc = QJsonDocument::fromJson(result.toUtf8(), &parseError);
            if (!doc.isObject())
                qDebug().noquote() << "Network: no JSON object could be made from the reply text";
            else if (doc.object().value(QStringLiteral("status")).toInt() == 77)
                netRaiseAccountRisk();
            if (m_receiver.wanted()) {
                if (mode != NetworkType::NoCache)
                    m_client->saveCache(key, result);
                m_receiver.send(&NetworkCallable::success, result);
            }
            if (logOn)
                logRequestEnd(m_client, m_params, url, result);
            break;
        }
        if (status == 401) {
            // The session ran out: everyone who keeps work for it hears so.
            m_client->reportSessionRejected(netSessionToken(m_params));
            final = true; // the same token gets the same answer
        }
        if (final) {
            if (m_receiver.wanted()) {
                if (mode == NetworkType::RequestFailedReadCache && m_client->cacheExists(key))
                    m_receiver.send(&NetworkCallable::cache, m_client->readCache(key));
                m_receiver.send(&NetworkCallable::error, oversize ? -1 : status, errorText,
                                oversize ? QString() : result);
            }
            if (logOn)
                logRequestEnd(m_client, m_params, url, result);
            break;
        }
    }
    end();
}

} // namespace

void Network::reportSessionRejected(const QString& token)
{
    if (token.isEmpty())
        return;
    QPointer<Network> target(this);
    QMetaObject::invokeMethod(
        this,
        [target, token] {
            if (target)
                emit target->sessionRejected(token);
        },
        Qt::QueuedConnection);
}

void Network::handle(NetworkParams* params, NetworkCallable* result)
{
    auto job = std::make_shared<NetRequestRun>(this, params, result);
    QThreadPool::globalInstance()->start([job] { job->run(); });
}

#include "component/Network.h"

#include "helper/SettingsHelper.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

NetworkCallable::NetworkCallable(QObject* parent) : QObject(parent) {}

FluDownloadParam::FluDownloadParam(QObject* parent) : QObject(parent) {}

FluDownloadParam::FluDownloadParam(const QString& destPath_, bool append_, QObject* parent)
    : QObject(parent), destPath(destPath_), append(append_)
{
}

NetworkParams::NetworkParams(QObject* parent) : QObject(parent) {}

NetworkParams::NetworkParams(const QString& url, Method method, BodyType bodyType, QObject* parent)
    : QObject(parent), _method(method), _type(bodyType), _url(url)
{
}

NetworkParams* NetworkParams::addQuery(const QString& key, const QVariant& val)
{
    _queryMap.insert(key, val);
    return this;
}

NetworkParams* NetworkParams::addQueryList(const QString& key, const QVariantList& val)
{
    if (!val.isEmpty())
        _queryListMap[key].append(val);
    return this;
}

NetworkParams* NetworkParams::addParamList(const QString& key, const QVariantList& val)
{
    if (!val.isEmpty())
        _paramListMap[key].append(val);
    return this;
}

NetworkParams* NetworkParams::addHeader(const QString& key, const QVariant& val)
{
    _headerMap.insert(key, val);
    return this;
}

NetworkParams* NetworkParams::add(const QString& key, const QVariant& val)
{
    _paramMap.insert(key, val);
    return this;
}

NetworkParams* NetworkParams::addFile(const QString& key, const QVariant& val)
{
    _fileMap.insert(key, val);
    return this;
}

NetworkParams* NetworkParams::setBody(const QString& val)
{
    _body = val;
    return this;
}

NetworkParams* NetworkParams::setJsonArray(const QVariantList& val)
{
    _body = QString::fromUtf8(QJsonDocument(QJsonArray::fromVariantList(val)).toJson(QJsonDocument::Compact));
    return this;
}

NetworkParams* NetworkParams::setTimeout(int val)
{
    _timeout = val;
    return this;
}

NetworkParams* NetworkParams::setRetry(int val)
{
    _retry = val;
    return this;
}

NetworkParams* NetworkParams::setMaxBytes(qint64 bytes)
{
    _maxBytes = qMax<qint64>(0, bytes);
    return this;
}

NetworkParams* NetworkParams::setCacheMode(int val)
{
    _cacheMode = val;
    return this;
}

NetworkParams* NetworkParams::toDownload(const QString& destPath, bool append)
{
    delete _downloadParam;
    _downloadParam = new FluDownloadParam(destPath, append, this);
    return this;
}

NetworkParams* NetworkParams::bind(QObject* target)
{
    _target = target;
    return this;
}

NetworkParams* NetworkParams::openLog(const QVariant& val)
{
    _openLog = val;
    return this;
}

void NetworkParams::go(NetworkCallable* result)
{
    Network* client = qobject_cast<Network*>(parent());
    if (!client)
        client = Network::instance();
    if (_downloadParam)
        client->handleDownload(this, result);
    else
        client->handle(this, result);
}

QString NetworkParams::methodName() const
{
    switch (_method) {
    case METHOD_GET:
        return QStringLiteral("GET");
    case METHOD_HEAD:
        return QStringLiteral("HEAD");
    case METHOD_POST:
        return QStringLiteral("POST");
    case METHOD_PUT:
        return QStringLiteral("PUT");
    case METHOD_PATCH:
        return QStringLiteral("PATCH");
    case METHOD_DELETE:
        return QStringLiteral("DELETE");
    }
    return QString();
}

bool NetworkParams::logEnabled(bool clientDefault) const
{
    return _openLog.isNull() ? clientDefault : _openLog.toBool();
}

QString NetworkParams::cacheKey() const
{
    QJsonObject key;
    key.insert(QStringLiteral("url"), _url);
    key.insert(QStringLiteral("method"), methodName());
    key.insert(QStringLiteral("body"), _body);
    key.insert(QStringLiteral("query"), QJsonObject::fromVariantMap(_queryMap));
    key.insert(QStringLiteral("param"), QJsonObject::fromVariantMap(_paramMap));
    key.insert(QStringLiteral("header"), QJsonObject::fromVariantMap(_headerMap));
    key.insert(QStringLiteral("file"), QJsonObject::fromVariantMap(_fileMap));
    if (_downloadParam) {
        QJsonObject download;
        download.insert(QStringLiteral("destPath"), _downloadParam->destPath);
        download.insert(QStringLiteral("append"), _downloadParam->append);
        key.insert(QStringLiteral("download"), download);
    }
    const QByteArray text = QJsonDocument(key).toJson(QJsonDocument::Compact);
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

const char* const Network::kMaxReplyBytesKey = "network/maxReplyBytes";
const char* const Network::kMaxRedirectsKey = "network/maxRedirects";

Network* Network::instance()
{
    static Network* const s_instance = [] {
        auto* client = new Network();
        // The bounds may be raised or lowered in the main settings.
        const QString file = SettingsHelper::instance()->settingsFilePath();
        if (!file.isEmpty()) {
            const QSettings ini(file, QSettings::IniFormat);
            client->setMaxReplyBytes(ini.value(QLatin1String(kMaxReplyBytesKey), kDefaultMaxReplyBytes).toLongLong());
            client->setMaxRedirects(ini.value(QLatin1String(kMaxRedirectsKey), kDefaultMaxRedirects).toInt());
        }
        const SettingsHelper::TransferLimits limits = SettingsHelper::instance()->getTransferLimits();
        client->setTransferBounds(limits.requestDeadlineMs, limits.transferDeadlineMs, limits.minBytesPerSecond,
                                  limits.speedWindowMs);
        return client;
    }();
    return s_instance;
}

Network::Network(QObject* parent) : QObject(parent)
{
    m_cacheDir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QDir::separator() +
                 QStringLiteral("network");
}

Network::~Network() = default;

int Network::timeout() const
{
    QMutexLocker lock(&m_mutex);
    return m_timeout;
}

void Network::setTimeout(int ms)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_timeout == ms)
            return;
        m_timeout = ms;
    }
    emit timeoutChanged();
}

int Network::retry() const
{
    QMutexLocker lock(&m_mutex);
    return m_retry;
}

void Network::setRetry(int count)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_retry == count)
            return;
        m_retry = count;
    }
    emit retryChanged();
}

QString Network::cacheDir() const
{
    QMutexLocker lock(&m_mutex);
    return m_cacheDir;
}

void Network::setCacheDir(const QString& dir)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_cacheDir == dir)
            return;
        m_cacheDir = dir;
    }
    emit cacheDirChanged();
}

bool Network::openLog() const
{
    QMutexLocker lock(&m_mutex);
    return m_openLog;
}

void Network::setOpenLog(bool on)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_openLog == on)
            return;
        m_openLog = on;
    }
    emit openLogChanged();
}

qint64 Network::maxReplyBytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_maxReplyBytes;
}

void Network::setMaxReplyBytes(qint64 bytes)
{
    QMutexLocker lock(&m_mutex);
    m_maxReplyBytes = bytes > 0 ? bytes : kDefaultMaxReplyBytes;
}

int Network::maxRedirects() const
{
    QMutexLocker lock(&m_mutex);
    return m_maxRedirects;
}

void Network::setMaxRedirects(int count)
{
    QMutexLocker lock(&m_mutex);
    m_maxRedirects = count >= 0 ? count : kDefaultMaxRedirects;
}

int Network::requestDeadlineMs() const
{
    QMutexLocker lock(&m_mutex);
    return m_requestDeadlineMs;
}

int Network::downloadDeadlineMs() const
{
    QMutexLocker lock(&m_mutex);
    return m_downloadDeadlineMs;
}

qint64 Network::minBytesPerSecond() const
{
    QMutexLocker lock(&m_mutex);
    return m_minBytesPerSecond;
}

int Network::speedWindowMs() const
{
    QMutexLocker lock(&m_mutex);
    return m_speedWindowMs;
}

void Network::setTransferBounds(int requestDeadlineMs, int downloadDeadlineMs, qint64 minBytesPerSecond,
                                int speedWindowMs)
{
    QMutexLocker lock(&m_mutex);
    m_requestDeadlineMs = qMax(0, requestDeadlineMs);
    m_downloadDeadlineMs = qMax(0, downloadDeadlineMs);
    m_minBytesPerSecond = qMax<qint64>(0, minBytesPerSecond);
    m_speedWindowMs = qMax(0, speedWindowMs);
}

QString Network::userAgent() const
{
    return QStringLiteral("Mozilla/5.0 %1/%2")
        .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion());
}

NetworkParams* Network::get(const QString& url)
{
    return new NetworkParams(url, NetworkParams::METHOD_GET, NetworkParams::BODY_TYPE_NONE, this);
}

NetworkParams* Network::head(const QString& url)
{
    return new NetworkParams(url, NetworkParams::METHOD_HEAD, NetworkParams::BODY_TYPE_NONE, this);
}

NetworkParams* Network::postBody(const QString& url)
{
    return new NetworkParams(url, NetworkParams::METHOD_POST, NetworkParams::BODY_TYPE_BODY, this);
}

NetworkParams* Network::putBody(const QString& url)
{
    return new NetworkParams(url, NetworkParams::METHOD_PUT, NetworkParams::BODY_TYPE_BODY, this);
}

NetworkParams* Network::patchBody(const QString& url)
{
    return new NetworkParams(url, NetworkParams::METHOD_PATCH, NetworkParams::BODY_TYPE_BODY, this);
}

NetworkParams* Network::deleteBody(const QString& url)
{
    return new NetworkParams(url, NetworkParams::METHOD_DELETE, NetworkParams::BODY_TYPE_BODY, this);
}

NetworkParams* Network::postForm(const QString& url)
{
    return new NetworkParams(url, NetworkParams::METHOD_POST, NetworkParams::BODY_TYPE_FORM, this);
}

NetworkParams* Network::putForm(const QString& url)
{
    return new NetworkParams(url, NetworkParams::METHOD_PUT, NetworkParams::BODY_TYPE_FORM, this);
}

NetworkParams* Network::patchForm(const QString& url)
{
    return new NetworkParams(url, NetworkParams::METHOD_PATCH, NetworkParams::BODY_TYPE_FORM, this);
}

NetworkParams* Network::deleteForm(const QString& url)
{
    return new NetworkParams(url, NetworkParams::METHOD_DELETE, NetworkParams::BODY_TYPE_FORM, this);
}

NetworkParams* Network::postJson(const QString& url)
{
    return new NetworkParams(url, NetworkParams::METHOD_POST, NetworkParams::BODY_TYPE_JSON, this);
}

NetworkParams* Network::putJson(const QString& url)
{
    return new NetworkParams(url, NetworkParams::METHOD_PUT, NetworkParams::BODY_TYPE_JSON, this);
}

NetworkParams* Network::patchJson(const QString& url)
{
    return new NetworkParams(url, NetworkParams::METHOD_PATCH, NetworkParams::BODY_TYPE_JSON, this);
}

NetworkParams* Network::deleteJson(const QString& url)
{
    return new NetworkParams(url, NetworkParams::METHOD_DELETE, NetworkParams::BODY_TYPE_JSON, this);
}

NetworkParams* Network::postJsonArray(const QString& url)
{
    return new NetworkParams(url, NetworkParams::METHOD_POST, NetworkParams::BODY_TYPE_JSONARRAY, this);
}

NetworkParams* Network::putJsonArray(const QString& url)
{
    return new NetworkParams(url, NetworkParams::METHOD_PUT, NetworkParams::BODY_TYPE_JSONARRAY, this);
}

NetworkParams* Network::patchJsonArray(const QString& url)
{
    return new NetworkParams(url, NetworkParams::METHOD_PATCH, NetworkParams::BODY_TYPE_JSONARRAY, this);
}

NetworkParams* Network::deleteJsonArray(const QString& url)
{
    return new NetworkParams(url, NetworkParams::METHOD_DELETE, NetworkParams::BODY_TYPE_JSONARRAY, this);
}

void Network::setInterceptor(QJSValue interceptor)
{
    m_interceptor = interceptor;
}

QString Network::cachePath(const QString& key) const
{
    return QDir(cacheDir()).filePath(key);
}

bool Network::cacheExists(const QString& key) const
{
    QDir().mkpath(cacheDir());
    return QFile::exists(cachePath(key));
}

QString Network::readCache(const QString& key) const
{
    QDir().mkpath(cacheDir());
    QFile file(cachePath(key));
    if (!file.exists()) {
        qDebug().noquote() << "readCache-path>" << file.fileName();
        return QString();
    }
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(QByteArray::fromBase64(file.readAll()));
}

bool Network::saveCache(const QString& key, const QString& text) const
{
    QDir().mkpath(cacheDir());
    QFile file(cachePath(key));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray data = text.toUtf8().toBase64();
    return file.write(data) == data.size() && file.flush();
}

bool Network::isSecretKey(const QString& key)
{
    const QString k = key.toLower();
    for (const char* part : {"token", "password", "passwd", "pwd", "secret", "key", "authorization", "cookie"}) {
        if (k.contains(QLatin1String(part)))
            return true;
    }
    // Verification codes ("code", "smsCode"), but not the codes that only
    // name a version or a region.
    if (!k.endsWith(QLatin1String("code")))
        return false;
    for (const char* open : {"version_code", "versioncode", "zone_code", "zonecode", "country_code", "countrycode",
                             "area_code", "areacode"}) {
        if (k == QLatin1String(open))
            return false;
    }
    return true;
}

QString Network::maskedForLog(const QMap<QString, QVariant>& map)
{
    QStringList items;
    for (auto it = map.begin(); it != map.end(); ++it)
        items << QStringLiteral("%1=%2").arg(it.key(), isSecretKey(it.key()) ? QStringLiteral("***")
                                                                            : it.value().toString());
    return items.join(QLatin1Char(' '));
}

QString Network::maskedUrl(const QString& url)
{
    // Worked on the text itself, so the rest of the address stays as it was.
    const int q = url.indexOf(QLatin1Char('?'));
    if (q < 0)
        return url;
    const int hash = url.indexOf(QLatin1Char('#'), q);
    QStringList items = url.mid(q + 1, hash < 0 ? -1 : hash - q - 1).split(QLatin1Char('&'));
    for (QString& item : items) {
        const int eq = item.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? item : item.left(eq);
        if (isSecretKey(QUrl::fromPercentEncoding(key.toUtf8())))
            item = key + QStringLiteral("=***");
    }
    return url.left(q + 1) + items.join(QLatin1Char('&')) + (hash < 0 ? QString() : url.mid(hash));
}

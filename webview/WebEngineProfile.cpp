#include "WebEngineProfile.h"

#include "VedaDiziBackend.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QMutex>
#include <QPointer>
#include <QStandardPaths>
#include <QUuid>

namespace orv::webview {

namespace {
const char kFrozenWarning[] = "ROvuZiv: configure profile storage before attaching a WebEngineView";
const char kMemoryIdPrefix[] = "orvwebview-memory:";

void clearCacheDone(void*, void* context)
{
    std::unique_ptr<QPointer<WebEngineProfile>> profile(static_cast<QPointer<WebEngineProfile>*>(context));
    if (*profile)
        Q_EMIT(*profile)->clearHttpCacheCompleted();
}
} // namespace

WebEngineProfile::WebEngineProfile(QObject* parent) : QObject(parent) {}

WebEngineProfile::~WebEngineProfile() = default;

WebEngineProfile* WebEngineProfile::defaultProfile()
{
    static QMutex mutex;
    static QPointer<WebEngineProfile> profile;
    QMutexLocker lock(&mutex);
    if (!profile)
        profile = new WebEngineProfile(QCoreApplication::instance());
    return profile;
}

bool WebEngineProfile::refuseWhenFrozen()
{
    if (!m_resolvedStorage)
        return false;
    qWarning().noquote() << kFrozenWarning;
    return true;
}

void WebEngineProfile::setStorageName(const QString& name)
{
    if (name == m_storageName)
        return;
    if (refuseWhenFrozen())
        return;
    m_storageName = name;
    if (!m_offTheRecordSetExplicitly) {
        const bool offTheRecord = name.isEmpty();
        if (offTheRecord != m_offTheRecord) {
            m_offTheRecord = offTheRecord;
            Q_EMIT offTheRecordChanged();
        }
    }
    Q_EMIT storageNameChanged();
    Q_EMIT persistentStoragePathChanged();
    Q_EMIT cachePathChanged();
}

void WebEngineProfile::setOffTheRecord(bool offTheRecord)
{
    if (refuseWhenFrozen())
        return;
    m_offTheRecordSetExplicitly = true;
    if (offTheRecord == m_offTheRecord)
        return;
    m_offTheRecord = offTheRecord;
    Q_EMIT offTheRecordChanged();
}

QString WebEngineProfile::persistentStoragePath() const
{
    if (!m_persistentStoragePath.isEmpty())
        return m_persistentStoragePath;
    const QByteArray digest =
        QCryptographicHash::hash(m_storageName.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/ROvuZiv/profiles/") + QString::fromLatin1(digest);
}

void WebEngineProfile::setPersistentStoragePath(const QString& path)
{
    if (path == m_persistentStoragePath)
        return;
    if (refuseWhenFrozen())
        return;
    m_persistentStoragePath = path;
    Q_EMIT persistentStoragePathChanged();
}

QString WebEngineProfile::cachePath() const
{
    if (!m_cachePath.isEmpty())
        return m_cachePath;
    return persistentStoragePath() + QStringLiteral("/cache");
}

void WebEngineProfile::setCachePath(const QString& path)
{
    if (path == m_cachePath)
        return;
    if (refuseWhenFrozen())
        return;
    m_cachePath = path;
    Q_EMIT cachePathChanged();
}

void WebEngineProfile::setHttpUserAgent(const QString& userAgent)
{
    if (userAgent == m_httpUserAgent)
        return;
    m_httpUserAgent = userAgent;
    Q_EMIT httpUserAgentChanged();
}

void WebEngineProfile::resolveStorage()
{
    if (m_resolvedStorage)
        return;
    auto storage = std::make_unique<ResolvedStorage>();
    if (m_offTheRecord) {
        // One memory id for every view of this profile; nothing touches the disk.
        const QString memoryId =
            QString::fromLatin1(kMemoryIdPrefix) + QUuid::createUuid().toString(QUuid::WithoutBraces);
        storage->localStoragePath = memoryId;
        storage->cookieJarPath = memoryId;
    } else {
        const QString root = persistentStoragePath();
        storage->localStoragePath = root + QStringLiteral("/localstorage");
        storage->cookieJarPath = root + QStringLiteral("/cookies.dat");
        // The runtime gets the paths even if a folder cannot be made.
        QDir().mkpath(storage->localStoragePath);
        QDir().mkpath(cachePath());
    }
    m_resolvedStorage = std::move(storage);
}

QString WebEngineProfile::localStoragePath()
{
    resolveStorage();
    return m_resolvedStorage->localStoragePath;
}

QString WebEngineProfile::cookieJarPath()
{
    resolveStorage();
    return m_resolvedStorage->cookieJarPath;
}

void WebEngineProfile::clearHttpCache()
{
    const LivicoreApi* api = webRuntimeApi();
    if (!m_resolvedStorage) {
        Q_EMIT clearHttpCacheCompleted();
        return;
    }
    if (!api || !api->qsv_clear_cache) {
        qWarning().noquote() << "ROvuZiv: the web runtime cannot clear its HTTP cache";
        Q_EMIT clearHttpCacheCompleted();
        return;
    }
    api->qsv_clear_cache(&clearCacheDone, new QPointer<WebEngineProfile>(this));
}

} // namespace orv::webview

#include "cloudDraft/common/DraftCoverCache.h"

#include "helper/SettingsHelper.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QImageReader>
#include <QMutexLocker>
#include <QSaveFile>

#include <algorithm>
#include <limits>

namespace orv::app {
namespace {

const QString kCoverSuffix = QStringLiteral(".cache");

qsizetype coverCacheCostOf(const QImage& image)
{
    const qint64 bytes = image.sizeInBytes();
    if (bytes >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return bytes <= 0 ? 1 : bytes;
}

// The number of a stored file's version part of the given kind; false for
// a part of another kind or a hashed one.
bool coverCacheNumberOf(const QString& part, CoverVersionKind kind, qint64* number)
{
    QString digits = part;
    if (kind == CoverVersionKind::UpdateTime) {
        if (!part.startsWith(QLatin1Char('t')))
            return false;
        digits = part.mid(1);
    }
    bool ok = false;
    *number = digits.toLongLong(&ok, 10);
    return ok;
}

} // namespace

DraftCoverCache* DraftCoverCache::instance()
{
    static DraftCoverCache cache;
    return &cache;
}

DraftCoverCache::DraftCoverCache(qint64 memoryLimit, qint64 diskLimit) : m_diskLimit(diskLimit)
{
    m_memory.setMaxCost(memoryLimit);
    const QString dir = cacheDir();
    if (!QFileInfo::exists(dir))
        QDir().mkpath(dir);
}

QString DraftCoverCache::cacheDir()
{
    return SettingsHelper::instance()->rootDir() + QStringLiteral("/storage/cloudDraftCover/");
}

QString DraftCoverCache::sha256Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString DraftCoverCache::versionPart(const QString& version, CoverVersionKind kind)
{
    bool ok = false;
    version.toLongLong(&ok, 10);
    if (!ok)
        return sha256Hex(version);
    return kind == CoverVersionKind::UpdateTime ? QLatin1Char('t') + version : version;
}

QString DraftCoverCache::coverFilePath(const QString& draftId, const QString& version, CoverVersionKind kind)
{
    return cacheDir() + sha256Hex(draftId) + QLatin1Char('_') + versionPart(version, kind) + kCoverSuffix;
}

QImage DraftCoverCache::memoryImage(const QString& key)
{
    QMutexLocker locker(&m_memoryMutex);
    const QImage* image = m_memory.object(key);
    return image ? *image : QImage();
}

void DraftCoverCache::putMemory(const QString& key, const QImage& image)
{
    if (image.isNull() || key.isEmpty())
        return;
    const qsizetype cost = coverCacheCostOf(image);
    QMutexLocker locker(&m_memoryMutex);
    m_memory.insert(key, new QImage(image), cost);
}

void DraftCoverCache::clearMemory()
{
    QMutexLocker locker(&m_memoryMutex);
    m_memory.clear();
}

QMutex* DraftCoverCache::keyLock(const QString& key)
{
    return &m_keyLocks[qHash(key, 0) & 31];
}

QImage DraftCoverCache::loadOriginal(const QString& draftId, const QString& version, CoverVersionKind kind)
{
    if (draftId.isEmpty() || version.isEmpty())
        return {};
    const QString path = coverFilePath(draftId, version, kind);
    QMutexLocker locker(&m_diskMutex);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    file.close();
    QImage image;
    if (!image.loadFromData(bytes)) {
        // A damaged file would hide the cover for good; without it the
        // provider downloads the cover again and writes a sound one.
        qWarning() << "Draft cover cache file unreadable, removed:" << path;
        QFile::remove(path);
        return {};
    }
    return image;
}

bool DraftCoverCache::saveOriginal(const QString& draftId, const QString& version, const QImage& image,
                                   CoverVersionKind kind)
{
    if (draftId.isEmpty() || version.isEmpty() || image.isNull())
        return false;
    QMutexLocker locker(&m_diskMutex);
    const QString dir = cacheDir();
    if (!QFileInfo(dir).isDir() && !QDir().mkpath(dir))
        return false;

    const QString hash = sha256Hex(draftId);
    const QStringList names =
        QDir(dir).entryList({hash + QStringLiteral("_*") + kCoverSuffix}, QDir::Files | QDir::NoDotAndDotDot);

    // A newer cover of the same kind already stored wins; a version that is
    // not a number has nothing to compare with and is always written.
    qint64 newVersion = 0;
    if (coverCacheNumberOf(versionPart(version, kind), kind, &newVersion)) {
        for (const QString& name : names) {
            const QString part = name.mid(hash.size() + 1, name.size() - hash.size() - 1 - kCoverSuffix.size());
            qint64 stored = 0;
            if (coverCacheNumberOf(part, kind, &stored) && stored > newVersion)
                return true;
        }
    }

    const QString path = coverFilePath(draftId, version, kind);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!image.save(&file, "PNG")) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;

    for (const QString& name : names) {
        const QString other = dir + name;
        if (other != path)
            QFile::remove(other);
    }
    trimDiskCache();
    return true;
}

void DraftCoverCache::trimDiskCache()
{
    QFileInfoList files = QDir(cacheDir()).entryInfoList({QStringLiteral("*") + kCoverSuffix},
                                                         QDir::Files | QDir::NoDotAndDotDot);
    qint64 total = 0;
    for (const QFileInfo& info : files)
        total += info.size();
    if (total <= m_diskLimit)
        return;
    std::sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.lastModified() < b.lastModified();
    });
    for (const QFileInfo& info : files) {
        if (total <= m_diskLimit)
            break;
        if (QFile::remove(info.absoluteFilePath()))
            total -= info.size();
    }
}

} // namespace orv::app

#pragma once

#include "component/DraftCoverStore.h"

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QString>

#include <array>

namespace orv::app {

// The covers of cloud drafts: shown images in memory (least recently used
// out first, bounded by image bytes) and the full-size cover of each draft
// version as a PNG file under the data root (oldest file out first, bounded
// by the folder's size). Only the cover provider fills it; it never
// downloads or scales anything itself.
class DraftCoverCache : public DraftCoverStore {
public:
    static constexpr qint64 kMemoryLimit = 104857600; // 100 MiB
    static constexpr qint64 kDiskLimit = 536870912;   // 512 MiB

    // The process-wide cache with the default limits.
    static DraftCoverCache* instance();

    // Limits other than the defaults are for tests.
    explicit DraftCoverCache(qint64 memoryLimit = kMemoryLimit, qint64 diskLimit = kDiskLimit);

    QImage memoryImage(const QString& key) override;
    void putMemory(const QString& key, const QImage& image) override;
    QMutex* keyLock(const QString& key) override;
    QImage loadOriginal(const QString& draftId, const QString& version,
                        CoverVersionKind kind = CoverVersionKind::Version) override;
    bool saveOriginal(const QString& draftId, const QString& version, const QImage& image,
                      CoverVersionKind kind = CoverVersionKind::Version) override;

    // Drops every shown image (the disk files stay).
    void clearMemory();

    // Recomputed from the data root on each call; ends with "/".
    static QString cacheDir();
    static QString coverFilePath(const QString& draftId, const QString& version,
                                 CoverVersionKind kind = CoverVersionKind::Version);
    static QString sha256Hex(const QString& text);

private:
    // The file name part after "<hash>_": a numbered version as it is, an
    // update time after "t" so the two never compare with each other, any
    // other text hashed.
    static QString versionPart(const QString& version, CoverVersionKind kind);
    // Called with the disk mutex held.
    void trimDiskCache();

    const qint64 m_diskLimit;
    QMutex m_memoryMutex;
    QCache<QString, QImage> m_memory;
    QMutex m_diskMutex;
    std::array<QMutex, 32> m_keyLocks;
};

} // namespace orv::app

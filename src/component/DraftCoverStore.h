#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QString>

#include <array>

namespace orv::app {

// Which request value names a draft's cover version: the version number, or
// the update time when the screen has no version. Stored covers compare
// only with those of the same kind.
enum class CoverVersionKind { Version, UpdateTime };

// What the cover provider needs of the cloud draft cover cache: shown images
// in memory by a caller-built key, the full-size cover of each draft version,
// and the key locks that serialise work on one draft version. Every call may
// come from any thread.
class DraftCoverStore {
public:
    virtual ~DraftCoverStore() = default;

    virtual QImage memoryImage(const QString& key) = 0;
    virtual void putMemory(const QString& key, const QImage& image) = 0;
    virtual QMutex* keyLock(const QString& key) = 0;
    virtual QImage loadOriginal(const QString& draftId, const QString& version,
                                CoverVersionKind kind = CoverVersionKind::Version) = 0;
    virtual bool saveOriginal(const QString& draftId, const QString& version, const QImage& image,
                              CoverVersionKind kind = CoverVersionKind::Version) = 0;

    // The process-wide store the cover provider uses by default: the disk
    // cover cache (DraftCoverCache).
    static DraftCoverStore* instance();
};

// Holds everything in memory, bounded by image bytes and evicted least
// recently used first; full-size covers are kept per draft, last version
// written only. For tests and callers that must not touch the disk.
class MemoryDraftCoverStore : public DraftCoverStore {
public:
    static constexpr qint64 kMemoryLimit = 104857600; // 100 MiB of shown images
    static constexpr qint64 kOriginalLimit = 104857600;

    MemoryDraftCoverStore();

    QImage memoryImage(const QString& key) override;
    void putMemory(const QString& key, const QImage& image) override;
    QMutex* keyLock(const QString& key) override;
    QImage loadOriginal(const QString& draftId, const QString& version,
                        CoverVersionKind kind = CoverVersionKind::Version) override;
    bool saveOriginal(const QString& draftId, const QString& version, const QImage& image,
                      CoverVersionKind kind = CoverVersionKind::Version) override;

private:
    struct Original {
        QString version;
        CoverVersionKind kind;
        QImage image;
    };

    static qsizetype costOf(const QImage& image);

    QMutex m_memoryMutex;
    QCache<QString, QImage> m_memory;
    QMutex m_originalMutex;
    QCache<QString, Original> m_originals; // by draft id
    std::array<QMutex, 32> m_keyLocks;
};

} // namespace orv::app

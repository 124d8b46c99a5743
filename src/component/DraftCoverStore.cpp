#include "component/DraftCoverStore.h"

#include "cloudDraft/common/DraftCoverCache.h"

#include <QHashFunctions>

#include <limits>

namespace orv::app {

DraftCoverStore* DraftCoverStore::instance()
{
    return DraftCoverCache::instance();
}

MemoryDraftCoverStore::MemoryDraftCoverStore()
{
    m_memory.setMaxCost(kMemoryLimit);
    m_originals.setMaxCost(kOriginalLimit);
}

qsizetype MemoryDraftCoverStore::costOf(const QImage& image)
{
    const qint64 bytes = image.sizeInBytes();
    if (bytes >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return bytes <= 0 ? 1 : bytes;
}

QImage MemoryDraftCoverStore::memoryImage(const QString& key)
{
    QMutexLocker locker(&m_memoryMutex);
    const QImage* image = m_memory.object(key);
    return image ? *image : QImage();
}

void MemoryDraftCoverStore::putMemory(const QString& key, const QImage& image)
{
    if (image.isNull() || key.isEmpty())
        return;
    QMutexLocker locker(&m_memoryMutex);
    m_memory.insert(key, new QImage(image), costOf(image));
}

QMutex* MemoryDraftCoverStore::keyLock(const QString& key)
{
    return &m_keyLocks[qHash(key, 0) & 31];
}

QImage MemoryDraftCoverStore::loadOriginal(const QString& draftId, const QString& version, CoverVersionKind kind)
{
    QMutexLocker locker(&m_originalMutex);
    const Original* original = m_originals.object(draftId);
    return original && original->version == version && original->kind == kind ? original->image : QImage();
}

bool MemoryDraftCoverStore::saveOriginal(const QString& draftId, const QString& version, const QImage& image,
                                         CoverVersionKind kind)
{
    if (draftId.isEmpty() || version.isEmpty() || image.isNull())
        return false;
    QMutexLocker locker(&m_originalMutex);
    return m_originals.insert(draftId, new Original{version, kind, image}, costOf(image));
}

} // namespace orv::app

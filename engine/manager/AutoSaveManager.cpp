#include "AutoSaveManager.h"

#include "ActionFragment.h"
#include "ActionManager.h"
#include "ManagerLog.h"
#include "PaintContext.h"
#include "UndoDataFiles.h"
#include "common/FileHelper.h"
#include "common/TaskQueueThread.h"

#include <QFileInfo>

#include <atomic>
#include <deque>
#include <iterator>
#include <mutex>

struct AutoSaveManager::Cache {
    struct Entry {
        QString key; // lower-cased path
        QByteArray bytes;
        bool written = false;
    };

    mutable std::recursive_mutex mutex;
    std::deque<Entry> entries;
    int64_t bytes = 0;
    std::atomic<bool> stopped{false};

    Entry* find(const QString& key)
    {
        for (Entry& e : entries) {
            if (e.key == key)
                return &e;
        }
        return nullptr;
    }
    void trim()
    {
        auto it = entries.begin();
        // The newest entry stays: it was just stored for a reader.
        while (it != entries.end() && std::next(it) != entries.end()
               && (int64_t(entries.size()) > kMaxCachedEntries || bytes > kMaxCachedBytes)) {
            if (!it->written) {
                ++it;
                continue;
            }
            bytes -= it->bytes.size();
            it = entries.erase(it);
        }
    }
    void markWritten(const QString& key)
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        if (Entry* e = find(key))
            e->written = true;
        trim();
    }
};

namespace {

QString cacheKey(const QString& path)
{
    return path.toLower();
}

// Counts a job from posting until it is destroyed, run or not, so that a
// dropped job cannot leave undo refusing for good.
struct PendingIoJob {
    explicit PendingIoJob(std::shared_ptr<std::atomic<int32_t>> c) : counter(std::move(c))
    {
        if (counter)
            counter->fetch_add(1);
    }
    ~PendingIoJob()
    {
        if (counter)
            counter->fetch_sub(1);
    }
    std::shared_ptr<std::atomic<int32_t>> counter;
};

// The fragment may be freed with its paint context while the write runs;
// the live set, under its lock, says whether it is still there.
void addToCacheSize(ActionFragment* fragment, PaintContext* owner, int64_t size)
{
    if (!fragment)
        return;
    if (!owner) {
        fragment->cacheSize.fetch_add(size);
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(owner->liveMutex);
    if (owner->liveActionFragments.count(fragment))
        fragment->cacheSize.fetch_add(size);
}

bool writeOnce(const QString& path, const QByteArray& bytes)
{
    if (QFileInfo(path).isFile()) {
        qCWarning(lcOrvUndo) << "saveData_writeAsync file exists, kept" << path;
        return false;
    }
    FileHelper::ensureFolder(QFileInfo(path).absolutePath());
    const int64_t written = FileHelper::writeBytes(path, bytes.constData(), bytes.size());
    if (written != bytes.size()) {
        qCWarning(lcOrvUndo) << "saveData_writeAsync write fail" << path << written << bytes.size();
        FileHelper::deletePath(path); // a short file must not pass for undo data
        return false;
    }
    return true;
}

} // namespace

AutoSaveManager::AutoSaveManager(TaskQueueThread* ioThread, ActionManager* actionManager, const QString& undoDataDir)
    : m_ioThread(ioThread)
    , m_actionManager(actionManager)
    , m_undoDataDir(undoDataDir)
    , m_cache(std::make_shared<Cache>())
{
}

AutoSaveManager::~AutoSaveManager() = default;

bool AutoSaveManager::executeRunnable(const std::function<void()>& fn)
{
    if (m_cache->stopped || !m_ioThread)
        return false;
    auto pending = std::make_shared<PendingIoJob>(
        m_actionManager ? m_actionManager->unSavedActionCount : nullptr);
    m_ioThread->post([fn, pending]() mutable {
        fn();
        pending.reset();
    });
    return true;
}

void AutoSaveManager::stop()
{
    m_cache->stopped = true;
}

bool AutoSaveManager::isStopped() const
{
    return m_cache->stopped;
}

QString AutoSaveManager::undoDataDir() const
{
    return m_undoDataDir;
}

void AutoSaveManager::setUndoDataDir(const QString& dir)
{
    m_undoDataDir = dir;
}

bool AutoSaveManager::saveData_writeAsync(ActionFragment* fragment, const QString& path, const QByteArray& bytes)
{
    // An empty path: no draft folder yet, and a relative name would land in
    // the working directory.
    if (m_cache->stopped || !m_ioThread || bytes.isEmpty() || path.isEmpty())
        return false;
    const QString key = cacheKey(path);
    {
        std::lock_guard<std::recursive_mutex> lock(m_cache->mutex);
        if (m_cache->find(key))
            return false; // the first buffer wins
        m_cache->entries.push_back({key, bytes, false});
        m_cache->bytes += bytes.size();
    }
    PaintContext* owner = fragment ? fragment->owner : nullptr;
    std::shared_ptr<Cache> cache = m_cache;
    m_ioThread->post([cache, fragment, owner, path, key, bytes] {
        if (writeOnce(path, bytes)) {
            orv::undo::addUndoCacheBytes(bytes.size());
            addToCacheSize(fragment, owner, bytes.size());
        }
        cache->markWritten(key);
    });
    return true;
}

AutoSaveManager::PaintData AutoSaveManager::getPaintData(const QString& path) const
{
    PaintData out;
    {
        std::lock_guard<std::recursive_mutex> lock(m_cache->mutex);
        if (Cache::Entry* e = m_cache->find(cacheKey(path))) {
            out.ok = true;
            out.bytes = e->bytes;
            return out;
        }
    }
    if (!FileHelper::isFileExists(path)) {
        out.error = QStringLiteral("undo data file missing: %1").arg(path);
        return out;
    }
    out.bytes = FileHelper::readAll(path);
    if (out.bytes.isEmpty()) {
        out.error = QStringLiteral("undo data file unreadable or empty: %1").arg(path);
        return out;
    }
    out.ok = true;
    return out;
}

bool AutoSaveManager::isPaintDataCachedOrMissing(const QString& path) const
{
    return isPaintDataCached(path) || !FileHelper::isFileExists(path);
}

bool AutoSaveManager::isPaintDataCached(const QString& path) const
{
    std::lock_guard<std::recursive_mutex> lock(m_cache->mutex);
    return m_cache->find(cacheKey(path)) != nullptr;
}

bool AutoSaveManager::loadPaintDataFromFileAndCacheIt(const QString& path)
{
    if (!FileHelper::isFileExists(path))
        return false;
    const QByteArray bytes = FileHelper::readAll(path);
    if (bytes.isEmpty())
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_cache->mutex);
    const QString key = cacheKey(path);
    if (m_cache->find(key))
        return true;
    m_cache->entries.push_back({key, bytes, true});
    m_cache->bytes += bytes.size();
    m_cache->trim();
    return true;
}

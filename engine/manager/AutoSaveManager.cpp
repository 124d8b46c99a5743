#include "AutoSaveManager.h"

#include "ActionFragment.h"
#include "ActionManager.h"
#include "DrawInfo.h"
#include "ManagerLog.h"
#include "PaintContext.h"
#include "SaveLayerDataResult.h"
#include "UndoDataFiles.h"
#include "common/FileHelper.h"
#include "common/OrvLog.h"
#include "common/TaskQueueThread.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>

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
    // Also the layer pass's cancel flag.
    std::atomic<int> stopped{0};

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
        // The newest entry stays: it was just stored for a reader. An entry
        // not on disk is passed over, not waited for: one failed write must
        // not hold every later block in memory.
        while (it != entries.end() && std::next(it) != entries.end()
               && (int64_t(entries.size()) > maxCacheEntries || bytes > maxCacheBytes)) {
            if (!it->written) {
                ++it;
                continue;
            }
            bytes -= it->bytes.size();
            it = entries.erase(it);
        }
    }
    // After a write job: onDisk says the key's file now holds the bytes.
    void writeDone(const QString& key, bool onDisk)
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        if (onDisk) {
            if (Entry* e = find(key))
                e->written = true;
        }
        trim();
    }
    void clear()
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        entries.clear();
        bytes = 0;
    }
};

struct AutoSaveManager::Records {
    mutable std::recursive_mutex mutex;
    std::unique_ptr<SaveStorageData> pending;
    ViewHooks hooks;
};

namespace {

Q_LOGGING_CATEGORY(lcOrvAutoSave, "orv.autosave")

const char* const kAutoSaveAlert = QT_TRANSLATE_NOOP("OrvTexts", "自动保存数据写入草稿文件失败! errorCode=%1 请尝试手动保存并联系官方解决!");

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

enum class WriteOutcome { Written, AlreadyOnDisk, Failed };

WriteOutcome writeOnce(const QString& path, const QByteArray& bytes)
{
    // Redo stores the same step's data again after a read took it from the
    // cache; the file from the first time holds it.
    if (QFileInfo(path).isFile()) {
        qCInfo(lcOrvUndo) << "saveData_writeAsync file exists, kept" << path;
        return WriteOutcome::AlreadyOnDisk;
    }
    FileHelper::ensureFolder(QFileInfo(path).absolutePath());
    const int64_t written = FileHelper::writeBytes(path, bytes.constData(), bytes.size());
    if (written != bytes.size()) {
        qCWarning(lcOrvUndo) << "saveData_writeAsync write fail, kept in memory" << path << written << bytes.size();
        FileHelper::deletePath(path); // a short file must not pass for undo data
        return WriteOutcome::Failed;
    }
    return WriteOutcome::Written;
}

void runAutoSaveJob(AutoSaveManager::Records& records, TaskQueueThread* io);

} // namespace

AutoSaveManager::AutoSaveManager(TaskQueueThread* ioThread, ActionManager* actionManager, const QString& undoDataDir)
    : m_ioThread(ioThread)
    , m_actionManager(actionManager)
    , m_undoDataDir(undoDataDir)
    , m_cache(std::make_shared<Cache>())
    , m_records(std::make_shared<Records>())
{
}

AutoSaveManager::~AutoSaveManager()
{
    // Write jobs still queued hold their own reference to their bytes.
    m_cache->clear();
    std::unique_ptr<SaveStorageData> unwritten;
    std::lock_guard<std::recursive_mutex> lock(m_records->mutex);
    unwritten = std::move(m_records->pending);
}

void AutoSaveManager::setViewHooks(const ViewHooks& hooks)
{
    std::lock_guard<std::recursive_mutex> lock(m_records->mutex);
    m_records->hooks = hooks;
}

void AutoSaveManager::requestAutoSave(SaveStorageData* snapshot)
{
    std::unique_ptr<SaveStorageData> incoming(snapshot);
    if (!incoming || m_cache->stopped || !m_ioThread)
        return;
    std::unique_ptr<SaveStorageData> replaced;
    {
        std::lock_guard<std::recursive_mutex> lock(m_records->mutex);
        replaced = std::move(m_records->pending);
        m_records->pending = std::move(incoming);
    }
    replaced.reset(); // never written: a newer snapshot supersedes it
    std::shared_ptr<Records> records = m_records;
    TaskQueueThread* io = m_ioThread;
    m_ioThread->post([records, io] { runAutoSaveJob(*records, io); });
}

bool AutoSaveManager::hasPendingAutoSave() const
{
    std::lock_guard<std::recursive_mutex> lock(m_records->mutex);
    return m_records->pending != nullptr;
}

namespace {

void runAutoSaveJob(AutoSaveManager::Records& records, TaskQueueThread* io)
{
    AutoSaveManager::ViewHooks hooks;
    {
        std::lock_guard<std::recursive_mutex> lock(records.mutex);
        hooks = records.hooks;
    }
    // A view that is gone or no longer current keeps the snapshot for the
    // job of its next request.
    if (!hooks.isCurrentView || !hooks.saveRecords || !hooks.isCurrentView())
        return;
    std::unique_ptr<SaveStorageData> snapshot;
    {
        std::lock_guard<std::recursive_mutex> lock(records.mutex);
        snapshot = std::move(records.pending);
    }
    if (!snapshot)
        return; // an earlier job took it
    qCInfo(lcOrvAutoSave) << "autoSave proto begin taskCount=" << io->pendingCount();
    QElapsedTimer timer;
    timer.start();
    const int result = hooks.saveRecords(snapshot.get());
    if (result != 0) {
        qCInfo(lcOrvAutoSave) << "autoSave proto-1 fail retry err=" << result;
        OrvLog("AutoSaveManager::autoSave", __LINE__, QStringLiteral("autoSave proto-1 fail retry err=%1").arg(result));
        const int result2 = hooks.saveRecords(snapshot.get());
        qCInfo(lcOrvAutoSave) << "autoSave proto-2 ret=" << result2;
        if (result2 != 0) {
            OrvLog("AutoSaveManager::autoSave", __LINE__,
                   QStringLiteral("autoSave proto-2 fail retry err=%1 saveError_SqlIO=%2")
                       .arg(result2)
                       .arg(snapshot->sqlIoError ? 1 : 0));
            if (hooks.showAlert)
                hooks.showAlert(QString::fromUtf8(kAutoSaveAlert).arg(result2));
        }
    }
    snapshot.reset();
    if (hooks.touchParentFolders)
        hooks.touchParentFolders();
    qCInfo(lcOrvAutoSave) << "autoSave proto end elapsed=" << timer.elapsed();
}

} // namespace

SaveLayerDataResult AutoSaveManager::saveLayerData()
{
    ViewHooks hooks;
    {
        std::lock_guard<std::recursive_mutex> lock(m_records->mutex);
        hooks = m_records->hooks;
    }
    if (!hooks.layerPass)
        return {};
    return hooks.layerPass(&m_cache->stopped);
}

int64_t AutoSaveManager::cachedBytes() const
{
    std::lock_guard<std::recursive_mutex> lock(m_cache->mutex);
    return m_cache->bytes;
}

int AutoSaveManager::cachedEntries() const
{
    std::lock_guard<std::recursive_mutex> lock(m_cache->mutex);
    return int(m_cache->entries.size());
}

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
    m_cache->stopped = 1;
}

bool AutoSaveManager::isStopped() const
{
    return m_cache->stopped != 0;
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
    // The file keeps the case of the path it was asked for; only the key
    // ignores case.
    m_ioThread->post([cache, fragment, owner, path, key, bytes] {
        const WriteOutcome outcome = writeOnce(path, bytes);
        if (outcome == WriteOutcome::Written) {
            orv::undo::addUndoCacheBytes(bytes.size());
            addToCacheSize(fragment, owner, bytes.size());
        }
        cache->writeDone(key, outcome != WriteOutcome::Failed);
    });
    return true;
}

AutoSaveManager::PaintData AutoSaveManager::getPaintData(const QString& path) const
{
    PaintData out;
    const QString key = cacheKey(path);
    {
        std::lock_guard<std::recursive_mutex> lock(m_cache->mutex);
        auto& entries = m_cache->entries;
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            if (it->key != key)
                continue;
            out.ok = true;
            out.bytes = it->bytes;
            qCInfo(lcOrvUndo) << "getPaintData hit cache" << key << out.bytes.size() << "written" << it->written;
            if (it->written) {
                m_cache->bytes -= it->bytes.size();
                entries.erase(std::next(it).base());
            }
            return out;
        }
    }
    if (!FileHelper::isFileExists(path)) {
        out.error = QStringLiteral("undo data file missing: %1").arg(path);
        return out;
    }
    out.bytes = FileHelper::readAll(path);
    qCInfo(lcOrvUndo) << "getPaintData readFile" << path << out.bytes.size();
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

void AutoSaveManager::dropPaintData(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    QSet<QString> keys;
    for (const QString& path : paths)
        keys.insert(cacheKey(path));
    std::lock_guard<std::recursive_mutex> lock(m_cache->mutex);
    auto& entries = m_cache->entries;
    for (auto it = entries.begin(); it != entries.end();) {
        if (keys.contains(it->key)) {
            m_cache->bytes -= it->bytes.size();
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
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
    qCInfo(lcOrvUndo) << "loadPaintDataFromFileAndCacheIt" << path << bytes.size();
    return true;
}

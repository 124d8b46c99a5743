#include "LayerFilePrefetch.h"

#include "LayerFilePool.h"
#include "TaskThread.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {
constexpr int kMaxAhead = 2;

// Never destroyed: a read may still run while statics go at exit.
QThreadPool& readingPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(kMaxAhead + 1);
        return p;
    }();
    return *pool;
}
} // namespace

DecodedLayerFile::~DecodedLayerFile()
{
    release();
}

void DecodedLayerFile::release()
{
    DraftIOHelpder io;
    io.setBlockSource(m_blocks);
    for (DraftSection& section : sections)
        io.releaseSection(section);
    sections.clear();
}

std::unique_ptr<DecodedLayerFile> DecodedLayerFile::read(const QString& path, const std::atomic<bool>* cancel,
                                                         SectionBlockSource* blocks)
{
    auto file = std::make_unique<DecodedLayerFile>();
    file->m_blocks = blocks;
    DraftIOHelpder io;
    io.setBlockSource(blocks);
    file->magic = io.openForRead(path);
    if (file->magic != QLatin1String("orv"))
        return file;
    file->version = io.version();
    file->width = io.width();
    file->height = io.height();
    file->flipX = io.flipX();
    file->flipY = io.flipY();
    file->contentRect = io.contentRect();
    // Every section's packed bytes first, then all of them unpacked side by
    // side, each section's frames too.
    struct Packed {
        DraftSection section;
        char* bytes = nullptr;
        int32_t size = 0;
        bool unpacked = false;
    };
    std::vector<Packed> packed;
    for (;;) {
        if (cancel && cancel->load()) {
            file->cancelled = true;
            break;
        }
        Packed p;
        p.section = io.readNextPacked(io.version(), &p.bytes, &p.size);
        if (p.section.end)
            break;
        if (p.section.error) {
            io.releaseBlock(p.bytes);
            file->damaged = true;
            break;
        }
        packed.push_back(p);
    }
    file->readNs = io.readNs();
    const int64_t unpackStart = TaskThread::steadyNowNs();
    if (!file->cancelled) {
        runOnLayerFilePool(int(packed.size()), [&](int i) {
            Packed& p = packed[size_t(i)];
            p.unpacked = io.unpackSection(io.version(), p.section, p.bytes, p.size, runOnLayerFilePool);
        });
    }
    file->unpackNs = TaskThread::steadyNowNs() - unpackStart;
    // Sections up to the first that did not unpack, as a reading in order
    // would have kept them.
    bool kept = !file->cancelled;
    for (Packed& p : packed) {
        io.releaseBlock(p.bytes);
        kept = kept && p.unpacked;
        if (kept) {
            file->sections.push_back(p.section);
            continue;
        }
        io.releaseSection(p.section);
        if (!file->cancelled)
            file->damaged = true;
    }
    io.close();
    return file;
}

RecycledBlocks::~RecycledBlocks()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Block& block : m_free)
        std::free(block.data);
    // A block still lent would be freed under its borrower.
    Q_ASSERT(m_lent.empty());
    for (const Block& block : m_lent)
        std::free(block.data);
}

char* RecycledBlocks::take(int64_t size)
{
    if (size < 0)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto best = m_free.end();
    for (auto it = m_free.begin(); it != m_free.end(); ++it) {
        if (it->capacity >= size && (best == m_free.end() || it->capacity < best->capacity))
            best = it;
    }
    if (best != m_free.end()) {
        const Block block = *best;
        m_free.erase(best);
        m_lent.push_back(block);
        return block.data;
    }
    char* data = static_cast<char*>(std::malloc(size_t(std::max<int64_t>(size, 1))));
    if (data)
        m_lent.push_back(Block{data, size});
    return data;
}

void RecycledBlocks::giveBack(char* block)
{
    if (!block)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = std::find_if(m_lent.begin(), m_lent.end(), [block](const Block& b) { return b.data == block; });
    Q_ASSERT(it != m_lent.end());
    if (it == m_lent.end())
        return;
    m_free.push_back(*it);
    m_lent.erase(it);
}

int RecycledBlocks::made() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_free.size() + m_lent.size());
}

struct LayerFilePrefetch::Slot {
    std::mutex mutex;
    std::condition_variable ready;
    bool done = false;
    std::unique_ptr<DecodedLayerFile> file;
};

int LayerFilePrefetch::defaultAhead()
{
    // Unpacking a file takes less time than making and filling its texture:
    // a few files ahead keep the uploader busy, and every file more costs
    // its pixels in fresh memory.
    return std::clamp(QThread::idealThreadCount() / 2, 1, kMaxAhead);
}

LayerFilePrefetch::LayerFilePrefetch(std::vector<QString> paths, int ahead, const std::atomic<bool>* cancel)
    : m_paths(std::move(paths))
    , m_ahead(size_t(std::max(1, ahead)))
    , m_cancel(cancel)
{
    m_slots.resize(m_paths.size());
    startUpTo(m_ahead);
}

LayerFilePrefetch::~LayerFilePrefetch()
{
    for (size_t i = 0; i < m_started; ++i) {
        const std::shared_ptr<Slot>& slot = m_slots[i];
        if (!slot)
            continue;
        std::unique_lock<std::mutex> lock(slot->mutex);
        slot->ready.wait(lock, [&] { return slot->done; });
        slot->file.reset();
    }
}

void LayerFilePrefetch::startUpTo(size_t end)
{
    end = std::min(end, m_paths.size());
    for (; m_started < end; ++m_started) {
        auto slot = std::make_shared<Slot>();
        m_slots[m_started] = slot;
        const QString path = m_paths[m_started];
        const std::atomic<bool>* cancel = m_cancel;
        SectionBlockSource* blocks = &m_blocks;
        readingPool().start([slot, path, cancel, blocks] {
            std::unique_ptr<DecodedLayerFile> file = DecodedLayerFile::read(path, cancel, blocks);
            std::lock_guard<std::mutex> lock(slot->mutex);
            slot->file = std::move(file);
            slot->done = true;
            slot->ready.notify_all();
        });
    }
}

void LayerFilePrefetch::releaseBefore(size_t index)
{
    for (; m_next < index; ++m_next) {
        const std::shared_ptr<Slot> slot = std::exchange(m_slots[m_next], nullptr);
        if (!slot)
            continue;
        std::unique_lock<std::mutex> lock(slot->mutex);
        slot->ready.wait(lock, [&] { return slot->done; });
        slot->file.reset();
    }
}

std::unique_ptr<DecodedLayerFile> LayerFilePrefetch::take(const QString& path, int64_t* waitedNs)
{
    if (waitedNs)
        *waitedNs = 0;
    const auto found = std::find(m_paths.begin() + std::ptrdiff_t(m_next), m_paths.end(), path);
    if (found == m_paths.end())
        return nullptr;
    const size_t index = size_t(found - m_paths.begin());
    releaseBefore(index);
    // The slot taken frees room for one more file ahead.
    startUpTo(index + 1 + m_ahead);
    const std::shared_ptr<Slot> slot = std::exchange(m_slots[index], nullptr);
    m_next = index + 1;
    const int64_t start = TaskThread::steadyNowNs();
    std::unique_lock<std::mutex> lock(slot->mutex);
    slot->ready.wait(lock, [&] { return slot->done; });
    if (waitedNs)
        *waitedNs = TaskThread::steadyNowNs() - start;
    return std::move(slot->file);
}

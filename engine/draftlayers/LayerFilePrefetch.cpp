#include "LayerFilePrefetch.h"

#include "LayerFilePool.h"
#include "PoolJobs.h"
#include "TaskThread.h"

#include <QThreadPool>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace {
constexpr int kReaders = 3;

// Never destroyed: a read may still run while statics go at exit.
QThreadPool& readingPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(kReaders);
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
    for (Packed& p : m_packed)
        io.releaseBlock(p.bytes);
    m_packed.clear();
    m_pieces.clear();
    streamed = false;
}

namespace {

struct ReadSection {
    DraftSection section;
    char* bytes = nullptr;
    int32_t size = 0;
    bool unpacked = false;
};

// Whether the sections tile the whole texture, none over another, at one
// pixel size: the bytes a pixel takes, or 0.
int tilingBytesPerPixel(const std::vector<ReadSection>& packed, int width, int height)
{
    int bpp = 0;
    int64_t area = 0;
    for (size_t i = 0; i < packed.size(); ++i) {
        const DraftSection& s = packed[i].section;
        const int64_t pixels = int64_t(s.w) * s.h;
        if (pixels <= 0 || s.rawSize % pixels != 0 || s.x < 0 || s.y < 0 || int64_t(s.x) + s.w > width
            || int64_t(s.y) + s.h > height)
            return 0;
        const int b = int(s.rawSize / pixels);
        if ((b != 1 && b != 4) || (bpp != 0 && b != bpp))
            return 0;
        bpp = b;
        area += pixels;
        for (size_t j = 0; j < i; ++j) {
            const DraftSection& o = packed[j].section;
            if (s.x < o.x + o.w && o.x < s.x + s.w && s.y < o.y + o.h && o.y < s.y + s.h)
                return 0;
        }
    }
    return area == int64_t(width) * height ? bpp : 0;
}

} // namespace

std::unique_ptr<DecodedLayerFile> DecodedLayerFile::read(const QString& path, const std::atomic<bool>* cancel,
                                                         SectionBlockSource* blocks, int wholeBytesPerPixel)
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
    std::vector<ReadSection> packed;
    for (;;) {
        if (cancel && cancel->load()) {
            file->cancelled = true;
            break;
        }
        ReadSection p;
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
    if (!file->cancelled && !file->damaged && wholeBytesPerPixel > 0 && !packed.empty()
        && tilingBytesPerPixel(packed, file->width, file->height) == wholeBytesPerPixel) {
        // Streamed when every section states frames of whole rows.
        std::vector<Piece> pieces;
        bool rowsWhole = true;
        for (size_t i = 0; i < packed.size() && rowsWhole; ++i) {
            const ReadSection& p = packed[i];
            const int64_t rowBytes = int64_t(p.section.w) * wholeBytesPerPixel;
            const std::vector<SectionFrame> frames =
                DraftIOHelpder::statedFrames(file->version, p.bytes, p.size, p.section.rawSize);
            rowsWhole = !frames.empty();
            for (const SectionFrame& f : frames) {
                if (f.rawOffset % rowBytes != 0 || f.rawSize % rowBytes != 0 || f.rawSize == 0) {
                    rowsWhole = false;
                    break;
                }
                const LayerFileBand band{p.section.x, p.section.y + int(f.rawOffset / rowBytes), p.section.w,
                                         int(f.rawSize / rowBytes)};
                pieces.push_back({i, f, band});
            }
        }
        if (rowsWhole) {
            for (const ReadSection& p : packed)
                file->m_packed.push_back({p.section, p.bytes, p.size});
            file->m_pieces = std::move(pieces);
            file->streamed = true;
            file->bytesPerPixel = wholeBytesPerPixel;
            io.close();
            return file;
        }
    }
    const int64_t unpackStart = TaskThread::steadyNowNs();
    if (!file->cancelled) {
        runOnLayerFilePool(int(packed.size()), [&](int i) {
            ReadSection& p = packed[size_t(i)];
            p.unpacked = io.unpackSection(io.version(), p.section, p.bytes, p.size, runOnLayerFilePool);
        });
    }
    file->unpackNs = TaskThread::steadyNowNs() - unpackStart;
    // Sections up to the first that did not unpack, as a reading in order
    // would have kept them.
    bool kept = !file->cancelled;
    for (ReadSection& p : packed) {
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

bool DecodedLayerFile::streamBands(const BandUpload& upload, const std::atomic<bool>* cancel)
{
    if (!streamed)
        return false;
    // What the unpacking jobs hand back; they may end after this call
    // stopped waiting for nothing more, so they hold it too.
    struct Ready {
        size_t piece;
        char* rows;
        bool unpacked;
    };
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<Ready> ready;
        int64_t unpackNs = 0; // the jobs' time, added up
    };
    const auto shared = std::make_shared<Shared>();
    int64_t bandBytes = 0;
    for (const Piece& piece : m_pieces)
        bandBytes = std::max(bandBytes, piece.frame.rawSize);
    std::vector<std::unique_ptr<char[]>> buffers;
    std::vector<char*> idle;
    size_t started = 0;
    size_t handled = 0;
    bool going = true;
    while (handled < started || (going && started < m_pieces.size())) {
        while (going && started < m_pieces.size() && (!idle.empty() || int(buffers.size()) < kBandsInFlight)) {
            if (idle.empty()) {
                buffers.emplace_back(new (std::nothrow) char[size_t(bandBytes)]);
                if (!buffers.back()) {
                    buffers.pop_back();
                    if (buffers.empty())
                        going = false;
                    break;
                }
                idle.push_back(buffers.back().get());
            }
            char* rows = idle.back();
            idle.pop_back();
            const size_t index = started++;
            const char* bytes = m_packed[m_pieces[index].packed].bytes;
            const SectionFrame frame = m_pieces[index].frame;
            orv::startPoolJob(layerFilePool(), [shared, index, rows, bytes, frame] {
                const int64_t start = TaskThread::steadyNowNs();
                const bool unpacked = DraftIOHelpder::unpackFrame(bytes, frame, rows);
                const int64_t took = TaskThread::steadyNowNs() - start;
                std::lock_guard<std::mutex> lock(shared->mutex);
                shared->unpackNs += took;
                shared->ready.push_back({index, rows, unpacked});
                shared->changed.notify_all();
            });
        }
        if (handled == started)
            break;
        Ready next;
        {
            std::unique_lock<std::mutex> lock(shared->mutex);
            shared->changed.wait(lock, [&] { return !shared->ready.empty(); });
            next = shared->ready.back();
            shared->ready.pop_back();
        }
        ++handled;
        if (going && cancel && cancel->load()) {
            cancelled = true;
            going = false;
        }
        if (going && !next.unpacked) {
            damaged = true;
            going = false;
        }
        if (going)
            upload(m_pieces[next.piece].band, next.rows);
        idle.push_back(next.rows);
    }
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        unpackNs += shared->unpackNs;
    }
    return going && handled == m_pieces.size();
}

QImage layerFilePicture(const QString& path)
{
    const std::unique_ptr<DecodedLayerFile> file = DecodedLayerFile::read(path, nullptr);
    if (file->magic != QLatin1String("orv") || file->damaged || file->sections.empty())
        return {};
    const bool mask = DraftIOHelpder::sectionHolds(file->sections.front(), 1)
        && !DraftIOHelpder::sectionHolds(file->sections.front(), 4);
    const int bytesPerPixel = mask ? 1 : 4;
    int left = file->width, bottom = file->height, right = 0, top = 0; // rows from the texture's bottom
    for (const DraftSection& s : file->sections) {
        if (!DraftIOHelpder::sectionHolds(s, bytesPerPixel))
            return {};
        left = std::min(left, s.x);
        bottom = std::min(bottom, s.y);
        right = std::max(right, s.x + s.w);
        top = std::max(top, s.y + s.h);
    }
    if (right <= left || top <= bottom)
        return {};
    QImage picture(right - left, top - bottom, mask ? QImage::Format_RGB32 : QImage::Format_RGBA8888_Premultiplied);
    if (picture.isNull())
        return {};
    picture.fill(mask ? Qt::white : Qt::transparent);
    for (const DraftSection& s : file->sections) {
        const auto* rows = reinterpret_cast<const uchar*>(s.data);
        for (int r = 0; r < s.h; ++r) {
            // Section rows go up from its bottom; picture rows go down.
            uchar* line = picture.scanLine(top - 1 - (s.y + r)) + qsizetype(s.x - left) * 4;
            const uchar* from = rows + qsizetype(r) * s.w * bytesPerPixel;
            if (!mask) {
                std::memcpy(line, from, size_t(s.w) * 4);
                continue;
            }
            auto* grey = reinterpret_cast<QRgb*>(line);
            for (int x = 0; x < s.w; ++x)
                grey[x] = qRgb(from[x], from[x], from[x]);
        }
    }
    return picture;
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
#if defined(__GLIBC__)
    // Blocks of a few MiB come from the allocator's arenas, which keep what
    // is freed: an opening's read-ahead would stay resident after it.
    malloc_trim(0);
#endif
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
    // A file that tiles its texture waits packed and is unpacked band by
    // band as it goes up; one file read ahead keeps the uploader busy, and
    // every file more costs its packed bytes in memory.
    return 1;
}

LayerFilePrefetch::LayerFilePrefetch(std::vector<QString> paths, int ahead, const std::atomic<bool>* cancel,
                                     std::vector<int> wholeBytesPerPixel)
    : m_paths(std::move(paths))
    , m_wholeBytesPerPixel(std::move(wholeBytesPerPixel))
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
        const int whole = m_started < m_wholeBytesPerPixel.size() ? m_wholeBytesPerPixel[m_started] : 0;
        const std::atomic<bool>* cancel = m_cancel;
        SectionBlockSource* blocks = &m_blocks;
        orv::startPoolJob(readingPool(), [slot, path, cancel, blocks, whole] {
            std::unique_ptr<DecodedLayerFile> file = DecodedLayerFile::read(path, cancel, blocks, whole);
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

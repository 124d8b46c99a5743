#include "LayerFilePrefetch.h"

#include "LayerFilePool.h"
#include "PoolJobs.h"
#include "TaskThread.h"

#include <QThreadPool>

#include <algorithm>
#include <cstdlib>
#include <cstring>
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
    io.releaseBlock(whole);
    whole = nullptr;
}

namespace {

struct Packed {
    DraftSection section;
    char* bytes = nullptr;
    int32_t size = 0;
    bool unpacked = false;
};

// Whether the sections tile the whole texture, none over another, at one
// pixel size: the bytes a pixel takes, or 0.
int tilingBytesPerPixel(const std::vector<Packed>& packed, int width, int height)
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

// One piece of a section unpacked into the whole texture: a frame of whole
// rows, or the section at once when its frames cannot be told apart.
struct Piece {
    const Packed* packed = nullptr;
    SectionFrame frame;
    bool wholeSection = false;
};

// Unpacks every section straight into a texture-sized block, frame by frame
// side by side, each frame's rows laid at their place. False, leaving
// nothing taken, when the sections do not tile the texture or a piece does
// not unpack: the caller then unpacks section by section.
bool assemble(DraftIOHelpder& io, DecodedLayerFile& file, const std::vector<Packed>& packed, int bytesPerPixel)
{
    const int bpp = packed.empty() ? 0 : tilingBytesPerPixel(packed, file.width, file.height);
    if (bpp == 0 || bpp != bytesPerPixel)
        return false;
    std::vector<Piece> pieces;
    for (const Packed& p : packed) {
        const int64_t rowBytes = int64_t(p.section.w) * bpp;
        std::vector<SectionFrame> frames = DraftIOHelpder::statedFrames(file.version, p.bytes, p.size, p.section.rawSize);
        const bool rowsWhole = !frames.empty() && std::all_of(frames.begin(), frames.end(), [&](const SectionFrame& f) {
            return f.rawOffset % rowBytes == 0 && f.rawSize % rowBytes == 0;
        });
        if (!rowsWhole) {
            pieces.push_back({&p, {}, true});
            continue;
        }
        for (const SectionFrame& f : frames)
            pieces.push_back({&p, f, false});
    }
    char* whole = io.takeBlock(int64_t(file.width) * file.height * bpp);
    if (!whole)
        return false;
    std::atomic<bool> ok{true};
    runOnLayerFilePool(int(pieces.size()), [&](int i) {
        const Piece& piece = pieces[size_t(i)];
        const DraftSection& s = piece.packed->section;
        const int64_t rowBytes = int64_t(s.w) * bpp;
        // A frame goes through a block of the file's source, a section
        // unpacked at once through its own.
        DraftSection unpacked = s;
        char* rows = nullptr;
        int64_t rawSize = 0;
        if (piece.wholeSection) {
            if (io.unpackSection(file.version, unpacked, piece.packed->bytes, piece.packed->size))
                rows = unpacked.data;
            rawSize = s.rawSize;
        } else {
            rows = io.takeBlock(piece.frame.rawSize);
            if (rows && !DraftIOHelpder::unpackFrame(piece.packed->bytes, piece.frame, rows)) {
                io.releaseBlock(rows);
                rows = nullptr;
            }
            rawSize = piece.frame.rawSize;
        }
        if (!rows) {
            ok = false;
            return;
        }
        const int64_t firstRow = piece.wholeSection ? 0 : piece.frame.rawOffset / rowBytes;
        const int64_t stride = int64_t(file.width) * bpp;
        for (int64_t row = 0; row < rawSize / rowBytes; ++row)
            std::memcpy(whole + (s.y + firstRow + row) * stride + int64_t(s.x) * bpp, rows + row * rowBytes,
                        size_t(rowBytes));
        io.releaseBlock(rows);
    });
    if (!ok) {
        io.releaseBlock(whole);
        return false;
    }
    file.whole = whole;
    file.bytesPerPixel = bpp;
    return true;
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
    if (!file->cancelled && !file->damaged && wholeBytesPerPixel > 0 && assemble(io, *file, packed, wholeBytesPerPixel)) {
        for (Packed& p : packed)
            io.releaseBlock(p.bytes);
        file->unpackNs = TaskThread::steadyNowNs() - unpackStart;
        io.close();
        return file;
    }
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
    // A file's sections and frames are unpacked on every core, in less
    // time than making its texture takes: one file ahead keeps the uploader
    // busy, and every file more costs its pixels in memory.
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

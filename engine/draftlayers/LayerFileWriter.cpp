#include "LayerFileWriter.h"

#include "CommonLogging.h"
#include "DraftIOHelpder.h"
#include "FileHelper.h"
#include "GLTexture.h"
#include "LayerFilePool.h"
#include "PoolJobs.h"

#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr int64_t kMinKeepBytes = int64_t(16) << 20;
constexpr size_t kMaxKeptBuffers = 16;

bool counts(const uint8_t* line, int col, int bytesPerPixel)
{
    return bytesPerPixel == 1 ? line[col] != 255 : line[col * 4 + 3] != 0;
}

// Eight bytes at a time: two RGBA8 pixels or eight mask values.
bool rowHasContent(const uint8_t* line, int w, int bytesPerPixel)
{
    const int64_t bytes = int64_t(w) * bytesPerPixel;
    const uint64_t alphas = 0xFF000000FF000000ull; // little-endian RGBA: alpha in bytes 3 and 7
    int64_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        uint64_t word;
        std::memcpy(&word, line + i, 8);
        if (bytesPerPixel == 1 ? word != ~uint64_t(0) : (word & alphas) != 0)
            return true;
    }
    for (int col = int(i / bytesPerPixel); col < w; ++col) {
        if (counts(line, col, bytesPerPixel))
            return true;
    }
    return false;
}
} // namespace

std::optional<OrvRect> computeOpaqueRect(int textureFormat, const uint8_t* bytes, int x0, int y0, int w, int h)
{
    if (!bytes || w <= 0 || h <= 0 || (textureFormat != RGBA8 && textureFormat != R8))
        return std::nullopt;
    const int bpp = textureFormat == R8 ? 1 : 4;
    const int64_t stride = int64_t(w) * bpp;
    auto line = [&](int row) { return bytes + stride * row; };

    int firstRow = 0;
    while (firstRow < h && !rowHasContent(line(firstRow), w, bpp))
        ++firstRow;
    if (firstRow == h)
        return std::nullopt;
    int lastRow = h - 1;
    while (lastRow > firstRow && !rowHasContent(line(lastRow), w, bpp))
        --lastRow;

    // Only the columns outside the bounds found so far can widen them.
    int minCol = w;
    int maxCol = -1;
    for (int row = firstRow; row <= lastRow; ++row) {
        const uint8_t* l = line(row);
        for (int col = 0; col < minCol; ++col) {
            if (counts(l, col, bpp)) {
                minCol = col;
                break;
            }
        }
        for (int col = w - 1; col > maxCol; --col) {
            if (counts(l, col, bpp)) {
                maxCol = col;
                break;
            }
        }
    }
    return OrvRect(float(x0 + minCol), float(y0 + lastRow + 1), float(x0 + maxCol + 1), float(y0 + firstRow));
}

namespace {
// The strip's opaque bounds from bands of its rows measured side by side.
std::optional<OrvRect> measureInParts(int textureFormat, const uint8_t* pixels, const LayerStrip& strip)
{
    const int bands = std::clamp(strip.height / 64, 1, 16);
    const int64_t rowBytes = int64_t(strip.width) * (textureFormat == R8 ? 1 : 4);
    std::vector<std::optional<OrvRect>> parts(static_cast<size_t>(bands));
    runOnLayerFilePool(bands, [&](int i) {
        const int first = strip.height * i / bands;
        const int end = strip.height * (i + 1) / bands;
        parts[size_t(i)] = computeOpaqueRect(textureFormat, pixels + rowBytes * first, strip.x, strip.y + first,
                                             strip.width, end - first);
    });
    std::optional<OrvRect> all;
    for (const std::optional<OrvRect>& part : parts) {
        if (!part)
            continue;
        if (!all) {
            all = part;
            continue;
        }
        // Top is one past the highest row, above bottom.
        all->left = std::min(all->left, part->left);
        all->right = std::max(all->right, part->right);
        all->top = std::max(all->top, part->top);
        all->bottom = std::min(all->bottom, part->bottom);
    }
    return all;
}
} // namespace

std::shared_ptr<SaveBufferCache> SaveBufferCache::create()
{
    return std::shared_ptr<SaveBufferCache>(new SaveBufferCache);
}

SaveBufferCache::~SaveBufferCache()
{
    for (const Kept& kept : m_kept)
        std::free(kept.data);
}

std::shared_ptr<char> SaveBufferCache::take(int64_t size)
{
    if (size <= 0)
        size = 1;
    char* data = nullptr;
    int64_t capacity = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto best = m_kept.end();
        for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
            if (it->capacity >= size && (best == m_kept.end() || it->capacity < best->capacity))
                best = it;
        }
        if (best != m_kept.end()) {
            data = best->data;
            capacity = best->capacity;
            m_keptBytes -= capacity;
            m_kept.erase(best);
        }
    }
    if (!data) {
        data = static_cast<char*>(std::malloc(size_t(size)));
        capacity = size;
        if (!data) {
            qCWarning(lcOrvCommon) << "SaveBufferCache malloc fail" << size;
            return nullptr;
        }
    }
    std::weak_ptr<SaveBufferCache> owner = weak_from_this();
    try {
        return std::shared_ptr<char>(data, [owner, capacity](char* p) {
            if (const std::shared_ptr<SaveBufferCache> cache = owner.lock())
                cache->giveBack(p, capacity);
            else
                std::free(p);
        });
    } catch (const std::bad_alloc&) {
        std::free(data);
        return nullptr;
    }
}

void SaveBufferCache::giveBack(char* data, int64_t capacity)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int64_t keep = std::max(m_keepBytes, kMinKeepBytes);
    if (capacity > keep) {
        std::free(data);
        return;
    }
    // The newest buffers stay: they fit the canvas being saved now.
    while (!m_kept.empty() && (m_keptBytes + capacity > keep || m_kept.size() >= kMaxKeptBuffers)) {
        m_keptBytes -= m_kept.front().capacity;
        std::free(m_kept.front().data);
        m_kept.erase(m_kept.begin());
    }
    m_kept.push_back({data, capacity});
    m_keptBytes += capacity;
}

void SaveBufferCache::setKeepBytes(int64_t bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_keepBytes = std::max<int64_t>(0, bytes);
}

int64_t SaveBufferCache::keptBytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_keptBytes;
}

std::shared_ptr<PackedStrip> PackedStrip::start(LayerStrip strip, int textureFormat, bool measureOpaque,
                                                std::shared_ptr<SaveBufferCache> cache)
{
    std::shared_ptr<PackedStrip> packing = pending();
    packing->begin(std::move(strip), textureFormat, measureOpaque, std::move(cache));
    return packing;
}

std::shared_ptr<PackedStrip> PackedStrip::pending()
{
    return std::make_shared<PackedStrip>();
}

void PackedStrip::begin(LayerStrip strip, int textureFormat, bool measureOpaque,
                        std::shared_ptr<SaveBufferCache> cache)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_begun)
            return;
        m_begun = true;
        // The geometry is read by the writer only after wait().
        rawSize = strip.size;
        x = strip.x;
        y = strip.y;
        width = strip.width;
        height = strip.height;
    }
    std::shared_ptr<PackedStrip> self = shared_from_this();
    orv::startPoolJob(layerFilePool(), [self, strip, textureFormat, measureOpaque, cache]() mutable {
        self->run(strip, textureFormat, measureOpaque, *cache);
    });
}

void PackedStrip::abandon()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_begun)
        return;
    m_begun = true;
    code = kAbandoned;
    m_finished = true;
    m_done.notify_all();
}

void PackedStrip::run(LayerStrip& strip, int textureFormat, bool measureOpaque, SaveBufferCache& cache)
{
    int result = 0;
    std::shared_ptr<char> out;
    int64_t outSize = 0;
    std::optional<OrvRect> bounds;
    try {
        const auto* pixels = reinterpret_cast<const uint8_t*>(strip.bytes.get());
        if (measureOpaque)
            bounds = measureInParts(textureFormat, pixels, strip);
        const int64_t bound =
            DraftIOHelpder::packBound(DraftIOHelpder::kCurrentVersion, strip.size, &result, strip.height);
        if (result == 0) {
            out = cache.take(bound);
            result = out ? DraftIOHelpder::packSection(DraftIOHelpder::kCurrentVersion, strip.bytes.get(), strip.size,
                                                       strip.height, out.get(), bound, &outSize, runOnLayerFilePool)
                         : 5;
        }
    } catch (const std::exception& e) {
        qCInfo(lcOrvCommon).noquote() << "==========----------writeNextSection2" << e.what();
        result = 5;
    }
    strip.bytes.reset();
    if (result != 0)
        out.reset();
    std::lock_guard<std::mutex> lock(m_mutex);
    code = result;
    packed = std::move(out);
    packedSize = outSize;
    opaque = bounds;
    m_finished = true;
    m_done.notify_all();
}

void PackedStrip::wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] { return m_finished; });
}

void PackedStrip::release()
{
    wait();
    std::lock_guard<std::mutex> lock(m_mutex);
    packed.reset();
}

LayerFileWriteResult writeLayerFile(const LayerFileJob& job, const LayerSectionFault& fault)
{
    LayerFileWriteResult result;
    const QString tmpPath = job.path + QStringLiteral("_tmp");
    DraftIOHelpder io;
    result.opened = io.openForWrite(tmpPath, DraftIOHelpder::kCurrentVersion, job.textureWidth, job.textureHeight,
                                    true, job.flipX, job.flipY);
    if (!result.opened)
        return result;

    int64_t expectedSize = DraftIOHelpder::kHeaderSize;
    OrvRect content;
    for (size_t i = 0; i < job.strips.size(); ++i) {
        PackedStrip& strip = *job.strips[i];
        strip.wait();
        if (strip.code == PackedStrip::kAbandoned) {
            io.close();
            FileHelper::deletePath(tmpPath);
            result.abandoned = true;
            return result;
        }
        int code = strip.code;
        if (code == 0 && fault)
            code = fault(job.path, int(i));
        if (code == 0)
            code = io.writePackedSection(strip.packed.get(), strip.packedSize, strip.rawSize, strip.x, strip.y,
                                         strip.width, strip.height);
        // A file missing a section would lose those pixels for good once it
        // replaced the old one.
        if (code != 0) {
            qCWarning(lcOrvCommon) << "saveDraftLayer section fail" << job.path << i << code;
            io.close();
            return result;
        }
        expectedSize += DraftIOHelpder::kSectionHeaderSize + strip.packedSize;
        if (job.computeRect && strip.opaque) {
            const float t = float(job.textureHeight);
            content.unite(strip.opaque->left, t - strip.opaque->top, strip.opaque->right, t - strip.opaque->bottom);
        }
        strip.release();
    }
    if (job.computeRect) {
        if (!content.intersect(0.0f, 0.0f, float(job.textureWidth), float(job.textureHeight)) || content.isEmpty())
            content = OrvRect();
        io.setContentRect(content);
    } else {
        io.setContentRect(std::nullopt);
    }
    io.finishWrite();

    char header[DraftIOHelpder::kHeaderSize];
    int64_t count = DraftIOHelpder::kHeaderSize;
    const bool read = FileHelper::readBytes(tmpPath, header, &count) && count == DraftIOHelpder::kHeaderSize;
    const bool headerSet = read && std::any_of(header, header + count, [](char c) { return c != 0; });
    // A write that failed while buffered still leaves a header; the size
    // tells such a file apart.
    const int64_t size = QFileInfo(tmpPath).size();
    if (!headerSet || size != expectedSize) {
        qCWarning(lcOrvCommon) << "saveDraftLayer check fail" << tmpPath << headerSet << size << expectedSize;
        return result;
    }
    // Held open across the move, the old file's pages are freed when the
    // pool lets it go, not in the time of the save.
    const int oldFile = ::open(QFile::encodeName(job.path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    result.written = FileHelper::rename(tmpPath, job.path);
    if (oldFile >= 0)
        orv::startPoolJob(layerFilePool(), [oldFile] { ::close(oldFile); });
    return result;
}

#include "DraftIOHelpder.h"

#include "CommonLogging.h"
#include "FileHelper.h"
#include "OrvMemBlocks.h"
#include "PooledBuffer.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

#include <lz4.h>
#include <zstd.h>

#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

namespace {
constexpr char kMagic[] = "orv";
constexpr int kMagicSize = 3;
constexpr int32_t kNoRect = -1;
constexpr int32_t kNoRectAlt = -2;

int32_t truncatedEdge(float value)
{
    // Casting a float outside the int range is undefined; clamp first.
    if (value >= 2147483647.0f)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Compression contexts kept by the process for whichever thread packs or
// unpacks next: a fresh context for every block costs its tables each time.
// They belong to no thread, so none is lost with a worker thread that has
// not ended when the process does (a pool's idle threads live on until
// exit); the kept ones are freed as the process exits, before the leak
// check of a sanitizer build looks.
std::atomic<int> g_liveContexts{0};
std::mutex g_contextsMutex;
bool g_contextsClosed = false;
void closeContextCaches();

// Once, with the first context made: the sanitizers' check at exit was
// registered before main, so this runs ahead of it.
void closeContextsAtExit()
{
    static const bool registered = std::atexit(closeContextCaches) == 0;
    (void)registered;
}

template <typename Context, Context* (*create)(), size_t (*destroy)(Context*)>
class ContextCache {
public:
    Context* take()
    {
        {
            std::lock_guard<std::mutex> lock(g_contextsMutex);
            if (!m_idle.empty()) {
                Context* context = m_idle.back();
                m_idle.pop_back();
                return context;
            }
        }
        closeContextsAtExit();
        Context* context = create();
        if (context)
            ++g_liveContexts;
        return context;
    }
    void give(Context* context)
    {
        if (!context)
            return;
        {
            std::lock_guard<std::mutex> lock(g_contextsMutex);
            if (!g_contextsClosed) {
                m_idle.push_back(context);
                return;
            }
        }
        destroy(context);
        --g_liveContexts;
    }
    // Under g_contextsMutex.
    void freeIdle()
    {
        for (Context* context : m_idle) {
            destroy(context);
            --g_liveContexts;
        }
        m_idle.clear();
    }

private:
    std::vector<Context*> m_idle;
};

using CompressContexts = ContextCache<ZSTD_CCtx, ZSTD_createCCtx, ZSTD_freeCCtx>;
using DecompressContexts = ContextCache<ZSTD_DCtx, ZSTD_createDCtx, ZSTD_freeDCtx>;

// Never destroyed: a thread may still give a context back while statics go.
CompressContexts& compressContexts()
{
    static auto* cache = new CompressContexts;
    return *cache;
}

DecompressContexts& decompressContexts()
{
    static auto* cache = new DecompressContexts;
    return *cache;
}

// The contexts in use at exit are freed as they are given back.
void closeContextCaches()
{
    std::lock_guard<std::mutex> lock(g_contextsMutex);
    g_contextsClosed = true;
    compressContexts().freeIdle();
    decompressContexts().freeIdle();
}

// A context for the calling thread's use until the lease ends.
template <typename Cache, typename Context>
class ContextLease {
public:
    explicit ContextLease(Cache& cache) : m_cache(cache), m_context(cache.take()) {}
    ~ContextLease() { m_cache.give(m_context); }
    ContextLease(const ContextLease&) = delete;
    ContextLease& operator=(const ContextLease&) = delete;
    Context* get() const { return m_context; }

private:
    Cache& m_cache;
    Context* m_context;
};

using CompressLease = ContextLease<CompressContexts, ZSTD_CCtx>;
using DecompressLease = ContextLease<DecompressContexts, ZSTD_DCtx>;

int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

int DraftIOHelpder::liveZstdContexts() { return g_liveContexts.load(); }

DraftIOHelpder::~DraftIOHelpder()
{
    close();
}

bool DraftIOHelpder::openForWrite(const QString& path, int version, int width, int height, bool flag,
                                  bool flipX, bool flipY)
{
    close();
    const QFileInfo old(path);
    if (old.exists() || old.isSymLink()) {
        FileHelper::deletePath(path);
        const QFileInfo after(path);
        if (after.exists() || after.isSymLink()) {
            qCInfo(lcOrvCommon) << "DraftIOHelpder::openForWrite old file stays" << path;
            return false;
        }
    }
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly)) {
        qCInfo(lcOrvCommon) << "DraftIOHelpder::openForWrite open fail" << path << m_file.errorString();
        return false;
    }
    m_stream.setDevice(&m_file);
    m_stream.setByteOrder(QDataStream::BigEndian);
    m_stream.resetStatus();
    m_file.seek(kHeaderSize);
    m_magic = QString::fromLatin1(kMagic);
    m_version = version;
    m_width = width;
    m_height = height;
    m_flag = flag;
    m_flipX = flipX;
    m_flipY = flipY;
    m_rect = OrvRect();
    return true;
}

int64_t DraftIOHelpder::packBound(int version, int64_t size, int* code, int rows)
{
    *code = 0;
    if (size <= 0) {
        *code = 2;
        return 0;
    }
    if (size > std::numeric_limits<int32_t>::max()) {
        *code = 1;
        return 0;
    }
    if (version < 2) {
        const int bound = LZ4_compressBound(static_cast<int>(size));
        if (bound <= 0)
            *code = 2;
        return bound > 0 ? bound : 0;
    }
    const std::vector<SectionFrame> frames = framesOf(size, rows);
    for (const SectionFrame& f : frames) {
        if (ZSTD_isError(ZSTD_compressBound(size_t(f.rawSize))) || f.packedSize <= 0) {
            *code = 1;
            return 0;
        }
    }
    return frames.back().packedOffset + frames.back().packedSize;
}

std::vector<SectionFrame> DraftIOHelpder::framesOf(int64_t size, int rows)
{
    const int64_t rowBytes = rows > 0 && size % rows == 0 ? size / rows : size;
    const int64_t rowsPerFrame = std::max<int64_t>(1, kFrameBytes / std::max<int64_t>(rowBytes, 1));
    const int64_t frameBytes = rowBytes * rowsPerFrame;
    std::vector<SectionFrame> frames;
    int64_t packed = 0;
    for (int64_t raw = 0; raw < size; raw += frameBytes) {
        SectionFrame f;
        f.rawOffset = raw;
        f.rawSize = std::min(frameBytes, size - raw);
        f.packedOffset = packed;
        const size_t bound = ZSTD_compressBound(size_t(f.rawSize));
        f.packedSize = ZSTD_isError(bound) ? 0 : int64_t(bound);
        packed += f.packedSize;
        frames.push_back(f);
    }
    return frames;
}

int DraftIOHelpder::packSection(int version, const char* data, int64_t size, int rows, char* out, int64_t capacity,
                                int64_t* packedSize, const ParallelRun& parallel)
{
    *packedSize = 0;
    if (!data)
        return 2;
    int code = 0;
    const int64_t bound = packBound(version, size, &code, rows);
    if (code != 0)
        return code;
    if (!out || capacity < bound)
        return 5;
    if (version < 2) {
        // Version 1 files hold LZ4 blocks; a writer asked for one writes one
        // that its readers can decode.
        const int packed = LZ4_compress_default(data, out, static_cast<int>(size), static_cast<int>(bound));
        if (packed < 0)
            return 3;
        *packedSize = packed;
        return packed == 0 ? 4 : 0;
    }
    std::vector<SectionFrame> frames = framesOf(size, rows);
    std::vector<int> codes(frames.size(), 0);
    const auto packFrame = [&](int i) {
        SectionFrame& f = frames[size_t(i)];
        const CompressLease lease(compressContexts());
        ZSTD_CCtx* context = lease.get();
        if (!context) {
            codes[size_t(i)] = 5;
            return;
        }
        const size_t packed = ZSTD_compressCCtx(context, out + f.packedOffset, size_t(f.packedSize),
                                                data + f.rawOffset, size_t(f.rawSize), kZstdLevel);
        if (ZSTD_isError(packed)) {
            codes[size_t(i)] = 3;
            return;
        }
        f.packedSize = int64_t(packed);
    };
    if (parallel && frames.size() > 1) {
        parallel(int(frames.size()), packFrame);
    } else {
        for (int i = 0; i < int(frames.size()); ++i)
            packFrame(i);
    }
    // The frames one after another, each moved down to where the last ended.
    int64_t end = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (codes[i] != 0)
            return codes[i];
        if (frames[i].packedOffset != end)
            std::memmove(out + end, out + frames[i].packedOffset, size_t(frames[i].packedSize));
        end += frames[i].packedSize;
    }
    if (end > static_cast<int64_t>(std::numeric_limits<int32_t>::max()))
        return 3;
    *packedSize = end;
    return end == 0 ? 4 : 0;
}

int DraftIOHelpder::writePackedSection(const char* packed, int64_t packedSize, int64_t rawSize, int x, int y, int w,
                                       int h)
{
    try {
        if (!m_file.isOpen() || !m_file.isWritable())
            throw std::runtime_error("file not open for writing");
        if (!packed || packedSize <= 0 || packedSize > std::numeric_limits<int32_t>::max() || rawSize <= 0
            || rawSize > std::numeric_limits<int32_t>::max())
            throw std::invalid_argument("section sizes out of range");
        m_stream << qint32(rawSize) << qint32(packedSize) << qint32(x) << qint32(y) << qint32(w) << qint32(h);
        const int written = m_stream.writeRawData(packed, static_cast<int>(packedSize));
        if (written != packedSize || m_stream.status() != QDataStream::Ok)
            throw std::runtime_error(m_file.errorString().toStdString());
        return 0;
    } catch (const std::exception& e) {
        qCInfo(lcOrvCommon).noquote() << "==========----------writeNextSection2" << e.what();
        return 5;
    }
}

int DraftIOHelpder::writeNextSection(const char* data, int64_t size, int x, int y, int w, int h)
{
    if (!data || size <= 0)
        return 2;
    if (size > std::numeric_limits<int32_t>::max())
        return 1;
    try {
        if (!m_file.isOpen() || !m_file.isWritable())
            throw std::runtime_error("file not open for writing");
        int code = 0;
        const int64_t bound = packBound(m_version, size, &code, h);
        if (code != 0)
            return code;
        PooledBuffer buffer(bound);
        if (!buffer)
            throw std::bad_alloc();
        int64_t packedSize = 0;
        code = packSection(m_version, data, size, h, buffer.data(), bound, &packedSize);
        if (code == 5)
            throw std::bad_alloc();
        if (code != 0)
            return code;
        return writePackedSection(buffer.data(), packedSize, size, x, y, w, h);
    } catch (const std::exception& e) {
        qCInfo(lcOrvCommon).noquote() << "==========----------writeNextSection2" << e.what();
        return 5;
    }
}

void DraftIOHelpder::setContentRect(const std::optional<OrvRect>& rect)
{
    m_rect = rect ? *rect : OrvRect();
}

void DraftIOHelpder::finishWrite()
{
    if (!m_file.isOpen())
        return;
    const QByteArray zeros(kHeaderSize, '\0');
    m_file.seek(0);
    m_file.write(zeros);
    m_file.seek(0);
    m_stream.writeRawData(kMagic, kMagicSize);
    m_stream << qint32(m_version) << qint32(m_width) << qint32(m_height) << quint8(m_flag ? 1 : 0);
    if (m_rect.isEmpty()) {
        m_stream << kNoRect << kNoRect << kNoRect << kNoRect;
    } else {
        m_stream << truncatedEdge(m_rect.left) << truncatedEdge(m_rect.top) << truncatedEdge(m_rect.right)
                 << truncatedEdge(m_rect.bottom);
    }
    m_stream << quint8(m_flipX ? 1 : 0) << quint8(m_flipY ? 1 : 0);
    m_file.seek(kHeaderSize);
    m_file.flush();
    m_file.close();
}

void DraftIOHelpder::resetHeader()
{
    m_magic.clear();
    m_version = 0;
    m_width = 0;
    m_height = 0;
    m_flag = false;
    m_flipX = false;
    m_flipY = false;
    m_rect = OrvRect();
    m_readNs = 0;
    m_unpackNs = 0;
}

QString DraftIOHelpder::openForRead(const QString& path)
{
    close();
    resetHeader();
    if (!FileHelper::isFileExists(path))
        return m_magic;
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly))
        return m_magic;
    m_stream.setDevice(&m_file);
    m_stream.setByteOrder(QDataStream::BigEndian);
    m_stream.resetStatus();

    char magic[kMagicSize + 1] = {};
    m_file.read(magic, kMagicSize);
    m_magic = QString::fromLatin1(magic);
    if (m_magic == QLatin1String(kMagic) && !readHeaderFields()) {
        // A header cut short carries no sizes to trust; callers take the
        // file as missing.
        qCWarning(lcOrvCommon) << "DraftIOHelpder::openForRead header cut short" << path;
        close();
        resetHeader();
        return m_magic;
    }
    m_file.seek(kHeaderSize);
    return m_magic;
}

bool DraftIOHelpder::readHeaderFields()
{
    if (m_file.size() < kHeaderSize)
        return false;
    quint8 flag = 0;
    quint8 flipX = 0;
    quint8 flipY = 0;
    qint32 left = 0;
    qint32 top = 0;
    qint32 right = 0;
    qint32 bottom = 0;
    m_stream >> m_version >> m_width >> m_height >> flag >> left >> top >> right >> bottom >> flipX >> flipY;
    if (m_stream.status() != QDataStream::Ok)
        return false;
    m_flag = flag != 0;
    m_flipX = flipX != 0;
    m_flipY = flipY != 0;
    m_rect = OrvRect();
    if (left != kNoRect && left != kNoRectAlt) {
        OrvRect rect{float(left), float(top), float(right), float(bottom)};
        if (!rect.isEmpty() && rect.intersect(0.0f, 0.0f, float(m_width), float(m_height)))
            m_rect = rect;
    }
    return true;
}

bool DraftIOHelpder::sectionFitsTexture(int32_t rawSize, int32_t x, int32_t y, int32_t w, int32_t h) const
{
    if (w <= 0 || h <= 0 || x < 0 || y < 0)
        return false;
    if (int64_t(x) + w > m_width || int64_t(y) + h > m_height)
        return false;
    const int64_t pixels = int64_t(w) * h;
    return rawSize >= pixels && rawSize <= pixels * kMaxBytesPerPixel;
}

bool DraftIOHelpder::canYield(int version, const char* packed, int32_t packedSize, int32_t rawSize)
{
    // An LZ4 block expands at most about 255 times.
    if (int64_t(rawSize) <= int64_t(packedSize) * kMaxLz4Ratio)
        return true;
    if (version < 2)
        return false;
    // zstd frames state their sizes; sum them over every frame.
    uint64_t total = 0;
    size_t left = static_cast<size_t>(packedSize);
    while (left > 0) {
        const unsigned long long content = ZSTD_getFrameContentSize(packed, left);
        if (content == ZSTD_CONTENTSIZE_UNKNOWN)
            return true; // a streamed frame; the texture bound still holds
        if (content == ZSTD_CONTENTSIZE_ERROR)
            return false;
        const size_t frameSize = ZSTD_findFrameCompressedSize(packed, left);
        if (ZSTD_isError(frameSize) || frameSize == 0 || frameSize > left)
            return false;
        total += content;
        packed += frameSize;
        left -= frameSize;
    }
    return total == uint64_t(rawSize);
}

bool DraftIOHelpder::decompress(int version, const char* packed, int32_t packedSize, char* raw, int32_t rawSize,
                                const ParallelRun& parallel)
{
    if (version >= 2) {
        const std::vector<SectionFrame> frames =
            parallel ? statedFrames(version, packed, packedSize, rawSize) : std::vector<SectionFrame>();
        if (frames.size() > 1) {
            std::atomic<bool> ok{true};
            parallel(int(frames.size()), [&](int i) {
                if (!unpackFrame(packed, frames[size_t(i)], raw + frames[size_t(i)].rawOffset))
                    ok = false;
            });
            if (ok)
                return true;
        } else {
            const DecompressLease lease(decompressContexts());
            if (ZSTD_DCtx* context = lease.get()) {
                const size_t n = ZSTD_decompressDCtx(context, raw, static_cast<size_t>(rawSize), packed,
                                                     static_cast<size_t>(packedSize));
                if (!ZSTD_isError(n))
                    return n == static_cast<size_t>(rawSize);
            }
        }
    }
    return LZ4_decompress_safe(packed, raw, packedSize, rawSize) == rawSize;
}

std::vector<SectionFrame> DraftIOHelpder::statedFrames(int version, const char* packed, int64_t packedSize,
                                                       int64_t rawSize)
{
    std::vector<SectionFrame> frames;
    if (version < 2 || !packed)
        return frames;
    int64_t at = 0;
    int64_t raw = 0;
    while (at < packedSize) {
        const char* frame = packed + at;
        const size_t left = size_t(packedSize - at);
        const unsigned long long content = ZSTD_getFrameContentSize(frame, left);
        const size_t compressed = ZSTD_findFrameCompressedSize(frame, left);
        if (content == ZSTD_CONTENTSIZE_UNKNOWN || content == ZSTD_CONTENTSIZE_ERROR || ZSTD_isError(compressed)
            || compressed == 0 || compressed > left || content > uint64_t(rawSize - raw))
            return {};
        frames.push_back({at, int64_t(compressed), raw, int64_t(content)});
        at += int64_t(compressed);
        raw += int64_t(content);
    }
    if (raw != rawSize)
        return {};
    return frames;
}

bool DraftIOHelpder::unpackFrame(const char* packed, const SectionFrame& f, char* raw)
{
    const DecompressLease lease(decompressContexts());
    ZSTD_DCtx* context = lease.get();
    if (!context)
        return false;
    const size_t n = ZSTD_decompressDCtx(context, raw, size_t(f.rawSize), packed + f.packedOffset, size_t(f.packedSize));
    return !ZSTD_isError(n) && n == size_t(f.rawSize);
}

char* DraftIOHelpder::takeBlock(int64_t size)
{
    return m_blocks ? m_blocks->take(size) : static_cast<char*>(OrvMemBlocks::getOne(size));
}

void DraftIOHelpder::releaseBlock(char* block)
{
    if (!block)
        return;
    if (m_blocks)
        m_blocks->giveBack(block);
    else
        OrvMemBlocks::putBack(block);
}

DraftSection DraftIOHelpder::readNextSection(int version)
{
    char* packed = nullptr;
    int32_t packedSize = 0;
    DraftSection section = readNextPacked(version, &packed, &packedSize);
    if (!section.end && !section.error && !unpackSection(version, section, packed, packedSize)) {
        section = DraftSection();
        section.error = true;
    }
    releaseBlock(packed);
    return section;
}

DraftSection DraftIOHelpder::readNextPacked(int version, char** packedOut, int32_t* packedSizeOut)
{
    *packedOut = nullptr;
    *packedSizeOut = 0;
    DraftSection section;
    const qint64 remaining = m_file.isOpen() ? m_file.size() - m_file.pos() : 0;
    if (remaining < kSectionHeaderSize + 1) {
        section.end = true;
        return section;
    }
    section.error = true;
    qint32 rawSize = 0;
    qint32 packedSize = 0;
    qint32 x = 0;
    qint32 y = 0;
    qint32 w = 0;
    qint32 h = 0;
    m_stream >> rawSize >> packedSize >> x >> y >> w >> h;
    if (m_stream.status() != QDataStream::Ok || packedSize <= 0 || packedSize > remaining - kSectionHeaderSize)
        return section;
    // The sizes come from the file: nothing is allocated for a block that
    // could not lie inside the texture.
    if (!sectionFitsTexture(rawSize, x, y, w, h)) {
        qCWarning(lcOrvCommon) << "DraftIOHelpder::readNextSection block outside the texture" << m_file.fileName()
                               << rawSize << x << y << w << h << m_width << m_height;
        return section;
    }
    const int64_t readStart = nowNs();
    const auto give = [this](char* block) { releaseBlock(block); };
    std::unique_ptr<char, decltype(give)> packed(takeBlock(packedSize), give);
    if (!packed || m_stream.readRawData(packed.get(), packedSize) != packedSize)
        return section;
    m_readNs += nowNs() - readStart;
    if (!canYield(version, packed.get(), packedSize, rawSize)) {
        qCWarning(lcOrvCommon) << "DraftIOHelpder::readNextSection data cannot make the raw size"
                               << m_file.fileName() << rawSize << packedSize;
        return section;
    }
    section.error = false;
    section.rawSize = rawSize;
    section.x = x;
    section.y = y;
    section.w = w;
    section.h = h;
    *packedOut = packed.release();
    *packedSizeOut = packedSize;
    return section;
}

bool DraftIOHelpder::unpackSection(int version, DraftSection& section, const char* packed, int32_t packedSize,
                                   const ParallelRun& parallel)
{
    char* raw = takeBlock(section.rawSize);
    if (!raw)
        return false;
    const int64_t unpackStart = nowNs();
    const bool unpacked = decompress(version, packed, packedSize, raw, section.rawSize, parallel);
    m_unpackNs += nowNs() - unpackStart;
    if (!unpacked) {
        releaseBlock(raw);
        return false;
    }
    section.data = raw;
    return true;
}

void DraftIOHelpder::releaseSection(DraftSection& section)
{
    releaseBlock(section.data);
    section.data = nullptr;
    section.rawSize = 0;
}

bool DraftIOHelpder::sectionHolds(const DraftSection& section, int bytesPerPixel)
{
    return section.data && section.w > 0 && section.h > 0
           && int64_t(section.rawSize) >= int64_t(section.w) * section.h * bytesPerPixel;
}

void DraftIOHelpder::close()
{
    if (m_file.isOpen())
        m_file.close();
    m_stream.setDevice(nullptr);
}

#include "AnimatedGifEncoder.h"

#include "GifColourSearch.h"
#include "GifLzw.h"
#include "GifWorkers.h"
#include "NeuQuant.h"

#include <QDebug>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr int kGifAlphaTransparentMax = 120;

// The 16x16 Bayer index matrix, values 128 and up less one.
struct GifBayerMatrix {
    int m[16][16];
    GifBayerMatrix()
    {
        int size = 1;
        m[0][0] = 0;
        while (size < 16) {
            int next[16][16];
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    const int v = 4 * m[y][x];
                    next[y][x] = v;
                    next[y][x + size] = v + 2;
                    next[y + size][x] = v + 3;
                    next[y + size][x + size] = v + 1;
                }
            }
            size *= 2;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    m[y][x] = next[y][x];
        }
        for (auto& row : m)
            for (int& v : row)
                if (v >= 128)
                    --v;
    }
};

const GifBayerMatrix& gifBayerMatrix()
{
    static const GifBayerMatrix matrix;
    return matrix;
}


// (c * 255) / a in its low 8 bits, for every colour byte c and alpha a.
struct GifUnpremultiply {
    uchar table[256][256];
    GifUnpremultiply()
    {
        for (int a = 0; a < 256; ++a)
            for (int c = 0; c < 256; ++c)
                table[a][c] = a == 0 ? 0 : uchar((c * 255 / a) & 0xFF);
    }
};

const GifUnpremultiply& gifUnpremultiply()
{
    static const GifUnpremultiply table;
    return table;
}

// Frames in flight hold the frame, its B, G, R copy, its indices and its
// compressed bytes, about 9 bytes a pixel; so many frames' worth at most.
constexpr qint64 kInFlightBytes = qint64(768) << 20;
// Rows per part of a frame shared out among the workers.
constexpr int kRowsPerChunk = 32;

void swapRedAndBlue(QByteArray& table)
{
    char* t = table.data();
    for (qsizetype i = 0; i + 2 < table.size(); i += 3)
        std::swap(t[i], t[i + 2]);
}

} // namespace

// What a frame's encoding needs of the encoder, copied for the worker.
struct AnimatedGifEncoder::FrameSettings {
    int width = 0;
    int height = 0;
    bool transparentSet = false;
    quint32 transparent = 0;
    int transR = -1, transG = -1, transB = -1;
    int replR = 0, replG = 0, replB = 0;
    bool dither = false;
    int sampleFactor = 10;

    void convert(const QImage& frame, uchar* out, int y0, int y1) const;
    void ditherRows(uchar* pixels, int y0, int y1) const;
};

// One frame on its way into the file.
struct AnimatedGifEncoder::FrameJob {
    int index = 0;
    QImage frame;
    FrameSettings settings;
    // Learn a palette of its own, or map to this one (b, g, r) with this
    // transparent slot.
    bool learn = true;
    QByteArray searchColours;
    int transparentIndex = 0;
    const std::atomic<bool>* abandoned = nullptr;
    const std::atomic<bool>* cancel = nullptr;

    // The results: the colour table (r, g, b), the image data.
    QByteArray colourTable;
    QByteArray imageData;
    NeuQuant::LearnStats stats;
    bool ok = false;

    std::mutex mutex;
    std::condition_variable doneChanged;
    bool done = false;

    bool stopped() const { return (abandoned && abandoned->load()) || (cancel && cancel->load()); }
    void run();
    void learnPalette(QByteArray& pixels);
    void mapRows(const GifColourSearch& search, const uchar* pixels, uchar* indexed, int y0, int y1) const;
    void finished()
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        doneChanged.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        doneChanged.wait(lock, [this] { return done; });
    }
};

void AnimatedGifEncoder::FrameSettings::convert(const QImage& frame, uchar* out, int y0, int y1) const
{
    const auto& unpremultiply = gifUnpremultiply().table;
    out += qint64(y0) * width * 3;
    for (int y = y0; y < y1; ++y) {
        const uchar* in = frame.constScanLine(y);
        for (int x = 0; x < width; ++x, in += 4, out += 3) {
            const int a = in[3];
            int r, g, b;
            if (a == 255) {
                r = in[0], g = in[1], b = in[2];
            } else if (a <= kGifAlphaTransparentMax) {
                out[0] = uchar(transB);
                out[1] = uchar(transG);
                out[2] = uchar(transR);
                continue;
            } else {
                r = unpremultiply[a][in[0]];
                g = unpremultiply[a][in[1]];
                b = unpremultiply[a][in[2]];
            }
            if (transparentSet && r == transR && g == transG && b == transB) {
                out[0] = uchar(replB);
                out[1] = uchar(replG);
                out[2] = uchar(replR);
            } else {
                out[0] = uchar(b);
                out[1] = uchar(g);
                out[2] = uchar(r);
            }
        }
    }
}

void AnimatedGifEncoder::FrameSettings::ditherRows(uchar* pixels, int y0, int y1) const
{
    uchar* p = pixels + qint64(y0) * width * 3;
    for (int y = y0; y < y1; ++y) {
        for (int x = 0; x < width; ++x, p += 3) {
            if (p[0] == transB && p[1] == transG && p[2] == transR)
                continue;
            const int t = ditherThreshold(x, y);
            const int d = int((float(t + 1) * 0.00390625f - 0.5f) * 31.875f);
            const int b = std::clamp(p[0] + d, 0, 255);
            const int g = std::clamp(p[1] + d, 0, 255);
            const int r = std::clamp(p[2] + d, 0, 255);
            if (b == transB && g == transG && r == transR) {
                p[0] = uchar(replB);
                p[1] = uchar(replG);
                p[2] = uchar(replR);
            } else {
                p[0] = uchar(b);
                p[1] = uchar(g);
                p[2] = uchar(r);
            }
        }
    }
}

void AnimatedGifEncoder::FrameJob::run()
{
    if (stopped())
        return;
    const FrameSettings& s = settings;
    // Bands of rows, shared out among the workers that are free.
    const int chunks = (s.height + kRowsPerChunk - 1) / kRowsPerChunk;
    auto eachBand = [&s, chunks](const std::function<void(int y0, int y1)>& work) {
        gifParallelChunks(chunks, [&](int c) { work(c * kRowsPerChunk, std::min(s.height, (c + 1) * kRowsPerChunk)); });
    };
    const qint64 pixels = qint64(s.width) * s.height;
    QByteArray buffer(pixels * 3, Qt::Uninitialized);
    uchar* bgr = reinterpret_cast<uchar*>(buffer.data());
    if (frame.isNull())
        buffer.fill('\0');
    else
        eachBand([&](int y0, int y1) { s.convert(frame, bgr, y0, y1); });
    frame = QImage();
    if (stopped())
        return;
    if (learn) {
        learnPalette(buffer);
        if (searchColours.isEmpty() || stopped())
            return;
    }
    if (s.dither)
        eachBand([&](int y0, int y1) { s.ditherRows(bgr, y0, y1); });

    GifColourSearch search;
    search.build(reinterpret_cast<const uchar*>(searchColours.constData()), int(searchColours.size() / 3),
                 s.transparentSet, s.transparent);
    QByteArray indexed(pixels, Qt::Uninitialized);
    uchar* out = reinterpret_cast<uchar*>(indexed.data());
    eachBand([&](int y0, int y1) { mapRows(search, bgr, out, y0, y1); });
    buffer = QByteArray();
    if (stopped())
        return;
    gifLzwEncode(out, pixels, imageData);
    ok = true;
}

void AnimatedGifEncoder::FrameJob::learnPalette(QByteArray& pixels)
{
    const FrameSettings& s = settings;
    NeuQuant quantizer;
    quantizer.bindPixels(&pixels, pixels.size(), s.sampleFactor);
    std::unique_ptr<QByteArray> palette(quantizer.buildPalette());
    stats = quantizer.lastLearnStats();
    if (!palette)
        return;
    searchColours = *palette;
    colourTable = *palette;
    swapRedAndBlue(colourTable);
    transparentIndex = 0;
    if (s.transparentSet) {
        // The slot nearest the transparent colour becomes it; the table
        // keeps the learned colour, which the readers do not show.
        transparentIndex = std::max(0, quantizer.lookup(s.transB, s.transG, s.transR));
        quantizer.setNeuronColor(transparentIndex, s.transB, s.transG, s.transR);
        searchColours[3 * transparentIndex] = char(s.transB);
        searchColours[3 * transparentIndex + 1] = char(s.transG);
        searchColours[3 * transparentIndex + 2] = char(s.transR);
    }
}

void AnimatedGifEncoder::FrameJob::mapRows(const GifColourSearch& search, const uchar* pixels, uchar* indexed, int y0,
                                           int y1) const
{
    const FrameSettings& s = settings;
    // Runs of one colour take the last answer, repeats a cached one.
    GifColourCache cache(search, 14);
    const uchar* p = pixels + qint64(y0) * s.width * 3;
    uchar* o = indexed + qint64(y0) * s.width;
    uchar* end = indexed + qint64(y1) * s.width;
    const uchar transparentSlot = uchar(transparentIndex);
    quint32 lastKey = 0xFFFFFFFFu;
    uchar lastIndex = 0;
    for (; o < end; ++o, p += 3) {
        const quint32 key = quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16);
        if (key != lastKey) {
            lastKey = key;
            if (s.transparentSet && p[0] == s.transB && p[1] == s.transG && p[2] == s.transR)
                lastIndex = transparentSlot;
            else
                lastIndex = uchar(cache.indexOf(key, p[0], p[1], p[2], lastIndex));
        }
        *o = lastIndex;
    }
}

AnimatedGifEncoder::AnimatedGifEncoder() = default;

AnimatedGifEncoder::~AnimatedGifEncoder()
{
    abandon();
    releaseBuffers();
}

int AnimatedGifEncoder::ditherThreshold(int x, int y)
{
    return gifBayerMatrix().m[y & 15][x & 15];
}

bool AnimatedGifEncoder::start(const QString& path)
{
    abandon();
    m_writeFailed = false;
    m_abandoned = false;
    m_framesAdded = 0;
    m_file = std::make_unique<QSaveFile>(path);
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning().noquote() << "gif: cannot open" << path << m_file->errorString();
        m_file.reset();
        return false;
    }
    put("GIF89a", 6);
    m_started = !m_writeFailed;
    if (!m_started)
        abandon();
    return m_started;
}

void AnimatedGifEncoder::setLoopCount(int count)
{
    if (count >= 0)
        m_loopCount = count;
}

void AnimatedGifEncoder::setFrameRate(float fps)
{
    if (fps > 0)
        m_frameDelay = std::max(2, int(std::lround(100.0 / double(fps))));
}

void AnimatedGifEncoder::setTransparentColor(quint32 rgb)
{
    m_transparentSet = true;
    m_transparent = rgb & 0xFFFFFF;
    m_transB = int(rgb & 0xFF);
    m_transG = int((rgb >> 8) & 0xFF);
    m_transR = int((rgb >> 16) & 0xFF);
    auto replacement = [](int c) { return c < 240 ? c + 6 : c - 6; };
    m_replR = replacement(m_transR);
    m_replG = replacement(m_transG);
    m_replB = replacement(m_transB);
}

void AnimatedGifEncoder::setSampleFactor(int q)
{
    m_sampleFactor = q < 2 ? 1 : q;
}

void AnimatedGifEncoder::fixSize(int width, int height)
{
    if (m_sizeFixed)
        return;
    m_width = width > 0 ? width : 320;
    m_height = height > 0 ? height : 240;
    m_sizeFixed = true;
}

QImage AnimatedGifEncoder::fitFrame(const QImage& frame) const
{
    QImage image;
    // The frame sources hand out premultiplied bytes labelled as plain
    // RGBA, which are taken as they are; any other format is converted.
    if (frame.format() == QImage::Format_RGBA8888 || frame.format() == QImage::Format_RGBA8888_Premultiplied) {
        image = frame;
    } else {
        image = frame.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    }
    if (image.width() == m_width && image.height() == m_height)
        return image;
    QImage fitted(m_width, m_height, QImage::Format_RGBA8888_Premultiplied);
    if (fitted.isNull())
        return fitted;
    fitted.fill(Qt::transparent);
    const int w = std::min(m_width, image.width());
    const int h = std::min(m_height, image.height());
    for (int y = 0; y < h; ++y)
        std::memcpy(fitted.scanLine(y), image.constScanLine(y), size_t(w) * 4);
    return fitted;
}

AnimatedGifEncoder::FrameSettings AnimatedGifEncoder::frameSettings() const
{
    FrameSettings s;
    s.width = m_width;
    s.height = m_height;
    s.transparentSet = m_transparentSet;
    s.transparent = m_transparent;
    s.transR = m_transR, s.transG = m_transG, s.transB = m_transB;
    s.replR = m_replR, s.replG = m_replG, s.replB = m_replB;
    s.dither = m_dither;
    s.sampleFactor = m_sampleFactor;
    return s;
}

void AnimatedGifEncoder::convertPixels(const QImage& source, QByteArray*& buffer)
{
    const QImage frame = fitFrame(source);
    const qint64 bytes = frameByteCount();
    if (!buffer)
        buffer = new QByteArray();
    if (buffer->size() != bytes)
        buffer->resize(bytes);
    if (frame.isNull()) {
        buffer->fill('\0');
        return;
    }
    const FrameSettings s = frameSettings();
    uchar* out = reinterpret_cast<uchar*>(buffer->data());
    const int chunks = (m_height + kRowsPerChunk - 1) / kRowsPerChunk;
    gifParallelChunks(chunks, [&](int c) {
        const int y0 = c * kRowsPerChunk;
        s.convert(frame, out, y0, std::min(m_height, y0 + kRowsPerChunk));
    });
}

bool AnimatedGifEncoder::addFrame(const QImage& frame)
{
    if (frame.isNull() || !m_started)
        return false;
    fixSize(frame.width(), frame.height());
    auto job = std::make_shared<FrameJob>();
    job->index = m_framesAdded++;
    job->frame = fitFrame(frame);
    job->settings = frameSettings();
    job->abandoned = &m_abandoned;
    job->cancel = m_cancel;
    if (m_useGlobalPalette && m_colorTable) {
        if (!m_globalReady) {
            QByteArray search = *m_colorTable;
            swapRedAndBlue(search);
            int slot = 0;
            if (m_transparentSet) {
                slot = std::max(0, m_quantizer->lookup(m_transB, m_transG, m_transR));
                m_quantizer->setNeuronColor(slot, m_transB, m_transG, m_transR);
            }
            takeGlobalPalette(search, slot);
        }
        job->learn = false;
        job->searchColours = m_globalSearch;
        job->transparentIndex = m_transparentIndex;
        job->colourTable = *m_colorTable;
    }
    if (m_useGlobalPalette && !m_colorTable) {
        // No palette from the global pass: the first frame's serves all.
        job->run();
        job->finished();
        if (!job->ok) {
            m_writeFailed = m_writeFailed || !cancelled();
            return false;
        }
        m_colorTable = new QByteArray(job->colourTable);
        m_transparentIndex = job->transparentIndex;
        m_globalSearch = job->searchColours;
        m_globalReady = true;
        m_jobs.push_back(job);
        writeDone(false);
        return true;
    }
    submit(job);
    writeDone(false);
    // Keep the frames in flight within memory and the workers' reach.
    const qint64 frameCost = std::max<qint64>(1, qint64(m_width) * m_height * 9);
    const qsizetype most = qsizetype(std::clamp<qint64>(kInFlightBytes / frameCost, 2, gifWorkers().maxThreadCount() + 1));
    while (qsizetype(m_jobs.size()) >= most && !m_writeFailed)
        writeDone(true);
    return true;
}

void AnimatedGifEncoder::takeGlobalPalette(const QByteArray& searchColours, int transparentIndex)
{
    m_globalSearch = searchColours;
    if (m_transparentSet) {
        m_globalSearch[3 * transparentIndex] = char(m_transB);
        m_globalSearch[3 * transparentIndex + 1] = char(m_transG);
        m_globalSearch[3 * transparentIndex + 2] = char(m_transR);
    }
    m_transparentIndex = transparentIndex;
    m_globalReady = true;
}

void AnimatedGifEncoder::submit(const std::shared_ptr<FrameJob>& job)
{
    m_jobs.push_back(job);
    gifWorkers().start([job] {
        job->run();
        job->finished();
    });
}

void AnimatedGifEncoder::writeDone(bool wait)
{
    while (!m_jobs.empty()) {
        const std::shared_ptr<FrameJob> job = m_jobs.front();
        if (wait) {
            job->wait();
            wait = false;
        } else {
            std::lock_guard<std::mutex> lock(job->mutex);
            if (!job->done)
                return;
        }
        m_jobs.pop_front();
        if (!job->ok) {
            // Only a cancel or a lost palette stops a frame.
            if (!cancelled())
                m_writeFailed = true;
            continue;
        }
        writeFrame(*job);
        if (job->learn)
            m_lastStats = job->stats;
        if (m_frameWritten)
            m_frameWritten(job->index);
    }
}

void AnimatedGifEncoder::writeFrame(const FrameJob& job)
{
    if (m_firstFrame) {
        putShort(m_width);
        putShort(m_height);
        putByte(0xF0 | m_tableSizeField);
        putByte(0);
        putByte(0);
        writeColorTable(job.colourTable);
        if (m_loopCount >= 0) {
            put("\x21\xFF\x0B", 3);
            put("NETSCAPE2.0", 11);
            put("\x03\x01", 2);
            putShort(m_loopCount);
            putByte(0);
        }
    }
    m_transparentIndex = job.transparentIndex;
    const int t = m_transparentSet ? 1 : 0;
    const int disposal = m_disposal >= 0 ? (m_disposal & 7) : (m_transparentSet ? 2 : 0);
    put("\x21\xF9\x04", 3);
    putByte((disposal << 2) | t);
    putShort(m_frameDelay);
    putByte(m_transparentIndex);
    putByte(0);

    putByte(0x2C);
    putShort(m_x);
    putShort(m_y);
    putShort(m_width);
    putShort(m_height);
    if (m_firstFrame)
        putByte(0);
    else
        putByte(m_useGlobalPalette ? 0x07 : 0x87);
    if (!m_firstFrame && !m_useGlobalPalette)
        writeColorTable(job.colourTable);
    put(job.imageData.constData(), job.imageData.size());
    m_firstFrame = false;
}

void AnimatedGifEncoder::writeColorTable(const QByteArray& colours)
{
    QByteArray table = colours.left(768);
    table.append(QByteArray(768 - table.size(), '\0'));
    put(table.constData(), table.size());
}

void AnimatedGifEncoder::put(const char* data, qint64 size)
{
    if (!m_file || m_writeFailed)
        return;
    if (m_file->write(data, size) != size) {
        m_writeFailed = true;
        qWarning().noquote() << "gif: write failed" << m_file->errorString();
    }
}

void AnimatedGifEncoder::putByte(int b)
{
    const char c = char(b & 0xFF);
    put(&c, 1);
}

void AnimatedGifEncoder::putShort(int v)
{
    const char bytes[2] = {char(v & 0xFF), char((v >> 8) & 0xFF)};
    put(bytes, 2);
}

bool AnimatedGifEncoder::finish()
{
    if (!m_started)
        return false;
    while (!m_jobs.empty() && !m_writeFailed && !cancelled())
        writeDone(true);
    if (cancelled() || !m_jobs.empty()) {
        abandon();
        return false;
    }
    m_started = false;
    bool ok = false;
    if (m_file) {
        putByte(0x3B);
        if (m_writeFailed) {
            m_file->cancelWriting();
            m_file->commit();
        } else {
            ok = m_file->commit();
            if (!ok)
                qWarning().noquote() << "gif: cannot finish" << m_file->fileName() << m_file->errorString();
        }
        m_file.reset();
    }
    m_transparentIndex = 0;
    releaseBuffers();
    m_firstFrame = true;
    return ok;
}

void AnimatedGifEncoder::abandon()
{
    dropJobs();
    if (m_file) {
        m_file->cancelWriting();
        m_file->commit(); // removes the temporary file
        m_file.reset();
    }
    if (m_started) {
        m_started = false;
        m_transparentIndex = 0;
        releaseBuffers();
        m_firstFrame = true;
    }
}

void AnimatedGifEncoder::dropJobs()
{
    // The workers stop at their next step; their frames are not written.
    m_abandoned = true;
    for (const auto& job : m_jobs)
        job->wait();
    m_jobs.clear();
    m_abandoned = false;
}

void AnimatedGifEncoder::releaseBuffers()
{
    QMutexLocker lock(&m_slotLock);
    for (auto*& slot : m_slots) {
        delete slot;
        slot = nullptr;
    }
    delete m_colorTable;
    m_colorTable = nullptr;
    m_globalSearch.clear();
    m_globalReady = false;
    delete m_quantizer;
    m_quantizer = nullptr;
}

int AnimatedGifEncoder::frameCountForPalette()
{
    return m_provider ? m_provider->count() : 0;
}

bool AnimatedGifEncoder::learnGlobalPalette(IBitmapProvider<QImage>* provider, int width, int height)
{
    if (!m_started || !provider)
        return false;
    fixSize(width, height);
    m_provider = provider;
    const qint64 frames = std::max(0, provider->count());
    analyzePixelsGbl(frames * qint64(m_width) * m_height * 3);
    return true;
}

void AnimatedGifEncoder::analyzePixelsGbl(qint64 lengthcount)
{
    if (!m_quantizer)
        m_quantizer = new NeuQuant();
    m_quantizer->bindEncoder(this, lengthcount, m_sampleFactor);
    m_stop = 0;
    m_slotIndex = 0;
    delete m_colorTable;
    m_colorTable = m_quantizer->buildPalette();
    m_lastStats = m_quantizer->lastLearnStats();
    m_globalReady = false;
    m_stop = 1;
    {
        QMutexLocker lock(&m_slotLock);
        delete m_slots[1];
        m_slots[1] = nullptr;
        // The frame in slot 0 came from the palette walk, not from addFrame.
        delete m_slots[0];
        m_slots[0] = nullptr;
    }
    qDebug().noquote() << "genGifFrameBitmap stopProcessPixels";
    if (m_colorTable)
        swapRedAndBlue(*m_colorTable);
}

QByteArray* AnimatedGifEncoder::getImagePixelsFromBitmap(int slot, bool reuse)
{
    QMutexLocker lock(&m_slotLock);
    if (reuse && m_slots[slot])
        return m_slots[slot];
    if (!m_provider)
        return nullptr;
    const QImage frame = m_direction ? m_provider->before() : m_provider->next();
    if (m_stop.load() || cancelled())
        return nullptr;
    if (frame.isNull()) {
        delete m_slots[slot];
        m_slots[slot] = nullptr;
        return nullptr;
    }
    convertPixels(frame, m_slots[slot]);
    return m_slots[slot];
}

void AnimatedGifEncoder::cacheNextImagePixelsFromBitmapAsync(int slot)
{
    qDebug().noquote() << "genGifFrameBitmap cacheNextImagePixelsFromBitmapAsync start";
    getImagePixelsFromBitmap(slot, false);
}

QByteArray* AnimatedGifEncoder::getNextImagePixels(bool backwards)
{
    qDebug().noquote() << "genGifFrameBitmap getNextImagePixels";
    m_direction = backwards;
    m_slotIndex = 1 - m_slotIndex;
    if (!m_slots[m_slotIndex]) {
        qDebug().noquote() << "genGifFrameBitmap getImagePixelsFromBitmap";
        getImagePixelsFromBitmap(m_slotIndex, true);
    }
    qDebug().noquote() << "genGifFrameBitmap cacheNextImagePixelsFromBitmapAsync";
    cacheNextImagePixelsFromBitmapAsync(1 - m_slotIndex);
    return m_slots[m_slotIndex];
}

#include "AnimatedGifEncoder.h"

#include "NeuQuant.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int kAlphaTransparentMax = 120;

// The 16x16 Bayer index matrix, values 128 and up less one.
struct BayerMatrix {
    int m[16][16];
    BayerMatrix()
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

const BayerMatrix& bayerMatrix()
{
    static const BayerMatrix matrix;
    return matrix;
}

// GIF LZW over 8-bit indices: 9 to 12 bit codes, least significant bit
// first, in sub-blocks of at most 254 bytes.
class GifLzwWriter {
public:
    explicit GifLzwWriter(QByteArray& out)
        : m_out(out)
    {
        m_table.assign(kHashSize, -1);
        m_codes.assign(kHashSize, 0);
    }

    void encode(const unsigned char* pixels, qint64 count)
    {
        m_out.append(char(8)); // minimum code size
        resetTable();
        output(kClear);
        if (count > 0) {
            int prefix = pixels[0];
            for (qint64 p = 1; p < count; ++p) {
                const int k = pixels[p];
                const int key = (prefix << 8) | k;
                const int slot = find(key);
                if (m_table[slot] == key) {
                    prefix = m_codes[slot];
                    continue;
                }
                output(prefix);
                if (m_nextCode < kMaxCodes) {
                    m_table[slot] = key;
                    m_codes[slot] = m_nextCode++;
                } else {
                    output(kClear);
                    resetTable();
                }
                prefix = k;
            }
            output(prefix);
        }
        output(kEnd);
        if (m_bitCount > 0)
            pushByte(char(m_bits & 0xFF));
        flushBlock();
        m_out.append(char(0));
    }

private:
    static constexpr int kClear = 256;
    static constexpr int kEnd = 257;
    static constexpr int kMaxCodes = 4096;
    static constexpr int kHashSize = 5003;

    int find(int key) const
    {
        int slot = int((unsigned(key) * 2654435761u) % kHashSize);
        while (m_table[slot] != -1 && m_table[slot] != key)
            slot = slot + 1 == kHashSize ? 0 : slot + 1;
        return slot;
    }

    void resetTable()
    {
        std::fill(m_table.begin(), m_table.end(), -1);
        m_nextCode = 258;
    }

    void output(int code)
    {
        m_bits |= quint32(code) << m_bitCount;
        m_bitCount += m_codeSize;
        while (m_bitCount >= 8) {
            pushByte(char(m_bits & 0xFF));
            m_bits >>= 8;
            m_bitCount -= 8;
        }
        if (code == kClear) {
            m_codeSize = 9;
        } else if (m_nextCode > (1 << m_codeSize) - 1 && m_codeSize < 12) {
            // The decoder widens its codes one entry behind the encoder.
            ++m_codeSize;
        }
    }

    void pushByte(char b)
    {
        m_block[m_blockSize++] = b;
        if (m_blockSize == 254)
            flushBlock();
    }

    void flushBlock()
    {
        if (m_blockSize == 0)
            return;
        m_out.append(char(m_blockSize));
        m_out.append(m_block, m_blockSize);
        m_blockSize = 0;
    }

    QByteArray& m_out;
    std::vector<int> m_table;
    std::vector<int> m_codes;
    int m_nextCode = 258;
    int m_codeSize = 9;
    quint32 m_bits = 0;
    int m_bitCount = 0;
    char m_block[256];
    int m_blockSize = 0;
};

} // namespace

AnimatedGifEncoder::AnimatedGifEncoder() = default;

AnimatedGifEncoder::~AnimatedGifEncoder()
{
    abandon();
    releaseBuffers();
}

int AnimatedGifEncoder::ditherThreshold(int x, int y)
{
    return bayerMatrix().m[y & 15][x & 15];
}

bool AnimatedGifEncoder::start(const QString& path)
{
    abandon();
    m_writeFailed = false;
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
    unsigned char* out = reinterpret_cast<unsigned char*>(buffer->data());
    for (int y = 0; y < m_height; ++y) {
        const unsigned char* in = frame.constScanLine(y);
        for (int x = 0; x < m_width; ++x, in += 4, out += 3) {
            const int a = in[3];
            if (a <= kAlphaTransparentMax) {
                out[0] = (unsigned char)m_transB;
                out[1] = (unsigned char)m_transG;
                out[2] = (unsigned char)m_transR;
                continue;
            }
            const int r = (in[0] * 255 / a) & 0xFF;
            const int g = (in[1] * 255 / a) & 0xFF;
            const int b = (in[2] * 255 / a) & 0xFF;
            if (m_transparentSet && r == m_transR && g == m_transG && b == m_transB) {
                out[0] = (unsigned char)m_replB;
                out[1] = (unsigned char)m_replG;
                out[2] = (unsigned char)m_replR;
            } else {
                out[0] = (unsigned char)b;
                out[1] = (unsigned char)g;
                out[2] = (unsigned char)r;
            }
        }
    }
}

void AnimatedGifEncoder::ditherPixels(QByteArray& pixels)
{
    unsigned char* p = reinterpret_cast<unsigned char*>(pixels.data());
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x, p += 3) {
            if (p[0] == m_transB && p[1] == m_transG && p[2] == m_transR)
                continue;
            const int t = ditherThreshold(x, y);
            const int d = int((float(t + 1) * 0.00390625f - 0.5f) * 31.875f);
            const int b = std::clamp(p[0] + d, 0, 255);
            const int g = std::clamp(p[1] + d, 0, 255);
            const int r = std::clamp(p[2] + d, 0, 255);
            if (b == m_transB && g == m_transG && r == m_transR) {
                p[0] = (unsigned char)m_replB;
                p[1] = (unsigned char)m_replG;
                p[2] = (unsigned char)m_replR;
            } else {
                p[0] = (unsigned char)b;
                p[1] = (unsigned char)g;
                p[2] = (unsigned char)r;
            }
        }
    }
}

void AnimatedGifEncoder::mapPixels(QByteArray& pixels)
{
    const qint64 count = frameByteCount() / 3;
    if (!m_indexed)
        m_indexed = new QByteArray();
    if (m_indexed->size() != count)
        m_indexed->resize(count);
    if (m_dither)
        ditherPixels(pixels);
    NeuQuant::Transparent transparent;
    if (m_transparentSet) {
        m_transparentIndex = std::max(0, m_quantizer->lookup(m_transB, m_transG, m_transR));
        m_quantizer->setNeuronColor(m_transparentIndex, m_transB, m_transG, m_transR);
        transparent.set = true;
        transparent.rgb = m_transparent;
    }
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pixels.constData());
    unsigned char* out = reinterpret_cast<unsigned char*>(m_indexed->data());
    // Neighbouring pixels often share a colour: remember the last answer.
    int lastKey = -1;
    int lastIndex = 0;
    for (qint64 i = 0; i < count; ++i, p += 3) {
        const int key = p[0] | (p[1] << 8) | (p[2] << 16);
        if (key != lastKey) {
            lastKey = key;
            if (m_transparentSet && p[0] == m_transB && p[1] == m_transG && p[2] == m_transR)
                lastIndex = m_transparentIndex;
            else
                lastIndex = std::max(0, m_quantizer->lookup(p[0], p[1], p[2], transparent));
        }
        out[i] = (unsigned char)lastIndex;
    }
    m_tableSizeField = 7;
}

bool AnimatedGifEncoder::addFrame(const QImage& frame)
{
    if (frame.isNull() || !m_started)
        return false;
    fixSize(frame.width(), frame.height());
    convertPixels(frame, m_slots[0]);
    if (!(m_useGlobalPalette && m_colorTable)) {
        if (!m_quantizer)
            m_quantizer = new NeuQuant();
        m_quantizer->bindPixels(m_slots[0], frameByteCount(), m_sampleFactor);
        delete m_colorTable;
        m_colorTable = m_quantizer->buildPalette();
        if (m_colorTable) {
            char* t = m_colorTable->data();
            for (int i = 0; i + 2 < m_colorTable->size(); i += 3)
                std::swap(t[i], t[i + 2]);
        }
    }
    mapPixels(*m_slots[0]);
    delete m_slots[0];
    m_slots[0] = nullptr;

    if (m_firstFrame) {
        putShort(m_width);
        putShort(m_height);
        putByte(0xF0 | m_tableSizeField);
        putByte(0);
        putByte(0);
        writeColorTable();
        if (m_loopCount >= 0) {
            put("\x21\xFF\x0B", 3);
            put("NETSCAPE2.0", 11);
            put("\x03\x01", 2);
            putShort(m_loopCount);
            putByte(0);
        }
    }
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
        writeColorTable();
    writeLzw();
    m_firstFrame = false;
    return true;
}

void AnimatedGifEncoder::writeColorTable()
{
    QByteArray table = m_colorTable ? m_colorTable->left(768) : QByteArray();
    table.append(QByteArray(768 - table.size(), '\0'));
    put(table.constData(), table.size());
}

void AnimatedGifEncoder::writeLzw()
{
    QByteArray data;
    data.reserve(m_indexed->size() / 2 + 1024);
    GifLzwWriter writer(data);
    writer.encode(reinterpret_cast<const unsigned char*>(m_indexed->constData()), m_indexed->size());
    put(data.constData(), data.size());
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

void AnimatedGifEncoder::releaseBuffers()
{
    QMutexLocker lock(&m_slotLock);
    for (auto*& slot : m_slots) {
        delete slot;
        slot = nullptr;
    }
    delete m_indexed;
    m_indexed = nullptr;
    delete m_colorTable;
    m_colorTable = nullptr;
    delete m_quantizer;
    m_quantizer = nullptr;
}

NeuQuant::LearnStats AnimatedGifEncoder::quantizerStats() const
{
    return m_quantizer ? m_quantizer->lastLearnStats() : NeuQuant::LearnStats{};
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
    if (m_colorTable) {
        char* t = m_colorTable->data();
        for (int i = 0; i + 2 < m_colorTable->size(); i += 3)
            std::swap(t[i], t[i + 2]);
    }
}

QByteArray* AnimatedGifEncoder::getImagePixelsFromBitmap(int slot, bool reuse)
{
    QMutexLocker lock(&m_slotLock);
    if (reuse && m_slots[slot])
        return m_slots[slot];
    if (!m_provider)
        return nullptr;
    const QImage frame = m_direction ? m_provider->before() : m_provider->next();
    if (m_stop.load() || (m_cancel && m_cancel->load()))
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

#include "GifFileCheck.h"

namespace {

// Reads forward through the bytes; running out is remembered.
class GifBytes {
public:
    explicit GifBytes(const QByteArray& bytes) : m_data(bytes) {}
    bool has(qsizetype n) const { return m_pos + n <= m_data.size(); }
    int byte()
    {
        if (!has(1)) {
            m_short = true;
            return -1;
        }
        return quint8(m_data[m_pos++]);
    }
    int word()
    {
        const int lo = byte();
        const int hi = byte();
        return m_short ? -1 : lo | (hi << 8);
    }
    bool skip(qsizetype n)
    {
        if (!has(n)) {
            m_short = true;
            return false;
        }
        m_pos += n;
        return true;
    }
    const char* at() const { return m_data.constData() + m_pos; }
    qsizetype pos() const { return m_pos; }
    bool isShort() const { return m_short; }

private:
    const QByteArray& m_data;
    qsizetype m_pos = 0;
    bool m_short = false;
};

// Collects the sub-blocks of a data run into out (when given); false when
// the file ends inside it.
bool readSubBlocks(GifBytes& in, QByteArray* out)
{
    for (;;) {
        const int size = in.byte();
        if (size < 0)
            return false;
        if (size == 0)
            return true;
        if (!in.has(size)) {
            in.skip(size);
            return false;
        }
        if (out)
            out->append(in.at(), size);
        in.skip(size);
    }
}

// Walks the LZW codes of one frame. A code is valid when it is a literal
// after a clear, or names a table entry that exists or the one being made.
bool lzwCodesValid(const QByteArray& data, int minCodeSize, QString& detail)
{
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    int codeSize = minCodeSize + 1;
    int next = end + 1;
    bool havePrevious = false;
    quint32 bits = 0;
    int count = 0;
    qsizetype i = 0;
    for (;;) {
        while (count < codeSize && i < data.size()) {
            bits |= quint32(quint8(data[i++])) << count;
            count += 8;
        }
        // Data that simply stops without the end code is common and harmless.
        if (count < codeSize)
            return true;
        const int code = int(bits & ((1u << codeSize) - 1));
        bits >>= codeSize;
        count -= codeSize;
        if (code == clear) {
            codeSize = minCodeSize + 1;
            next = end + 1;
            havePrevious = false;
            continue;
        }
        if (code == end)
            return true;
        if (!havePrevious) {
            if (code >= clear) {
                detail = QStringLiteral("code %1 with an empty table").arg(code);
                return false;
            }
            havePrevious = true;
            continue;
        }
        if (code > next || (code == next && next >= 4096)) {
            detail = QStringLiteral("code %1 past the table's %2").arg(code).arg(next);
            return false;
        }
        if (next < 4096) {
            ++next;
            if (next == (1 << codeSize) && codeSize < 12)
                ++codeSize;
        }
    }
}

} // namespace

GifFileCheck GifFileCheck::check(const QByteArray& bytes, int maxSide)
{
    GifFileCheck out;
    GifBytes in(bytes);
    if (!bytes.startsWith("GIF87a") && !bytes.startsWith("GIF89a")) {
        out.detail = QStringLiteral("no GIF signature");
        return out;
    }
    in.skip(6);
    out.width = in.word();
    out.height = in.word();
    const int packed = in.byte();
    in.skip(2);
    if (in.isShort()) {
        out.outcome = Truncated;
        out.detail = QStringLiteral("inside the screen descriptor");
        return out;
    }
    if (out.width > maxSide || out.height > maxSide) {
        out.outcome = TooLarge;
        out.detail = QStringLiteral("logical screen %1 x %2").arg(out.width).arg(out.height);
        return out;
    }
    if ((packed & 0x80) && !in.skip(3 * (2 << (packed & 7)))) {
        out.outcome = Truncated;
        out.detail = QStringLiteral("inside the global colour table");
        return out;
    }
    for (;;) {
        const qsizetype blockAt = in.pos();
        const int kind = in.byte();
        if (kind < 0) {
            out.outcome = Truncated;
            out.detail = QStringLiteral("no trailer after %1 frames").arg(out.frames);
            return out;
        }
        if (kind == 0x3B)
            break;
        if (kind == 0x21) {
            if (in.byte() < 0 || !readSubBlocks(in, nullptr)) {
                out.outcome = Truncated;
                out.detail = QStringLiteral("inside an extension at byte %1").arg(blockAt);
                return out;
            }
            continue;
        }
        if (kind != 0x2C) {
            out.outcome = BadBlock;
            out.detail = QStringLiteral("block 0x%1 at byte %2").arg(kind, 2, 16, QLatin1Char('0')).arg(blockAt);
            return out;
        }
        in.skip(8);
        const int imagePacked = in.byte();
        if (!in.isShort() && (imagePacked & 0x80))
            in.skip(3 * (2 << (imagePacked & 7)));
        const int minCodeSize = in.byte();
        QByteArray data;
        if (in.isShort() || !readSubBlocks(in, &data)) {
            out.outcome = Truncated;
            out.detail = QStringLiteral("inside frame %1").arg(out.frames);
            return out;
        }
        if (minCodeSize < 2 || minCodeSize > 8) {
            out.outcome = BadLzw;
            out.detail = QStringLiteral("frame %1: minimum code size %2").arg(out.frames).arg(minCodeSize);
            return out;
        }
        QString why;
        if (!lzwCodesValid(data, minCodeSize, why)) {
            out.outcome = BadLzw;
            out.detail = QStringLiteral("frame %1: %2").arg(out.frames).arg(why);
            return out;
        }
        ++out.frames;
    }
    out.outcome = out.frames > 0 ? Ok : NoFrames;
    return out;
}

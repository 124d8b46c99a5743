// Big-endian byte building for hand-made PSD fixtures, shared by the PSD
// reader tests.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>

#include <initializer_list>

struct PsdBytes {
    QByteArray bytes;

    PsdBytes& raw(const QByteArray& b) { bytes.append(b); return *this; }
    PsdBytes& text(const char* s) { bytes.append(s); return *this; }
    PsdBytes& u8(int v) { bytes.append(char(v & 0xFF)); return *this; }
    PsdBytes& u16(int v) { return u8(v >> 8).u8(v); }
    PsdBytes& u32(qint64 v) { return u16(int((v >> 16) & 0xFFFF)).u16(int(v & 0xFFFF)); }
    PsdBytes& zeros(int n) { bytes.append(QByteArray(n, '\0')); return *this; }
    PsdBytes& list(std::initializer_list<int> values)
    {
        for (int v : values)
            u8(v);
        return *this;
    }
    int size() const { return int(bytes.size()); }
};

// A PSD file header: signature, version, channels, height, width, depth, mode.
inline QByteArray psdHeaderBytes(int width, int height, int channels = 4, int mode = 3, int depth = 8,
                                 const char* signature = "8BPS", int version = 1)
{
    PsdBytes b;
    b.text(signature).u16(version).zeros(6).u16(channels).u32(height).u32(width).u16(depth).u16(mode);
    return b.bytes;
}

inline QByteArray psdBytesOf(std::initializer_list<int> values)
{
    PsdBytes b;
    b.list(values);
    return b.bytes;
}

inline bool writePsdTestFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// One layer record of a hand-made PSD, with raw channel planes.
struct PsdTestLayer {
    int top = 0, left = 0, bottom = 0, right = 0;
    QByteArray blendKey = "norm";
    int opacity = 255;
    int clipping = 0;
    int flags = 0;
    QString name;
    int dividerType = -1; // -1: no "lsct" block
    // id -> plane (raw, w x h of the rectangle)
    QList<QPair<int, QByteArray>> channels;
    // The compression field of every channel; the planes are stored as given.
    int compression = 0;
    // The compression field of channel i when given, else `compression`.
    QList<int> compressions;
    // The layer mask data after its length; none when empty.
    QByteArray maskData;
};

inline void appendPsdLayerRecord(PsdBytes& b, const PsdTestLayer& l)
{
    b.u32(l.top).u32(l.left).u32(l.bottom).u32(l.right).u16(l.channels.size());
    for (const auto& c : l.channels)
        b.u16(c.first & 0xFFFF).u32(2 + c.second.size());
    b.text("8BIM").raw(l.blendKey).u8(l.opacity).u8(l.clipping).u8(l.flags).u8(0);
    PsdBytes extra;
    extra.u32(l.maskData.size()).raw(l.maskData);
    extra.u32(0); // no blending ranges
    const QByteArray latin = l.name.toLatin1();
    const int field = ((latin.size() + 1 + 3) / 4) * 4;
    extra.u8(field - 1).raw(latin).zeros(field - 1 - latin.size());
    PsdBytes luni;
    luni.u32(l.name.size());
    for (QChar ch : l.name)
        luni.u16(ch.unicode());
    while (luni.size() % 4)
        luni.u8(0);
    extra.text("8BIM").text("luni").u32(luni.size()).raw(luni.bytes);
    if (l.dividerType >= 0)
        extra.text("8BIM").text("lsct").u32(4).u32(l.dividerType);
    b.u32(extra.size()).raw(extra.bytes);
}

// A whole 8-bit RGB PSD: header, empty colour data and resources, the
// layer records with raw channel data, and a raw composite of `composite`
// bytes per plane (all 255 when empty). resources: the image resource
// blocks, none when empty.
// records: each layer's record as laid out, in the layers' order.
inline QByteArray psdTestFileOfRecords(int width, int height, const QList<PsdTestLayer>& layers,
                                       const QList<QByteArray>& records, const QList<QByteArray>& composite = {},
                                       const QByteArray& resources = {})
{
    PsdBytes b;
    b.raw(psdHeaderBytes(width, height, 4, 3)).u32(0).u32(resources.size()).raw(resources);
    PsdBytes info;
    info.u16(layers.size());
    for (const QByteArray& record : records)
        info.raw(record);
    for (const PsdTestLayer& l : layers)
        for (int i = 0; i < l.channels.size(); ++i)
            info.u16(l.compressions.value(i, l.compression)).raw(l.channels[i].second);
    if (info.size() % 2)
        info.u8(0);
    b.u32(info.size() + 8).u32(info.size()).raw(info.bytes).u32(0);
    b.u16(0);
    for (int c = 0; c < 4; ++c)
        b.raw(composite.size() > c ? composite[c] : QByteArray(width * height, char(255)));
    return b.bytes;
}

inline QByteArray psdTestFile(int width, int height, const QList<PsdTestLayer>& layers,
                              const QList<QByteArray>& composite = {}, const QByteArray& resources = {})
{
    QList<QByteArray> records;
    for (const PsdTestLayer& l : layers) {
        PsdBytes record;
        appendPsdLayerRecord(record, l);
        records.append(record.bytes);
    }
    return psdTestFileOfRecords(width, height, layers, records, composite, resources);
}

// The first pixel where two buffers of `bpp` bytes a pixel differ, as text;
// empty when they are equal.
inline std::string psdFirstPixelDifference(const QByteArray& seen, const QByteArray& expected, int width, int bpp)
{
    if (seen.size() != expected.size())
        return QStringLiteral("sizes %1 and %2").arg(seen.size()).arg(expected.size()).toStdString();
    for (qsizetype i = 0; i < seen.size(); ++i) {
        if (seen[i] != expected[i]) {
            const qsizetype p = i / bpp;
            return QStringLiteral("pixel (%1, %2) byte %3: %4, expected %5")
                .arg(p % width).arg(p / width).arg(i % bpp)
                .arg(uchar(seen[i])).arg(uchar(expected[i])).toStdString();
        }
    }
    return std::string();
}

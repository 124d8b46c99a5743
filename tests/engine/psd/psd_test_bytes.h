// Big-endian byte building for hand-made PSD fixtures, shared by the PSD
// reader tests.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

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

#pragma once

// Hand-made GIF files for the tests that open them as new drafts.
#include <QByteArray>
#include <QColor>

#include <algorithm>
#include <vector>

namespace orv::test {

// The four colours of the GIFs the tests write.
inline const QRgb kPalette[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};

inline void put16(QByteArray& out, int v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

// A GIF89a of frames given as palette indices (w x h each), every frame
// delayCs hundredths of a second. The image data is LZW with a clear code
// before every pair of pixels, which keeps every code 3 bits wide.
inline QByteArray makeGif(int w, int h, const std::vector<std::vector<int>>& frames, int delayCs)
{
    QByteArray out("GIF89a");
    put16(out, w);
    put16(out, h);
    out.append(char(0x91)); // global table of 4 colours
    out.append(char(0));
    out.append(char(0));
    for (QRgb c : kPalette) {
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    for (const std::vector<int>& pixels : frames) {
        out.append("\x21\xF9\x04\x04", 4);
        put16(out, delayCs);
        out.append(char(0));
        out.append(char(0));
        out.append(char(0x2C));
        put16(out, 0);
        put16(out, 0);
        put16(out, w);
        put16(out, h);
        out.append(char(0));
        out.append(char(2)); // minimum code size
        QByteArray data;
        uint32_t bits = 0;
        int count = 0;
        auto code = [&](int c) {
            bits |= uint32_t(c) << count;
            count += 3;
            while (count >= 8) {
                data.append(char(bits & 0xFF));
                bits >>= 8;
                count -= 8;
            }
        };
        for (size_t i = 0; i < pixels.size(); ++i) {
            if (i % 2 == 0)
                code(4);
            code(pixels[i]);
        }
        code(5);
        if (count > 0)
            data.append(char(bits & 0xFF));
        for (int i = 0; i < data.size(); i += 255) {
            const int n = std::min(255, int(data.size()) - i);
            out.append(char(n));
            out.append(data.mid(i, n));
        }
        out.append(char(0));
    }
    out.append(char(0x3B));
    return out;
}

} // namespace orv::test

#pragma once

// Pictures in GL row order and a reader that loads a layer pixel file the
// way the canvas view does, for the layer saver's tests.

#include "DraftIOHelpder.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdint>
#include <cstring>
#include <vector>

namespace orv::test {

// A texture-sized picture, bottom row first.
struct Picture {
    int width = 0;
    int height = 0;
    int bytesPerPixel = 4;
    std::vector<uint8_t> bytes;

    Picture() = default;
    Picture(int w, int h, int bpp, uint8_t fill = 0)
        : width(w), height(h), bytesPerPixel(bpp), bytes(size_t(w) * size_t(h) * size_t(bpp), fill)
    {
    }
    uint8_t* at(int x, int y) { return bytes.data() + (int64_t(y) * width + x) * bytesPerPixel; }
    const uint8_t* at(int x, int y) const { return bytes.data() + (int64_t(y) * width + x) * bytesPerPixel; }
    int64_t size() const { return int64_t(bytes.size()); }
};

// Seeded noise over the GL rectangle (x, y, w, h) of the picture; fast
// enough for canvases of the largest size.
inline void fillNoise(Picture& p, int x, int y, int w, int h, uint64_t seed)
{
    uint64_t s = seed * 0x9E3779B97F4A7C15ull + 1;
    for (int row = y; row < y + h; ++row) {
        uint8_t* line = p.at(x, row);
        const int64_t n = int64_t(w) * p.bytesPerPixel;
        for (int64_t i = 0; i < n; i += 8) {
            s ^= s << 13;
            s ^= s >> 7;
            s ^= s << 17;
            std::memcpy(line + i, &s, size_t(std::min<int64_t>(8, n - i)));
        }
    }
}

// What the canvas view's loader does with a file: the sections go into a
// texture-sized buffer. Anything the reader lets through must fit it.
struct Loaded {
    bool ok = false;
    Picture picture;
    int sections = 0;
    OrvRect contentRect;
    QString why;
};

inline Loaded loadLayerFile(const QString& path, int bytesPerPixel)
{
    Loaded out;
    DraftIOHelpder io;
    if (io.openForRead(path) != QLatin1String("orv")) {
        out.why = QStringLiteral("not a layer file");
        return out;
    }
    // A loader makes no texture beyond what the engine allows.
    if (io.width() <= 0 || io.height() <= 0 || int64_t(io.width()) * io.height() > int64_t(6000) * 6000) {
        out.why = QStringLiteral("texture size refused");
        return out;
    }
    out.contentRect = io.contentRect();
    out.picture = Picture(io.width(), io.height(), bytesPerPixel);
    for (;;) {
        DraftSection s = io.readNextSection(io.version());
        if (s.end)
            break;
        if (s.error || !DraftIOHelpder::sectionHolds(s, bytesPerPixel)) {
            io.releaseSection(s);
            out.why = QStringLiteral("damaged section");
            return out;
        }
        EXPECT_LE(int64_t(s.x) + s.w, io.width());
        EXPECT_LE(int64_t(s.y) + s.h, io.height());
        for (int row = 0; row < s.h; ++row)
            std::memcpy(out.picture.at(s.x, s.y + row), s.data + int64_t(row) * s.w * bytesPerPixel,
                        size_t(s.w) * bytesPerPixel);
        io.releaseSection(s);
        ++out.sections;
    }
    out.ok = true;
    return out;
}

} // namespace orv::test

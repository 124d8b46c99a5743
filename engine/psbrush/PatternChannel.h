#pragma once

#include "BigEndianBinaryReader.h"

#include <QByteArray>

#include <cstdint>

// One channel of a pattern's pixel data, read where the reader stands.
class PatternChannel {
public:
    explicit PatternChannel(BigEndianBinaryReader& reader);

    bool written = false;
    int32_t length = 0;
    int32_t firstDepth = 0;
    AbrRect rect;
    uint16_t depth = 0;
    int compression = 0;
    QByteArray data;

    int64_t width() const { return rect.width(); }
    int64_t height() const { return rect.height(); }
    // Sample i as 8 bits (16-bit samples converted); 0 outside the data.
    int sample(int64_t i) const;
};

// 16-bit samples keep Photoshop's range of 0..32768.
inline int abrSample16To8(int v)
{
    if (v > 32768)
        v = 32768;
    return v * 10 / 1285;
}

#pragma once

#include <QByteArray>

#include <cstdint>

class BigEndianBinaryReader;

// PackBits rows of brush tips and pattern channels.
class RLEHelper {
public:
    RLEHelper() = delete;
    // Decodes one row of exactly n bytes into dest at offset; false (with a
    // warning) when the row does not fit the destination or the file, or a
    // packet runs past the row.
    static bool DecodedRow(BigEndianBinaryReader& reader, QByteArray& dest, int64_t offset, int64_t n);
};

#pragma once
// Damage inside a zstd-compressed file that keeps its frames findable.

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>

namespace orv::test {

// Writes garbage over the start of the first block of the frame'th zstd
// frame in bytes (0 the first), just past the block's header, so a frame
// table still reads and that frame's content does not unpack. Empty when it
// did; otherwise why it could not.
inline QString garbleFirstBlockOfFrame(QByteArray& bytes, int frame)
{
    const QByteArray magic("\x28\xB5\x2F\xFD", 4);
    qsizetype at = -1;
    for (int i = 0; i <= frame; ++i)
        at = bytes.indexOf(magic, at + 1);
    if (at < 0)
        return QStringLiteral("no such frame");
    const uint8_t descriptor = uint8_t(bytes[at + 4]);
    const bool single = descriptor & 0x20;
    const int dictionary[] = {0, 1, 2, 4};
    const int contentSize[] = {single ? 1 : 0, 2, 4, 8};
    const qsizetype block = at + 5 + (single ? 0 : 1) + dictionary[descriptor & 3] + contentSize[descriptor >> 6];
    if (((uint8_t(bytes[block]) >> 1) & 3) != 2)
        return QStringLiteral("not a compressed block");
    for (qsizetype i = block + 3; i < std::min(bytes.size(), block + 11); ++i)
        bytes[i] = char(0xFF);
    return {};
}

} // namespace orv::test

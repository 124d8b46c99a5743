#pragma once

#include <QByteArray>
#include <QtGlobal>

// The image data of one GIF frame: the minimum code size 8, the LZW codes
// of the 8-bit indices (9 to 12 bits, least significant bit first, a clear
// code first and whenever the table of 4096 codes is full, the end code
// last), in sub-blocks of at most 254 bytes and a zero-length block.
// Appended to out.
void gifLzwEncode(const uchar* indices, qint64 count, QByteArray& out);

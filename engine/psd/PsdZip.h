#pragma once

#include <QtGlobal>

// ZIP-compressed channel planes of PSD layers (compression 2, and 3 with
// prediction): one zlib stream per plane, 8 bits a sample.
namespace psd {

// Deflate cannot shrink data by more than about 1032 to 1: a plane that
// claims more pixels than that from its bytes cannot be in them.
constexpr qint64 kMaxDeflateRatio = 1032;

// Inflates packed (packedSize bytes) into out, which holds exactly
// width x height bytes; with prediction each row's bytes are differences
// from the byte to their left. False unless the stream is whole and fills
// out exactly.
bool inflatePlane(const char* packed, qint64 packedSize, char* out, qint64 width, qint64 height, bool predicted);

} // namespace psd

#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <vector>

// The PackBits-coded planes of an interleaved image, as PSD channel and
// composite data hold them: each plane's row table (a big-endian count a
// row) and its coded rows, top row first. The rows are coded on the layer
// file pool in strips, so a large layer uses every core.
namespace psd {

// Where a plane's bytes come from.
struct PlaneSource {
    enum Kind { Byte, InvertedByte, Opaque };
    Kind kind = Byte;
    int offset = 0; // the byte of the pixel the plane takes
};

struct PackedPlane {
    QByteArray table;          // 2 bytes a row
    std::vector<QByteArray> strips; // the coded rows, strip after strip
    qint64 rowBytes = 0;       // the strips' total
};

// pixels: height rows of width pixels of bytesPerPixel bytes; bottomUp: the
// buffer's first row is the image's bottom one.
std::vector<PackedPlane> packPlanes(const uchar* pixels, int width, int height, int bytesPerPixel, bool bottomUp,
                                    const std::vector<PlaneSource>& planes);

} // namespace psd

#include "controller/VideoFrameImage.h"

#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <algorithm>

namespace orv::app {

namespace {

inline uchar clampByte(int v) { return uchar(std::clamp(v, 0, 255)); }

// BT.601 limited range, integer form.
inline QRgb yuvToRgb(int y, int u, int v)
{
    const int c = (y - 16) * 298;
    const int d = u - 128;
    const int e = v - 128;
    return qRgb(clampByte((c + 409 * e + 128) >> 8), clampByte((c - 100 * d - 208 * e + 128) >> 8),
                clampByte((c + 516 * d + 128) >> 8));
}

struct Planes {
    const uchar* bits[3] = {nullptr, nullptr, nullptr};
    int stride[3] = {0, 0, 0};
};

} // namespace

QImage videoFrameToImage(const QVideoFrame& source)
{
    QVideoFrame frame(source);
    if (!frame.isValid() || !frame.map(QVideoFrame::ReadOnly))
        return QImage();
    const int w = frame.width();
    const int h = frame.height();
    const int planes = frame.planeCount();
    Planes p;
    for (int i = 0; i < std::min(planes, 3); ++i) {
        p.bits[i] = frame.bits(i);
        p.stride[i] = frame.bytesPerLine(i);
    }
    QImage image;
    const auto format = frame.pixelFormat();
    if (w <= 0 || h <= 0 || !p.bits[0]) {
        frame.unmap();
        return QImage();
    }

    // Byte offsets of red, green and blue in a packed 4-byte pixel.
    int ro = -1, go = -1, bo = -1;
    switch (format) {
    case QVideoFrameFormat::Format_ARGB8888:
    case QVideoFrameFormat::Format_ARGB8888_Premultiplied:
    case QVideoFrameFormat::Format_XRGB8888:
        ro = 1, go = 2, bo = 3;
        break;
    case QVideoFrameFormat::Format_BGRA8888:
    case QVideoFrameFormat::Format_BGRA8888_Premultiplied:
    case QVideoFrameFormat::Format_BGRX8888:
        ro = 2, go = 1, bo = 0;
        break;
    case QVideoFrameFormat::Format_ABGR8888:
    case QVideoFrameFormat::Format_XBGR8888:
        ro = 3, go = 2, bo = 1;
        break;
    case QVideoFrameFormat::Format_RGBA8888:
    case QVideoFrameFormat::Format_RGBX8888:
        ro = 0, go = 1, bo = 2;
        break;
    default:
        break;
    }

    if (ro >= 0) {
        image = QImage(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y) {
            const uchar* row = p.bits[0] + qsizetype(y) * p.stride[0];
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < w; ++x)
                out[x] = qRgb(row[4 * x + ro], row[4 * x + go], row[4 * x + bo]);
        }
    } else if (format == QVideoFrameFormat::Format_YUV420P || format == QVideoFrameFormat::Format_YV12 ||
               format == QVideoFrameFormat::Format_YUV422P) {
        if (planes >= 3 && p.bits[1] && p.bits[2]) {
            const bool swapUV = format == QVideoFrameFormat::Format_YV12;
            const int vShift = format == QVideoFrameFormat::Format_YUV422P ? 0 : 1;
            image = QImage(w, h, QImage::Format_RGB32);
            for (int y = 0; y < h; ++y) {
                const uchar* yr = p.bits[0] + qsizetype(y) * p.stride[0];
                const uchar* ur = p.bits[swapUV ? 2 : 1] + qsizetype(y >> vShift) * p.stride[swapUV ? 2 : 1];
                const uchar* vr = p.bits[swapUV ? 1 : 2] + qsizetype(y >> vShift) * p.stride[swapUV ? 1 : 2];
                auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < w; ++x)
                    out[x] = yuvToRgb(yr[x], ur[x >> 1], vr[x >> 1]);
            }
        }
    } else if (format == QVideoFrameFormat::Format_NV12 || format == QVideoFrameFormat::Format_NV21) {
        if (planes >= 2 && p.bits[1]) {
            const int uo = format == QVideoFrameFormat::Format_NV12 ? 0 : 1;
            image = QImage(w, h, QImage::Format_RGB32);
            for (int y = 0; y < h; ++y) {
                const uchar* yr = p.bits[0] + qsizetype(y) * p.stride[0];
                const uchar* uv = p.bits[1] + qsizetype(y >> 1) * p.stride[1];
                auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < w; ++x) {
                    const uchar* pair = uv + 2 * (x >> 1);
                    out[x] = yuvToRgb(yr[x], pair[uo], pair[1 - uo]);
                }
            }
        }
    } else if (format == QVideoFrameFormat::Format_Y8) {
        image = QImage(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y) {
            const uchar* yr = p.bits[0] + qsizetype(y) * p.stride[0];
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < w; ++x)
                out[x] = yuvToRgb(yr[x], 128, 128);
        }
    }
    frame.unmap();
    return image;
}

} // namespace orv::app

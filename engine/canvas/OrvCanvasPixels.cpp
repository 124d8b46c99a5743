#include "CanvasLog.h"
#include "CanvasDrawing.h"
#include "GLTexture.h"
#include "OrvCanvas.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
const char* const kShortMessages[] = {"getTextureData RGBA size not enough", "getTextureData RGBA16F size not enough",
                                      "getTextureData R8 size not enough", "getTextureData RG32F size not enough"};

// Pack or unpack alignment 1 for single-channel rows, only for the transfer.
class RowAlignment {
public:
    RowAlignment(QOpenGLExtraFunctions& gl, GLenum which, int format) : m_gl(gl), m_which(which), m_on(format == R8)
    {
        if (m_on)
            m_gl.glPixelStorei(m_which, 1);
    }
    ~RowAlignment()
    {
        if (m_on)
            m_gl.glPixelStorei(m_which, 4);
    }

private:
    QOpenGLExtraFunctions& m_gl;
    GLenum m_which;
    bool m_on;
};

int64_t areaBytes(int width, int height, int bytesPerPixel)
{
    return int64_t(width) * int64_t(height) * int64_t(bytesPerPixel);
}
} // namespace

bool OrvCanvas::checkReadArea(int64_t bufferSize, int w, int h)
{
    const TextureFormatInfo* info = textureFormatInfo(format());
    if (!info) {
        qCInfo(lcOrvCanvas) << "getTextureData fail unknown type" << format();
        return false;
    }
    const int64_t needed = areaBytes(w, h, info->bytesPerPixel);
    if (w <= 0 || h <= 0 || needed > bufferSize) {
        qCInfo(lcOrvCanvas) << kShortMessages[format()] << needed << bufferSize;
        return false;
    }
    return true;
}

bool OrvCanvas::getTextureData(void* buffer, int64_t bufferSize, int x, int y, int w, int h)
{
    // Reading a texture that waits for its storage does not make it.
    if (hasTexture() && texture->isLater())
        return buffer && checkReadArea(bufferSize, w, h) && texture->readWaiting(buffer, x, y, w, h);
    if (!bindForReading()) {
        qCInfo(lcOrvCanvas) << "getTextureData bindFbo fail xywh size" << x << y << w << h << bufferSize;
        return false;
    }
    if (!buffer || !checkReadArea(bufferSize, w, h))
        return false;
    const TextureFormatInfo* info = textureFormatInfo(format());
    {
        RowAlignment alignment(*this, GL_PACK_ALIGNMENT, format());
        glReadPixels(x, y, w, h, info->pixelFormat, info->pixelType, buffer);
    }
    glFinish();
    return true;
}

bool OrvCanvas::getRectData(void* buffer, int64_t bufferSize, const OrvRect* rect)
{
    if (!rect)
        return getTextureData(buffer, bufferSize, 0, 0, width(), height());
    int x, y, w, h;
    glRectOf(*rect, x, y, w, h);
    return getTextureData(buffer, bufferSize, x, y, w, h);
}

int64_t OrvCanvas::getDataSize(const OrvRect* rect) const
{
    const TextureFormatInfo* info = textureFormatInfo(format());
    if (!hasTexture() || !info)
        return 0;
    if (!rect)
        return areaBytes(width(), height(), info->bytesPerPixel);
    return areaBytes(int(rect->right - rect->left), int(std::fabs(rect->bottom - rect->top)), info->bytesPerPixel);
}

int OrvCanvas::chunkRows(int w, int h)
{
    if (w <= 0 || h <= 0)
        return 0;
    const double rows = std::ceil(std::max(double(h) * 0.25, 65536.0 / double(w)));
    return int(std::min(double(h), rows));
}

QByteArray OrvCanvas::readPixelsChunked(int x, int y, int w, int h, const std::atomic<int>* cancel)
{
    return readPixelsChunked(x, y, w, h, [cancel] { return cancel && cancel->load() != 0; });
}

QByteArray OrvCanvas::readPixelsChunked(int x, int y, int w, int h, const std::function<bool()>& cancelled)
{
    const TextureFormatInfo* info = textureFormatInfo(format());
    const int64_t total = info ? areaBytes(w, h, info->bytesPerPixel) : 0;
    if (total <= 0 || w <= 0 || h <= 0)
        return QByteArray();
    QByteArray pixels(qsizetype(total), Qt::Uninitialized);
    if (!readPixelsChunkedInto(pixels.data(), total, x, y, w, h, cancelled))
        return QByteArray();
    return pixels;
}

bool OrvCanvas::readPixelsChunkedInto(void* buffer, int64_t bufferSize, int x, int y, int w, int h,
                                      const std::function<bool()>& cancelled)
{
    const TextureFormatInfo* info = textureFormatInfo(format());
    const int64_t total = info ? areaBytes(w, h, info->bytesPerPixel) : 0;
    if (!buffer || total <= 0 || w <= 0 || h <= 0 || bufferSize < total)
        return false;
    if (hasTexture() && texture->isLater())
        return !(cancelled && cancelled()) && texture->readWaiting(buffer, x, y, w, h);
    if (!bindForReading())
        return false;
    auto* out = static_cast<uint8_t*>(buffer);
    const int step = chunkRows(w, h);
    const int64_t rowBytes = areaBytes(w, 1, info->bytesPerPixel);
    RowAlignment alignment(*this, GL_PACK_ALIGNMENT, format());
    for (int done = 0; done < h; done += step) {
        if (cancelled && cancelled()) {
            qCInfo(lcOrvCanvas) << "readPixelsChunked cancelled at row" << done << "of" << h;
            return false;
        }
        const int rows = std::min(step, h - done);
        glReadPixels(x, y + done, w, rows, info->pixelFormat, info->pixelType, out + rowBytes * done);
    }
    glFinish();
    return true;
}

bool OrvCanvas::setTextureData(const void* pixels, int64_t length, int x, int y, int w, int h)
{
    if (!pixels || length == 0)
        return false;
    // A one-pixel read makes the upload wait for pending draws into the
    // texture; a buffer of the widest pixel keeps it valid for every format.
    uint8_t sync[8];
    getTextureData(sync, sizeof sync, x, y, 1, 1);
    const TextureFormatInfo* info = textureFormatInfo(format());
    // GL would refuse an area reaching outside the texture without telling
    // the caller; refuse it here so the result says so.
    const bool inside = x >= 0 && y >= 0 && w > 0 && h > 0 && int64_t(x) + w <= width() && int64_t(y) + h <= height();
    const bool uploads = hasTexture() && info && format() != RG32F && inside
        && length >= areaBytes(w, h, info->bytesPerPixel);
    if (uploads && texture->isLater() && texture->uploadToPart(x, y, w, h, pixels)) {
        texture->noteDrawn(OrvIntRect(x, y, x + w, y + h));
    } else if (uploads) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture->name());
        RowAlignment alignment(*this, GL_UNPACK_ALIGNMENT, format());
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, info->pixelFormat, info->pixelType, pixels);
        texture->noteDrawn(OrvIntRect(x, y, x + w, y + h));
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    setModified(true);
    return uploads;
}

bool OrvCanvas::setRectData(const void* pixels, int64_t length, const OrvRect* rect)
{
    if (!rect)
        return setTextureData(pixels, length, 0, 0, width(), height());
    int x, y, w, h;
    glRectOf(*rect, x, y, w, h);
    return setTextureData(pixels, length, x, y, w, h);
}

uint32_t OrvCanvas::pixelAt(int x, int y, bool alphaOnly)
{
    // Canvas row y (y down) is GL row H - 1 - y.
    if (x < 0 || y < 0 || x >= width() || y >= height())
        return 0;
    uint8_t p[8] = {};
    if (!getTextureData(p, sizeof p, x, height() - 1 - y, 1, 1))
        return 0;
    if (isR8())
        return alphaOnly ? uint32_t(p[0]) << 24 : uint32_t(p[0]) << 16;
    return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[2]);
}

bool OrvCanvas::getContentBounds(const OrvRect& rect, OrvRect& out, uint8_t* buffer, int64_t bufferLength)
{
    const int w = int(rect.right - rect.left);
    const int h = int(std::fabs(rect.bottom - rect.top));
    const int bpp = isR8() ? 1 : 4;
    if (!buffer || w <= 0 || h <= 0 || bufferLength < areaBytes(w, h, bpp) || !getRectData(buffer, bufferLength, &rect))
        return false;
    int minCol = w, maxCol = -1, minRow = h, maxRow = -1;
    for (int row = 0; row < h; ++row) {
        const uint8_t* line = buffer + areaBytes(w, row, bpp);
        for (int col = 0; col < w; ++col) {
            const bool content = bpp == 1 ? line[col] != 255 : line[col * 4 + 3] != 0;
            if (!content)
                continue;
            minCol = std::min(minCol, col);
            maxCol = std::max(maxCol, col);
            minRow = std::min(minRow, row);
            maxRow = std::max(maxRow, row);
        }
    }
    if (maxCol < 0) {
        out.set(0, 0, 0, 0);
        return true;
    }
    const float left = std::trunc(rect.left), top = std::trunc(rect.top);
    out.set(left + float(minCol), top + float(h - (maxRow + 1)), left + float(maxCol + 1), top + float(h - minRow));
    return true;
}

QImage OrvCanvas::toImage(OrvCanvas& scratch, const OrvRect& rect, const ColorTransformList* transforms)
{
    ViewTransform* view = canvas_drawing::viewOf(m_owner);
    if (rect.isEmpty() || !view || !hasTexture() || !scratch.hasTexture())
        return QImage();
    view->setImageFit(float(width()), float(height()), false);
    PlacedDraw draw;
    draw.texture = texture;
    draw.keep = true;
    draw.flipped = true;
    draw.viewportWidth = width();
    draw.viewportHeight = height();
    draw.transforms = transforms;
    scratch.drawTexturePlaced(draw);

    const int sw = scratch.width(), sh = scratch.height();
    QImage read(sw, sh, QImage::Format_RGBA8888);
    if (scratch.format() != RGBA8 || !scratch.getTextureData(read.bits(), read.sizeInBytes(), 0, 0, sw, sh))
        return QImage();
    const QRect area(int(rect.left), int(rect.top), int(rect.right - rect.left), int(rect.bottom - rect.top));
    if (area.size() == read.size())
        return read.copy();
    QImage part(area.size(), QImage::Format_RGBA8888);
    part.fill(Qt::transparent);
    QPainter painter(&part);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), read, area);
    return part;
}

#include "OrvCanvas.h"

#include "CanvasLog.h"
#include "CorePaintContext.h"
#include "GLTexture.h"

#include <QOpenGLContext>

#include <chrono>
#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcOrvCanvas, "orv.canvas")

namespace {
int64_t steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Intersects in place; a rectangle left with nothing becomes zero.
bool clipOrZero(OrvRect& rect, float right, float bottom)
{
    if (rect.intersect(0, 0, right, bottom))
        return true;
    rect.set(0, 0, 0, 0);
    return false;
}
} // namespace

OrvCanvas::OrvCanvas(CorePaintContext* owner) : m_owner(owner)
{
    Q_ASSERT(QOpenGLContext::currentContext());
    initializeOpenGLFunctions();
}

OrvCanvas::~OrvCanvas()
{
    delete texture;
    texture = nullptr;
}

void OrvCanvas::assertRenderThread() const
{
    Q_ASSERT(!m_owner || m_owner->isGLThread());
}

void OrvCanvas::init(GLTexture* lent, int kindValue, bool reduced)
{
    texture = lent;
    kind = kindValue;
    m_creationTime = steadyNanoseconds();
    reducedTextures = reduced || kindValue == 1;
}

bool OrvCanvas::resize(int width, int height, int requestedFormat, const void* pixels)
{
    assertRenderThread();
    if (!texture)
        texture = new GLTexture(m_owner);
    const int format = isMask ? R8 : requestedFormat;
    if (!fitsDevice(width, height, format)) {
        // Same outcome as any other failed allocation: no GL texture is left.
        texture->create(0, 0, format);
        return false;
    }
    return texture->create(width, height, format, pixels);
}

bool OrvCanvas::resizeLater(int width, int height, int requestedFormat)
{
    assertRenderThread();
    if (!texture)
        texture = new GLTexture(m_owner);
    const int format = isMask ? R8 : requestedFormat;
    if (!fitsDevice(width, height, format)) {
        texture->create(0, 0, format);
        return false;
    }
    return texture->createLater(width, height, format);
}

bool OrvCanvas::fitsDevice(int width, int height, int format)
{
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    const bool refused = !textureFormatInfo(format) || width > maxSide || height > maxSide;
    if (refused)
        qCInfo(lcOrvCanvas) << "resize refused" << width << height << format << "max" << maxSide;
    return !refused;
}

void OrvCanvas::setContentRect(const OrvRect& rect, bool markModified)
{
    contentRect = rect;
    if (markModified)
        setModified(true);
}

void OrvCanvas::setContentRect(int left, int top, int right, int bottom)
{
    contentRect.set(float(left), float(top), float(right), float(bottom));
    setModified(true);
}

void OrvCanvas::unionContentRect(const OrvRect& rect)
{
    if (!rect.isEmpty())
        unionContentRect(int(rect.left), int(rect.top), int(rect.right), int(rect.bottom), false);
    setModified(true);
}

void OrvCanvas::unionContentRect(int left, int top, int right, int bottom, bool markModified)
{
    contentRect.unite(float(left), float(top), float(right), float(bottom));
    if (markModified)
        setModified(true);
}

void OrvCanvas::setModified(bool value)
{
    m_modified = value;
    if (value) {
        ++m_modificationCount;
        m_thumbnailStale = true;
    }
}

bool OrvCanvas::mapRectToGrid(OrvRect& rect) const
{
    const float gx = m_grid.x, gy = m_grid.y, m = m_grid.pressure;
    rect.set(std::floor((rect.left - 2 * m) / gx), std::floor((rect.top - 2 * m) / gy), std::ceil(rect.right / gx),
             std::ceil(rect.bottom / gy));
    return clipOrZero(rect, std::round(float(width()) / gx), std::round(float(height()) / gy));
}

bool OrvCanvas::mapRectFromGrid(OrvRect& rect) const
{
    const float gx = m_grid.x, gy = m_grid.y, m = m_grid.pressure;
    rect.set(std::trunc(rect.left * gx), std::trunc(rect.top * gy), std::ceil(2 * m + gx * rect.right),
             std::ceil(2 * m + gy * rect.bottom));
    return clipOrZero(rect, float(width()), float(height()));
}

bool OrvCanvas::hasTexture() const { return texture && texture->isValid(); }

int OrvCanvas::width() const { return hasTexture() ? texture->width() : 0; }

int OrvCanvas::height() const { return hasTexture() ? texture->height() : 0; }

int OrvCanvas::format() const { return texture ? texture->format() : RGBA8; }

bool OrvCanvas::isR8() const { return texture && texture->format() == R8; }

bool OrvCanvas::bind(int viewportWidth, int viewportHeight) const
{
    assertRenderThread();
    return hasTexture() && texture->bindFbo(viewportWidth, viewportHeight);
}

bool OrvCanvas::bindForReading() const
{
    assertRenderThread();
    return hasTexture() && texture->bindFboForReading();
}

std::optional<OrvIntRect> OrvCanvas::drawLimitOfQuad(const float* v, float w, float h) const
{
    if (!v || !hasTexture() || w != float(width()) || h != float(height()))
        return std::nullopt;
    float minX = v[0], maxX = v[0], minY = v[1], maxY = v[1];
    for (int i = 1; i < 6; ++i) {
        minX = std::min(minX, v[i * 3]);
        maxX = std::max(maxX, v[i * 3]);
        minY = std::min(minY, v[i * 3 + 1]);
        maxY = std::max(maxY, v[i * 3 + 1]);
    }
    return glRectAround(OrvRect(minX, minY, maxX, maxY), 1);
}

OrvIntRect OrvCanvas::glRectAround(const OrvRect& rect, int grow) const
{
    const int h = height();
    return OrvIntRect(int(std::floor(rect.left)) - grow, h - int(std::ceil(rect.bottom)) - grow,
                      int(std::ceil(rect.right)) + grow, h - int(std::floor(rect.top)) + grow);
}

void OrvCanvas::glRectOf(const OrvRect& rect, int& x, int& y, int& w, int& h) const
{
    x = int(rect.left);
    y = int(float(height()) - rect.bottom);
    w = int(rect.right - rect.left);
    h = int(std::fabs(rect.bottom - rect.top));
}

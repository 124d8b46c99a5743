#include "ViewTransform.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kDegreesPerRadian = 57.29577951308232;
const float kZoomValues[] = {0.01f, 0.03f, 0.06f, 0.12f, 0.25f, 0.5f, 0.75f, 1, 2, 3, 4,
                             5,     6,     7,     8,     12,    16,   32,    64, 128, 256};

float clampZoom(float s, float lo, float hi) { return std::max(lo, std::min(hi, s)); }

QMatrix4x4 ortho(float left, float right, float bottom, float top)
{
    QMatrix4x4 m;
    m.ortho(left, right, bottom, top, -1, 1);
    return m;
}

QMatrix4x4 fromCentered(float w, float h)
{
    QMatrix4x4 m;
    m.translate(w / 2, h / 2);
    m.scale(1, -1, 1);
    return m;
}

OrvPoint toPoint(const QPointF& p) { return OrvPoint(float(p.x()), float(p.y()), 0, 0, 0, -1); }

void mapPairs(const QMatrix4x4& m, float* points, int count)
{
    for (int i = 0; i + 1 < count; i += 2) {
        const QPointF p = m.map(QPointF(points[i], points[i + 1]));
        points[i] = float(p.x());
        points[i + 1] = float(p.y());
    }
}

void copy12(const float (&src)[12], float* dst) { std::copy(std::begin(src), std::end(src), dst); }
} // namespace

ViewTransform::ViewTransform(CorePaintContext* owner) : m_owner(owner)
{
    if (QOpenGLContext::currentContext())
        initializeOpenGLFunctions();
}

ViewTransform::ZoomLimits ViewTransform::zoomLimitsFor(int screenMinSide, float canvasW, float canvasH,
                                                       ZoomLimits current)
{
    // Without a screen the limits stay: a zero minimum would let a fit
    // collapse the placement to a singular matrix.
    if (screenMinSide <= 0)
        return current;
    const int s = int(std::round(float(screenMinSide) / 10.0f));
    float maxZoom = 150;
    for (int step : {50, 80, 100, 120}) {
        if (s <= step) {
            maxZoom = float(step);
            break;
        }
    }
    const float minZoom = std::min(float(s) / canvasH, float(s) / canvasW) * 0.3f;
    return {minZoom, maxZoom};
}

std::vector<float> ViewTransform::zoomStopsFor(float minZoom, float maxZoom)
{
    std::vector<float> stops{minZoom};
    for (float z : kZoomValues) {
        if (z >= minZoom && z <= maxZoom)
            stops.push_back(z);
    }
    stops.push_back(maxZoom);
    return stops;
}

void ViewTransform::init(float canvasW, float canvasH, float viewW, float viewH, float u, float v)
{
    setViewSize(viewW, viewH);
    setCanvasSize(canvasW, canvasH);
    int screenMinSide = 0;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        screenMinSide = std::min(screen->geometry().width(), screen->geometry().height());
    const ZoomLimits limits = zoomLimitsFor(screenMinSide, canvasW, canvasH, {m_minZoom, m_maxZoom});
    m_minZoom = limits.minZoom;
    m_maxZoom = limits.maxZoom;
    m_zoomStops = zoomStopsFor(m_minZoom, m_maxZoom);
    resetScale(3);
    fillQuads(u, v);
}

void ViewTransform::fillQuads(float u, float v)
{
    static const float kCanvas[12] = {0, 1, 0, 0, 1, 1, 1, 1, 0, 0, 1, 0};
    static const float kMirrored[12] = {1, 1, 1, 0, 0, 1, 0, 1, 1, 0, 0, 0};
    static const float kFlipped[12] = {0, 0, 0, 1, 1, 0, 1, 0, 0, 1, 1, 1};
    copy12(kCanvas, m_canvasTexcoords);
    copy12(kMirrored, m_mirroredTexcoords);
    copy12(kFlipped, m_flippedTexcoords);
    rectToVertices(m_canvasW * u, m_canvasH * v, m_canvasW * (1 - u), m_canvasH * (1 - v), m_workVertices);
    const float work[12] = {u, 1 - v, u, v, 1 - u, 1 - v, 1 - u, 1 - v, u, v, 1 - u, v};
    copy12(work, m_workTexcoords);
}

void ViewTransform::setCanvasSize(float w, float h)
{
    m_canvasW = w;
    m_canvasH = h;
    m_canvasProjection = ortho(-w / 2, w / 2, -h / 2, h / 2);
    m_canvasFromCentered = fromCentered(w, h);
    m_canvasToCentered = m_canvasFromCentered.inverted();
    rectToVertices(0, 0, w, h, m_canvasVertices);
}

void ViewTransform::setViewSize(float w, float h)
{
    m_viewW = w;
    m_viewH = h;
    m_viewProjection = ortho(-w / 2, w / 2, -h / 2, h / 2);
    m_viewFromCentered = fromCentered(w, h);
    m_viewToCentered = m_viewFromCentered.inverted();
    rectToVertices(0, 0, w, h, m_viewVertices);
}

void ViewTransform::setZoom(const QMatrix4x4& zoom)
{
    m_fitted = false;
    m_zoom = zoom;
    m_zoomInverse = zoom.inverted();
}

void ViewTransform::resetScale(int mode)
{
    if (mode == 3) {
        const float s = clampZoom(std::min(0.9f * m_viewH / m_canvasH, 0.9f * m_viewW / m_canvasW), m_minZoom,
                                  m_maxZoom);
        m_fitScale = s;
        QMatrix4x4 zoom;
        zoom.scale(s, s, 1);
        setZoom(zoom);
        m_fitted = true;
        return;
    }
    const float degrees = getRotationDegrees();
    if (mode == 1)
        resetScale(3);
    QMatrix4x4 rotation;
    rotation.rotate(degrees, 0, 0, 1);
    setZoom(rotation * m_zoom);
}

void ViewTransform::rotateAround(float radians, float centeredX, float centeredY)
{
    QMatrix4x4 t;
    t.translate(centeredX, centeredY);
    t.rotate(float(radians * kDegreesPerRadian), 0, 0, 1);
    t.translate(-centeredX, -centeredY);
    setZoom(t * m_zoom);
}

void ViewTransform::scaleAround(float viewX, float viewY, float factor)
{
    const QPointF c = m_viewToCentered.map(QPointF(viewX, viewY));
    QMatrix4x4 t;
    t.translate(float(c.x()), float(c.y()));
    t.scale(factor, factor, 1);
    t.translate(float(-c.x()), float(-c.y()));
    setZoom(t * m_zoom);
}

void ViewTransform::translateBy(float dx, float dy)
{
    QMatrix4x4 t;
    t.translate(dx, -dy);
    setZoom(t * m_zoom);
}

OrvPoint ViewTransform::canvasToView(float x, float y) const
{
    return toPoint((m_viewFromCentered * m_zoom * m_canvasToCentered).map(QPointF(x, y)));
}

OrvPoint ViewTransform::viewToCanvas(float x, float y) const
{
    return toPoint((m_canvasFromCentered * m_zoomInverse * m_viewToCentered).map(QPointF(x, y)));
}

OrvPoint ViewTransform::canvasToViewCentered(float x, float y) const
{
    return toPoint((m_zoom * m_canvasToCentered).map(QPointF(x, y)));
}

OrvPoint ViewTransform::viewToCentered(float x, float y) const { return toPoint(m_viewToCentered.map(QPointF(x, y))); }

void ViewTransform::mapCanvasPointsToView(float* points, int count) const
{
    if (points)
        mapPairs(m_viewFromCentered * m_zoom * m_canvasToCentered, points, count);
}

void ViewTransform::mapViewPointsToCanvas(float* points, int count) const
{
    if (points)
        mapPairs(m_canvasFromCentered * m_zoomInverse * m_viewToCentered, points, count);
}

QMatrix4x4 ViewTransform::pixelOrtho(float w, float h)
{
    QMatrix4x4 m = ortho(0, w, 0, h);
    m.translate(0, h);
    m.scale(1, -1, 1);
    return m;
}

float ViewTransform::getScale() const
{
    const QVector3D d = m_zoom.map(QVector3D(m_canvasW, 0, 0)) - m_zoom.map(QVector3D(0, 0, 0));
    return d.length() / m_canvasW;
}

float ViewTransform::getRotation() const
{
    const QVector3D d = m_zoom.map(QVector3D(m_canvasW, 0, 0)) - m_zoom.map(QVector3D(0, 0, 0));
    return std::atan2(d.y(), d.x());
}

float ViewTransform::getRotationDegrees() const { return float(double(getRotation()) * kDegreesPerRadian); }

void ViewTransform::rectToVertices(float x0, float y0, float x1, float y1, float* out)
{
    const float v[18] = {x0, y0, 0, x0, y1, 0, x1, y0, 0, x1, y0, 0, x0, y1, 0, x1, y1, 0};
    std::copy(std::begin(v), std::end(v), out);
}

void ViewTransform::quadToVertices(const OrvPoint& p0, const OrvPoint& p1, const OrvPoint& p2, const OrvPoint& p3,
                                   float* out)
{
    const OrvPoint* order[6] = {&p0, &p1, &p2, &p2, &p1, &p3};
    for (int i = 0; i < 6; ++i) {
        out[i * 3] = order[i]->x;
        out[i * 3 + 1] = order[i]->y;
        out[i * 3 + 2] = 0;
    }
}

void ViewTransform::rectToTexcoords(const OrvRect& r, float w, float h, float* out)
{
    quadToTexcoords(OrvPoint(r.left, r.top), OrvPoint(r.left, r.bottom), OrvPoint(r.right, r.top),
                    OrvPoint(r.right, r.bottom), w, h, out);
}

void ViewTransform::normRectToTexcoords(const OrvRect& r, float* out) { rectToTexcoords(r, 1, 1, out); }

void ViewTransform::quadToTexcoords(const OrvPoint& p0, const OrvPoint& p1, const OrvPoint& p2, const OrvPoint& p3,
                                    float w, float h, float* out)
{
    const OrvPoint* order[6] = {&p0, &p1, &p2, &p2, &p1, &p3};
    for (int i = 0; i < 6; ++i) {
        out[i * 2] = order[i]->x / w;
        out[i * 2 + 1] = 1 - order[i]->y / h;
    }
}

void ViewTransform::setImageFit(float w, float h, bool fit)
{
    m_imageW = w;
    m_imageH = h;
    float k = 1;
    if (fit)
        k = m_canvasW / m_canvasH > w / h ? m_canvasH / h : m_canvasW / w;
    QMatrix4x4 m;
    m.scale(k, k, 1);
    m.translate((m_canvasW - k * w) * 0.5f / k, (m_canvasH - k * h) * 0.5f / k, 0);
    m_imagePlacement = m;
}

void ViewTransform::mapImagePoints(float* points, int count) const
{
    if (!points || count % 2 != 0)
        return;
    mapPairs(m_imagePlacement, points, count);
}

void ViewTransform::imageVertices(float w, float h, float* out) const
{
    rectToVertices(0, 0, w, h, out);
    for (int i = 0; i < 6; ++i) {
        const QPointF p = m_imagePlacement.map(QPointF(out[i * 3], out[i * 3 + 1]));
        out[i * 3] = float(p.x());
        out[i * 3 + 1] = float(p.y());
    }
}

ViewTransform::Bounds ViewTransform::viewBoundsOfCanvas() const
{
    const OrvPoint corners[4] = {canvasToView(0, 0), canvasToView(0, m_canvasH), canvasToView(m_canvasW, m_canvasH),
                                 canvasToView(m_canvasW, 0)};
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const OrvPoint& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

ViewTransform::ScrollValues ViewTransform::getScrollValues(float marginX, float marginY) const
{
    const Bounds b = viewBoundsOfCanvas();
    const float a = marginX * m_viewW, bm = marginY * m_viewH;
    ScrollValues s;
    s.hSize = b.width / (2 * b.width + m_viewW - 2 * a);
    s.hPosition = 1 - std::clamp((b.minX - a + b.width) / (m_viewW - 2 * a + b.width), 0.0f, 1.0f);
    s.vSize = b.height / (2 * b.height + m_viewH - 2 * bm);
    s.vPosition = 1 - std::clamp((b.minY - bm + b.height) / (m_viewH - 2 * bm + b.height), 0.0f, 1.0f);
    s.scale = getScale();
    s.rotation = getRotationDegrees();
    return s;
}

void ViewTransform::setScrollValue(float hPosition, float vPosition, float marginX, float marginY)
{
    const Bounds b = viewBoundsOfCanvas();
    const float a = marginX * m_viewW, bm = marginY * m_viewH;
    float dx = 0, dy = 0;
    if (hPosition >= 0)
        dx = (1 - std::min(hPosition, 1.0f)) * (m_viewW - 2 * a + b.width) - b.width - b.minX + a;
    if (vPosition >= 0)
        dy = (1 - std::min(vPosition, 1.0f)) * (m_viewH - 2 * bm + b.height) - b.height - b.minY + bm;
    translateBy(dx, dy);
}

// The scale from canvas to view proportions, or back.
QMatrix4x4 ViewTransform::aspectScale(bool canvasToView) const
{
    QMatrix4x4 m;
    if (canvasToView)
        m.scale(m_viewW / m_canvasW, m_viewH / m_canvasH, 1);
    else
        m.scale(m_canvasW / m_viewW, m_canvasH / m_viewH, 1);
    return m;
}

QMatrix4x4 ViewTransform::fittedMatrix() const
{
    const float f = clampZoom(std::min(m_viewH / m_canvasH, m_viewW / m_canvasW), m_minZoom, m_maxZoom);
    QMatrix4x4 scale;
    scale.scale(f, f, 0);
    return m_viewFromCentered * scale * m_canvasToCentered;
}

// B of the canvas transform: the fitted placement's similarity back onto the
// canvas, with the view-to-canvas aspect scale.
QMatrix4x4 ViewTransform::fittedSimilarity() const
{
    const QMatrix4x4 fitted = fittedMatrix();
    return segmentSimilarity(fitted.map(QPointF(0, 0)), fitted.map(QPointF(0, m_canvasH)), QPointF(0, 0),
                             QPointF(0, m_canvasH)) *
           aspectScale(true);
}

std::array<float, 6> ViewTransform::getCanvasTransform() const
{
    const OrvPoint top = canvasToView(0, 0), bottom = canvasToView(0, m_canvasH);
    const QMatrix4x4 d = segmentSimilarity(QPointF(top.x, top.y), QPointF(bottom.x, bottom.y), QPointF(0, 0),
                                           QPointF(0, m_canvasH)) *
                         aspectScale(true);
    const QMatrix4x4 t = fittedSimilarity() * d.inverted();
    return {t(0, 0), t(0, 1), t(0, 3), t(1, 0), t(1, 1), t(1, 3)};
}

void ViewTransform::setCanvasTransform(float m11, float m22, float dx, float dy, float m12, float m21)
{
    QMatrix4x4 t;
    t(0, 0) = m11;
    t(0, 1) = m12;
    t(0, 3) = dx;
    t(1, 0) = m21;
    t(1, 1) = m22;
    t(1, 3) = dy;
    const QMatrix4x4 zoomInverse = m_canvasToCentered * (fittedSimilarity().inverted() * t).inverted() *
                                   aspectScale(false) * m_viewFromCentered;
    setZoom(zoomInverse.inverted());
}

void ViewTransform::setTextureFilter(GLuint texture, GLenum filter)
{
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(filter));
    glBindTexture(GL_TEXTURE_2D, 0);
}

void ViewTransform::setBlendFunc(int blendType, bool lockAlpha)
{
    const GLenum s = lockAlpha ? GL_DST_ALPHA : GL_ONE;
    switch (blendType) {
    case 1:
        glBlendFunc(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case 2:
        glBlendFunc(s, GL_ONE_MINUS_SRC_COLOR);
        break;
    case 3:
        glBlendFuncSeparate(s, GL_ONE, s, GL_ONE_MINUS_SRC_ALPHA);
        break;
    default:
        glBlendFunc(s, GL_ONE_MINUS_SRC_ALPHA);
        break;
    }
}

QMatrix4x4 segmentSimilarity(const QPointF& a, const QPointF& b, const QPointF& c, const QPointF& d)
{
    const QPointF ab = b - a, cd = d - c;
    const double k = std::hypot(cd.x(), cd.y()) / std::hypot(ab.x(), ab.y());
    const double theta = (std::atan2(cd.y(), cd.x()) - std::atan2(ab.y(), ab.x())) * kDegreesPerRadian;
    QMatrix4x4 m;
    m.translate(float(a.x()), float(a.y()));
    m.translate(float(c.x() - a.x()), float(c.y() - a.y()));
    m.scale(float(k), float(k), 1);
    m.rotate(float(theta), 0, 0, 1);
    m.translate(float(-a.x()), float(-a.y()));
    return m;
}


#include "CanvasThumbTransform.h"

#include <QVector3D>

#include <algorithm>
#include <cmath>

namespace {
QMatrix4x4 rotation(float degrees)
{
    QMatrix4x4 m;
    m.rotate(degrees, 0.0f, 0.0f, 1.0f);
    return m;
}

QMatrix4x4 scaling(float factor)
{
    QMatrix4x4 m;
    m.scale(factor, factor, 1.0f);
    return m;
}

QMatrix4x4 translation(float x, float y)
{
    QMatrix4x4 m;
    m.translate(x, y, 0.0f);
    return m;
}
} // namespace

bool CanvasThumbTransform::setNodeSize(int width, int height)
{
    if (width == m_w && height == m_h)
        return false;
    m_w = width;
    m_h = height;
    m_projection.setToIdentity();
    m_projection.ortho(-width / 2.0f, width / 2.0f, -height / 2.0f, height / 2.0f, -1.0f, 1.0f);
    m_node.setToIdentity();
    m_node.translate(width / 2.0f, height / 2.0f);
    m_node.scale(1.0f, -1.0f, 1.0f);
    m_nodeInverse = m_node.inverted();
    return true;
}

void CanvasThumbTransform::setCanvasSize(float width, float height)
{
    m_canvasW = width;
    m_canvasH = height;
    QMatrix4x4 fromCentered;
    fromCentered.translate(width / 2.0f, height / 2.0f);
    fromCentered.scale(1.0f, -1.0f, 1.0f);
    m_canvasInverse = fromCentered;
    m_canvas = fromCentered.inverted();
}

void CanvasThumbTransform::setView(const QMatrix4x4& view)
{
    m_view = view;
    m_viewInverse = view.inverted();
}

bool CanvasThumbTransform::fit(int mode)
{
    if (m_w == 0 || m_h == 0)
        return false;
    const float r = rotationDegrees();
    if (mode == 1 || mode == 3) {
        QMatrix4x4 v;
        if (m_canvasW > 0 && m_canvasH > 0) {
            const float a = m_w * 0.9f / m_canvasW;
            const float b = m_h * 0.9f / m_canvasH;
            if (a < 1.0f || b < 1.0f)
                v = scaling(std::min(a, b));
        }
        setView(mode == 1 ? rotation(-r) * v : v);
    } else {
        setView(rotation(r) * m_view);
    }
    return true;
}

float CanvasThumbTransform::scale() const
{
    const QVector3D d = m_view.map(QVector3D(1000, 0, 0)) - m_view.map(QVector3D(0, 0, 0));
    return d.toVector2D().length() / 1000.0f;
}

float CanvasThumbTransform::rotationDegrees() const
{
    const QVector3D d = m_view.map(QVector3D(1000, 0, 0)) - m_view.map(QVector3D(0, 0, 0));
    return float(-std::atan2(d.y(), d.x()) * 180.0 / M_PI);
}

void CanvasThumbTransform::setScale(float s)
{
    s = std::clamp(s, kMinZoom, kMaxZoom);
    const float current = scale();
    if (current > 0.0f)
        setView(scaling(s / current) * m_view);
}

void CanvasThumbTransform::setRotationDegrees(float degrees)
{
    setView(rotation(-(degrees - rotationDegrees())) * m_view);
}

void CanvasThumbTransform::pan(float dx, float dy)
{
    const QPointF corners[] = {canvasToNode({0, 0}), canvasToNode({m_canvasW, 0}), canvasToNode({0, m_canvasH}),
                               canvasToNode({m_canvasW, m_canvasH})};
    qreal minX = corners[0].x(), maxX = minX, minY = corners[0].y(), maxY = minY;
    for (const QPointF& c : corners) {
        minX = std::min(minX, c.x());
        maxX = std::max(maxX, c.x());
        minY = std::min(minY, c.y());
        maxY = std::max(maxY, c.y());
    }
    if (m_w < minX) {
        if (dx > 0)
            dx = 0;
    } else if (maxX < 0 && dx < 0) {
        dx = 0;
    }
    if (m_h < minY) {
        if (dy > 0)
            dy = 0;
    } else if (maxY < 0 && dy < 0) {
        dy = 0;
    }
    setView(translation(dx, -dy) * m_view);
}

void CanvasThumbTransform::zoomAbout(float x, float y, float factor, float moveX, float moveY)
{
    const QPointF pivotCanvas = clampToCanvas(nodeToCanvas(QPointF(x, y)));
    const QPointF p = m_nodeInverse.map(canvasToNode(pivotCanvas));
    setView(translation(float(p.x()), float(p.y())) * scaling(factor) * translation(float(-p.x()), float(-p.y()))
            * translation(moveX, -moveY) * m_view);
}

float CanvasThumbTransform::canvasZoom() const
{
    if (m_canvasW <= 0)
        return 0.0f;
    const QPointF d = canvasToNode({m_canvasW, 0}) - canvasToNode({0, 0});
    return float(std::hypot(d.x(), d.y()) / m_canvasW);
}

QPointF CanvasThumbTransform::canvasToNode(const QPointF& canvas) const
{
    return (m_node * m_view * m_canvas).map(canvas);
}

QPointF CanvasThumbTransform::nodeToCanvas(const QPointF& node) const
{
    return (m_canvasInverse * m_viewInverse * m_nodeInverse).map(node);
}

QPointF CanvasThumbTransform::clampToCanvas(const QPointF& canvas) const
{
    return QPointF(std::clamp<qreal>(canvas.x(), 0, m_canvasW), std::clamp<qreal>(canvas.y(), 0, m_canvasH));
}

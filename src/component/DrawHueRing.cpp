#include "component/DrawHueRing.h"

#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>

#include <algorithm>
#include <cmath>

namespace orv::app {

namespace {

constexpr int kVerticesPerSegment = 18;

// One point of a spoke, in the premultiplied vertex layout.
void setVertex(QSGGeometry::ColoredPoint2D& v, QPointF centre, double radius, double angle, const QColor& colour,
               bool opaque)
{
    const int alpha = opaque ? colour.alpha() : 0;
    const auto premultiplied = [alpha](int channel) { return uchar(channel * alpha / 255); };
    v.set(float(centre.x() + radius * std::cos(angle)), float(centre.y() + radius * std::sin(angle)),
          premultiplied(colour.red()), premultiplied(colour.green()), premultiplied(colour.blue()), uchar(alpha));
}

} // namespace

DrawHueRing::DrawHueRing(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents, true); }

void DrawHueRing::setColors(const QList<QColor>& colors)
{
    if (colors == m_colors)
        return;
    m_colors = colors;
    emit colorsChanged();
    update();
}

void DrawHueRing::setRingWidth(double width)
{
    if (width == m_ringWidth)
        return;
    m_ringWidth = width;
    emit ringWidthChanged();
    update();
}

void DrawHueRing::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QSGNode* DrawHueRing::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    const int n = int(m_colors.size());
    const double side = std::min(width(), height());
    const double outer = side * 0.5 - 1.0;
    if (n < 3 || outer <= 0 || m_ringWidth <= 0) {
        delete oldNode;
        return nullptr;
    }

    auto* node = static_cast<QSGGeometryNode*>(oldNode);
    if (!node) {
        node = new QSGGeometryNode;
        auto* geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), kVerticesPerSegment * n);
        geometry->setDrawingMode(QSGGeometry::DrawTriangles);
        node->setGeometry(geometry);
        node->setFlag(QSGNode::OwnsGeometry);
        node->setMaterial(new QSGVertexColorMaterial);
        node->setFlag(QSGNode::OwnsMaterial);
    } else if (node->geometry()->vertexCount() != kVerticesPerSegment * n) {
        node->geometry()->allocate(kVerticesPerSegment * n);
    }

    const double inner = std::max(0.0, side * 0.5 - m_ringWidth);
    const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const double fringe = std::min(1.0 / ratio, std::max(0.0, outer - inner) * 0.5);
    const double radii[4] = {std::max(0.0, inner - fringe), inner, outer, outer + fringe};
    const QPointF centre(width() * 0.5, height() * 0.5);
    const double twoPi = 2.0 * 3.141592653589793;

    QSGGeometry::ColoredPoint2D* out = node->geometry()->vertexDataAsColoredPoint2D();
    for (int s = 0; s < n; ++s) {
        QSGGeometry::ColoredPoint2D a[4], b[4];
        const double a0 = s * twoPi / n;
        const double a1 = (s + 1) * twoPi / n;
        const QColor& c0 = m_colors[s % n];
        const QColor& c1 = m_colors[(s + 1) % n];
        for (int k = 0; k < 4; ++k) {
            // The fringe points are transparent, so the edges fade out.
            const bool opaque = k == 1 || k == 2;
            setVertex(a[k], centre, radii[k], a0, c0, opaque);
            setVertex(b[k], centre, radii[k], a1, c1, opaque);
        }
        const QSGGeometry::ColoredPoint2D triangles[kVerticesPerSegment] = {
            a[0], b[0], a[1], b[0], b[1], a[1], a[1], b[1], a[2],
            b[1], b[2], a[2], a[2], b[2], a[3], b[2], b[3], a[3],
        };
        std::copy(std::begin(triangles), std::end(triangles), out + std::size_t(s) * kVerticesPerSegment);
    }
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}

} // namespace orv::app

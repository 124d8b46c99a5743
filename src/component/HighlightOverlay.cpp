#include "component/HighlightOverlay.h"

#include <QPainter>

#include <algorithm>

namespace orv::app {

namespace {

template <typename T, typename Signal>
void assign(HighlightOverlay* item, T& field, const T& value, Signal changed)
{
    if (field == value)
        return;
    field = value;
    emit(item->*changed)();
}

} // namespace

HighlightOverlay::HighlightOverlay(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    for (auto changed : {&HighlightOverlay::targetXChanged, &HighlightOverlay::targetYChanged,
                         &HighlightOverlay::targetWidthChanged, &HighlightOverlay::targetHeightChanged,
                         &HighlightOverlay::radiusChanged, &HighlightOverlay::colorChanged})
        connect(this, changed, this, [this] { update(); });
}

void HighlightOverlay::setTargetX(int value) { assign(this, m_targetX, value, &HighlightOverlay::targetXChanged); }

void HighlightOverlay::setTargetY(int value) { assign(this, m_targetY, value, &HighlightOverlay::targetYChanged); }

void HighlightOverlay::setTargetWidth(int value)
{
    assign(this, m_targetWidth, value, &HighlightOverlay::targetWidthChanged);
}

void HighlightOverlay::setTargetHeight(int value)
{
    assign(this, m_targetHeight, value, &HighlightOverlay::targetHeightChanged);
}

void HighlightOverlay::setRadius(int value) { assign(this, m_radius, value, &HighlightOverlay::radiusChanged); }

void HighlightOverlay::setColor(const QColor& value) { assign(this, m_color, value, &HighlightOverlay::colorChanged); }

void HighlightOverlay::paint(QPainter* painter)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->fillRect(boundingRect(), m_color);
    painter->setCompositionMode(QPainter::CompositionMode_Clear);
    // Edges half a pixel in, so the antialiased hole edge lies inside the
    // target.
    const QRectF hole = QRectF(m_targetX, m_targetY, m_targetWidth, m_targetHeight).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal r = std::max<qreal>(0.0, std::min<qreal>(m_radius, std::min(hole.width(), hole.height()) * 0.5));
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    painter->drawRoundedRect(hole, r, r, Qt::AbsoluteSize);
    painter->restore();
}

} // namespace orv::app

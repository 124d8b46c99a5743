#include "component/CircularReveal.h"

#include <QDebug>
#include <QEasingCurve>
#include <QPainter>

namespace orv::app {

CircularReveal::CircularReveal(QQuickItem* parent) : QQuickPaintedItem(parent), m_animation(this, "radius")
{
    setVisible(false);
    m_animation.setDuration(333);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QPropertyAnimation::finished, this, &CircularReveal::onAnimationFinished);
    connect(this, &CircularReveal::radiusChanged, this, [this] { update(); });
}

void CircularReveal::setTarget(QQuickItem* target)
{
    if (m_target == target)
        return;
    m_target = target;
    emit targetChanged();
}

void CircularReveal::setRadius(int radius)
{
    if (m_radius == radius)
        return;
    m_radius = radius;
    emit radiusChanged();
}

void CircularReveal::start(int w, int h, const QPoint& center, int radius)
{
    m_animation.stop();
    m_animation.setStartValue(0);
    m_animation.setEndValue(radius);
    m_center = center;
    // Only the newest capture is shown.
    if (m_grabResult)
        disconnect(m_grabResult.data(), nullptr, this, nullptr);
    m_grabResult.reset();
    if (!m_target) {
        qWarning() << "CircularReveal: no target to capture";
        return;
    }
    m_grabResult = m_target->grabToImage(QSize(w, h));
    if (!m_grabResult) {
        qWarning() << "CircularReveal: the target cannot be captured";
        return;
    }
    connect(m_grabResult.data(), &QQuickItemGrabResult::ready, this, &CircularReveal::handleGrabResult);
}

void CircularReveal::handleGrabResult()
{
    if (!m_grabResult)
        return;
    m_snapshot = m_grabResult->image();
    update();
    setVisible(true);
    emit imageChanged();
    m_animation.start();
}

void CircularReveal::onAnimationFinished()
{
    update();
    setVisible(false);
    emit animationFinished();
}

void CircularReveal::paint(QPainter* painter)
{
    painter->save();
    painter->drawImage(boundingRect(), m_snapshot);
    painter->setCompositionMode(QPainter::CompositionMode_Clear);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    painter->drawEllipse(m_center, m_radius, m_radius);
    painter->restore();
}

} // namespace orv::app

#pragma once

#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QPropertyAnimation>
#include <QQuickItemGrabResult>
#include <QQuickPaintedItem>
#include <QSharedPointer>

namespace orv::app {

// The theme switch's circular transition: shows a capture of the old look
// over the window and opens a transparent disc in it that grows until the
// new look shows everywhere, then hides itself.
// A Qt Quick item, so it already hears the QML parser's status.
class CircularReveal : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(int radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit CircularReveal(QQuickItem* parent = nullptr);

    QQuickItem* target() const { return m_target; }
    void setTarget(QQuickItem* target);
    int radius() const { return m_radius; }
    void setRadius(int radius);
    QImage snapshot() const { return m_snapshot; }

    // Captures the target at w x h device pixels; the disc then grows around
    // center from 0 to radius.
    Q_INVOKABLE void start(int w, int h, const QPoint& center, int radius);

    void paint(QPainter* painter) override;

public slots:
    void handleGrabResult();

signals:
    void targetChanged();
    void radiusChanged();
    void imageChanged();
    void animationFinished();

private:
    void onAnimationFinished();

    QPointer<QQuickItem> m_target;
    int m_radius = 0;
    QPointF m_center;
    QImage m_snapshot;
    QPropertyAnimation m_animation;
    QSharedPointer<QQuickItemGrabResult> m_grabResult;
};

} // namespace orv::app

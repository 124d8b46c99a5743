#pragma once

#include <QColor>
#include <QQuickPaintedItem>

namespace orv::app {

// A frame of one colour around a rounded, antialiased hole, laid over a
// thumbnail so it shows rounded corners inside a border.
class HighlightOverlay : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(int targetX READ targetX WRITE setTargetX NOTIFY targetXChanged)
    Q_PROPERTY(int targetY READ targetY WRITE setTargetY NOTIFY targetYChanged)
    Q_PROPERTY(int targetWidth READ targetWidth WRITE setTargetWidth NOTIFY targetWidthChanged)
    Q_PROPERTY(int targetHeight READ targetHeight WRITE setTargetHeight NOTIFY targetHeightChanged)
    Q_PROPERTY(int radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit HighlightOverlay(QQuickItem* parent = nullptr);

    int targetX() const { return m_targetX; }
    void setTargetX(int value);
    int targetY() const { return m_targetY; }
    void setTargetY(int value);
    int targetWidth() const { return m_targetWidth; }
    void setTargetWidth(int value);
    int targetHeight() const { return m_targetHeight; }
    void setTargetHeight(int value);
    int radius() const { return m_radius; }
    void setRadius(int value);
    QColor color() const { return m_color; }
    void setColor(const QColor& value);

    void paint(QPainter* painter) override;

signals:
    void targetXChanged();
    void targetYChanged();
    void targetWidthChanged();
    void targetHeightChanged();
    void radiusChanged();
    void colorChanged();

private:
    int m_targetX = 0;
    int m_targetY = 0;
    int m_targetWidth = 0;
    int m_targetHeight = 0;
    int m_radius = 0;
    QColor m_color{0, 0, 0, 76};
};

} // namespace orv::app

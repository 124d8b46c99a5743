#pragma once

#include <QColor>
#include <QList>
#include <QQuickItem>

namespace orv::app {

// The colour picker's hue ring, drawn as one batch of per-vertex coloured
// triangles with a one-device-pixel fringe that fades both edges out. The
// picker hands it the colours; the item neither picks nor converts them.
class DrawHueRing : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(QList<QColor> colors READ colors WRITE setColors NOTIFY colorsChanged)
    Q_PROPERTY(double ringWidth READ ringWidth WRITE setRingWidth NOTIFY ringWidthChanged)

public:
    explicit DrawHueRing(QQuickItem* parent = nullptr);

    QList<QColor> colors() const { return m_colors; }
    void setColors(const QList<QColor>& colors);
    double ringWidth() const { return m_ringWidth; }
    void setRingWidth(double width);

signals:
    void colorsChanged();
    void ringWidthChanged();

protected:
    // Render thread, while the GUI thread waits.
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    QList<QColor> m_colors;
    double m_ringWidth = 20.0;
};

} // namespace orv::app

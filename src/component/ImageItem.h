#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>

namespace orv::app {

// Paints a picture that native code hands over as a QImage (picker images,
// thumbnails), held at twice the item's size for sharp high-density output.
class ImageItem : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QImage source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool preserveAspectFit READ preserveAspectFit WRITE setPreserveAspectFit NOTIFY
                   preserveAspectFitChanged)
    // Painted under the picture where it lands: the paper under a frame's
    // transparent drawing. Transparent (the default) paints nothing.
    Q_PROPERTY(QColor backdrop READ backdrop WRITE setBackdrop NOTIFY backdropChanged)

public:
    explicit ImageItem(QQuickItem* parent = nullptr);

    QImage source() const { return m_source; }
    // An image with the same pixels as the current one changes nothing.
    void setSource(const QImage& image);
    bool preserveAspectFit() const { return m_preserveAspectFit; }
    void setPreserveAspectFit(bool fit);
    QColor backdrop() const { return m_backdrop; }
    void setBackdrop(const QColor& color);

    void paint(QPainter* painter) override;

signals:
    void sourceChanged();
    void preserveAspectFitChanged();
    void backdropChanged();

private:
    QImage m_source;
    bool m_preserveAspectFit = false;
    QColor m_backdrop = Qt::transparent;
};

} // namespace orv::app

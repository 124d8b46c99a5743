#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>

namespace orv::app {

// The text tool's preview over the canvas: the typed text rendered at the
// canvas's own resolution, shown centred at the canvas's display scale with
// a frame, and written to a PNG file when it is placed. GUI thread only.
class OrvTextPreview : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(double canvasScale READ canvasScale WRITE setCanvasScale NOTIFY canvasScaleChanged)
    Q_PROPERTY(int canvasWidth READ canvasWidth WRITE setCanvasWidth NOTIFY canvasWidthChanged)
    Q_PROPERTY(int canvasHeight READ canvasHeight WRITE setCanvasHeight NOTIFY canvasHeightChanged)

public:
    explicit OrvTextPreview(QQuickItem* parent = nullptr);

    double canvasScale() const { return m_canvasScale; }
    int canvasWidth() const { return m_canvasWidth; }
    int canvasHeight() const { return m_canvasHeight; }
    void setCanvasScale(double scale);
    void setCanvasWidth(int width);
    void setCanvasHeight(int height);

    // The rendered text (null when there is nothing to show), brought up to
    // the latest settings first.
    const QImage& image();

    void paint(QPainter* painter) override;

public slots:
    void setText(QString str);
    void setTextColor(uint color, float alpha);
    void setTextParams(int fontSize, float spacing, bool hori, int align, bool bold, bool italic,
                       QString fontFamily);
    // Writes the image to "temp_text_image.png" in the data root's tmp
    // folder and returns the path; empty when nothing was written, so a
    // caller never places an earlier call's picture.
    QString getImagePath();

signals:
    void canvasScaleChanged();
    void canvasWidthChanged();
    void canvasHeightChanged();
    // A render ended with a new picture (or none).
    void imageChanged();

private:
    void scheduleRender();
    void renderPending();
    void render();
    void setImage(const QImage& image);

    double m_canvasScale = 1.0;
    int m_canvasWidth = 0;
    int m_canvasHeight = 0;
    QString m_text;
    QString m_fontFamily;
    int m_fontSize = 100;
    float m_spacing = 1.0f;
    bool m_horizontal = true;
    int m_align = 0;
    bool m_bold = false;
    bool m_italic = false;
    uint m_color = 0;
    float m_alpha = 1.0f;
    QImage m_image;
    bool m_renderPending = false;
};

} // namespace orv::app

#pragma once

#include <QCache>
#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QSize>
#include <QVariantMap>

#include <cstdint>
#include <vector>

class QQuickItem;

namespace orv::app {

// The pixel maths of the colour picker's three saturation/value shapes,
// apart from any instance so the tables are shared by the whole process.
namespace picker {

enum class Shape : std::uint32_t { Square = 0, Triangle = 1, Circle = 2 };

inline constexpr int kSquareSide = 100;
inline constexpr int kTriangleSide = 150;
inline constexpr int kCircleSide = 100;

struct SvSample {
    float saturation = 0;
    float value = 0;
};

// The triangle's black corner A (bottom left) and white corner B (top left),
// relative to the image centre; the pure hue sits at (75, 0).
struct TriangleCorners {
    double ax = 0, ay = 0, bx = 0, by = 0;
};
// The corners as the picker uses them: computed in double, kept as floats.
TriangleCorners storedTriangleCorners();
// The sample of one triangle pixel for the given corners.
SvSample triangleSample(int row, int column, const TriangleCorners& corners);
// 150 x 150 samples, row-major, built once per process.
const std::vector<SvSample>& triangleTable();

struct CircleEntry {
    SvSample sample;
    // Pixels of the 100 x 100 image the sample paints (row x 100 + column).
    std::int32_t pixels[4] = {0, 0, 0, 0};
};
// 10,000 entries, built once per process.
const std::vector<CircleEntry>& circleTable();

// The cache key of a shape and a hue (0..1), one per whole degree.
quint64 cacheKey(Shape shape, float hue);

// The images before any colour management.
QImage squareImage(float hue);
QImage triangleImage(float hue);
QImage circleImage(float hue);

} // namespace picker

// The colour picker's pixel work: the three saturation/value images with a
// small cache per instance, the hue ring colours, the circle's marker, the
// display form of colours under the engine's colour management, and the
// window eyedropper. GUI thread.
class DrawColorViewImpl : public QObject {
    Q_OBJECT

public:
    explicit DrawColorViewImpl(QObject* parent = nullptr);
    ~DrawColorViewImpl() override;

    Q_INVOKABLE QImage getSVImage(float hue);
    Q_INVOKABLE QImage getTriangleSVImage(float hue);
    Q_INVOKABLE QImage getCircleSVImage(float hue);
    Q_INVOKABLE void clearImageCache();

    Q_INVOKABLE QPointF getPoint(float s, float v, float d);
    Q_INVOKABLE float getS(float x, float y);
    Q_INVOKABLE float getV(float x, float y);

    Q_INVOKABLE QList<QColor> getHueRingColors(int count);
    Q_INVOKABLE QColor applyColorSpaceToColor(QColor color);

    Q_INVOKABLE bool beginWindowSampling(QQuickItem* source);
    Q_INVOKABLE void endWindowSampling();
    Q_INVOKABLE QVariantMap sampleWindowColor(QQuickItem* source, QPointF position);

    // The picker image as the screens get it, converted for display in place.
    static void applyColorSpaceToImage(QImage& image);

private:
    struct CachedPickerImage {
        QImage converted;
        QImage raw; // the circle's image before conversion; null otherwise
    };

    QImage pickerImage(picker::Shape shape, float hue);
    // Empties the cache when the engine's display colour space changed.
    void checkColorSpaceRevision();

    QImage circleRawImage;
    QImage windowSnapshot;
    QSize windowLogicalSize;
    QCache<quint64, CachedPickerImage> imageCache;
    quint64 lastRevision = 0;
};

} // namespace orv::app

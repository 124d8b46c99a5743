#include "component/DrawColorViewImpl.h"

#include "OrvColorSpaceManager.h"
#include "OrvEngine.h"

#include <QDebug>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace orv::app {

namespace picker {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr float kPi3 = 1.0471976f;
constexpr float kPi6 = 0.5235988f;
constexpr float kSamplingFloor = 1e-5f;

// A hue outside 0..1 would make Qt answer an invalid (black) colour, which
// the cache would then serve for a valid hue of the same degree.
float wrappedHue(float hue)
{
    if (!std::isfinite(hue))
        return 0.0f;
    return hue - std::floor(hue);
}

QColor hsv(float hue, float saturation, float value)
{
    return QColor::fromHsvF(hue, saturation, value, 1.0f);
}

} // namespace

TriangleCorners storedTriangleCorners()
{
    const double radius = 75.0;
    TriangleCorners c;
    c.ax = float(radius * std::cos(2.0 * kPi / 3.0));
    c.ay = float(radius * std::sin(2.0 * kPi / 3.0));
    c.bx = float(radius * std::cos(4.0 * kPi / 3.0));
    c.by = float(radius * std::sin(4.0 * kPi / 3.0));
    return c;
}

SvSample triangleSample(int row, int column, const TriangleCorners& corners)
{
    const float h0 = std::sqrt(3.0f) * 0.5f;
    const float abx = float(corners.bx - corners.ax);
    const float aby = float(corners.by - corners.ay);
    const float side = std::sqrt(abx * abx + aby * aby);

    float x = float((column - 75) - corners.ax);
    float y = float((row - 75) - corners.ay);
    if (std::fabs(x) < 1e-4f)
        x = 0.0f;
    if (std::fabs(y) < 1e-4f)
        y = 0.0f;

    // The angle at A from side AB to the pixel, positive towards C. Taken
    // between the two directions at once: side AB points straight along
    // atan2's cut, so the difference of two separate angles would turn into
    // its opposite when rounding puts B a hair left of A.
    const float t = std::atan2(abx * y - aby * x, abx * x + aby * y);
    const float f = (t < 0.0f || double(t) > kPi) ? kSamplingFloor : std::min(kPi3, t);

    SvSample s;
    s.saturation = std::max(f / kPi3, kSamplingFloor);
    const float hmax = h0 / std::cos(std::fabs(f - kPi6)) * side;
    const float above = std::min(0.0f, y);
    const float dist = std::sqrt(above * above + x * x);
    s.value = std::min(hmax, dist) / hmax;
    return s;
}

const std::vector<SvSample>& triangleTable()
{
    static const std::vector<SvSample> table = [] {
        const TriangleCorners corners = storedTriangleCorners();
        std::vector<SvSample> t(std::size_t(kTriangleSide) * kTriangleSide);
        for (int i = 0; i < kTriangleSide; ++i) {
            for (int k = 0; k < kTriangleSide; ++k)
                t[std::size_t(i) * kTriangleSide + k] = triangleSample(i, k, corners);
        }
        return t;
    }();
    return table;
}

const std::vector<CircleEntry>& circleTable()
{
    static const std::vector<CircleEntry> table = [] {
        std::vector<CircleEntry> t;
        t.reserve(std::size_t(kCircleSide) * kCircleSide);
        for (int i = 0; i < 100; ++i) {
            const float u = float(i - 50) / 50.0f;
            const float cu = std::sqrt(1.0f - u * u * 0.5f);
            for (int n = 99; n >= 0; --n) {
                const int c = 99 - n;
                const float w = float(n - 50) / 50.0f;
                const float cw = std::sqrt(1.0f - w * w * 0.5f);
                const float x = (u * cw + 1.0f) * 50.0f;
                const float y = (w * cu + 1.0f) * 50.0f;
                const int x0 = int(std::floor(x)), x1 = int(std::ceil(x));
                const int y0 = int(std::floor(y)), y1 = int(std::ceil(y));
                CircleEntry e;
                e.sample = {float(i) / 99.0f, float(c) / 99.0f};
                e.pixels[0] = y1 * 100 + x1;
                e.pixels[1] = y0 * 100 + x0;
                e.pixels[2] = y0 * 100 + x1;
                e.pixels[3] = y1 * 100 + x0;
                t.push_back(e);
            }
        }
        return t;
    }();
    return table;
}

quint64 cacheKey(Shape shape, float hue)
{
    long degree = std::isfinite(hue) ? std::lroundf(hue * 360.0f) % 360 : 0;
    if (degree < 0)
        degree += 360;
    return quint64(shape) << 32 | quint64(degree);
}

QImage squareImage(float hue)
{
    const float h = wrappedHue(hue);
    QImage image(kSquareSide, kSquareSide, QImage::Format_RGB32);
    for (int i = 0; i < kSquareSide; ++i) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(i));
        for (int j = 0; j < kSquareSide; ++j)
            line[j] = hsv(h, float(j) / 100.0f, 1.0f - float(i) / 100.0f).rgb();
    }
    return image;
}

QImage triangleImage(float hue)
{
    const float h = wrappedHue(hue);
    const std::vector<SvSample>& table = triangleTable();
    QImage image(kTriangleSide, kTriangleSide, QImage::Format_RGB32);
    for (int i = 0; i < kTriangleSide; ++i) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(i));
        for (int k = 0; k < kTriangleSide; ++k) {
            const SvSample& s = table[std::size_t(i) * kTriangleSide + k];
            line[k] = hsv(h, s.saturation, s.value).rgb();
        }
    }
    return image;
}

QImage circleImage(float hue)
{
    const float h = wrappedHue(hue);
    QImage image(kCircleSide, kCircleSide, QImage::Format_RGB32);
    // The corners outside the disc are clipped away by the screens; black
    // keeps them defined.
    image.fill(Qt::black);
    for (const CircleEntry& e : circleTable()) {
        const QRgb rgb = hsv(h, e.sample.saturation, e.sample.value).rgb();
        for (std::int32_t index : e.pixels) {
            if (index < 0 || index >= kCircleSide * kCircleSide)
                continue;
            reinterpret_cast<QRgb*>(image.scanLine(index / kCircleSide))[index % kCircleSide] = rgb;
        }
    }
    return image;
}

} // namespace picker

namespace {

OrvColorSpaceManager* colorSpaces() { return OrvColorSpaceManager::get(); }

// Packed colours cross into the engine as 0xRRGGBBAA.
quint32 argbToRgba(quint32 argb) { return argb << 8 | argb >> 24; }
quint32 rgbaToArgb(quint32 rgba) { return rgba >> 8 | rgba << 24; }

} // namespace

DrawColorViewImpl::DrawColorViewImpl(QObject* parent) : QObject(parent) { imageCache.setMaxCost(12); }

DrawColorViewImpl::~DrawColorViewImpl() = default;

QImage DrawColorViewImpl::getSVImage(float hue) { return pickerImage(picker::Shape::Square, hue); }

QImage DrawColorViewImpl::getTriangleSVImage(float hue) { return pickerImage(picker::Shape::Triangle, hue); }

QImage DrawColorViewImpl::getCircleSVImage(float hue) { return pickerImage(picker::Shape::Circle, hue); }

void DrawColorViewImpl::clearImageCache() { imageCache.clear(); }

QImage DrawColorViewImpl::pickerImage(picker::Shape shape, float hue)
{
    checkColorSpaceRevision();
    const quint64 key = picker::cacheKey(shape, hue);
    if (const CachedPickerImage* hit = imageCache.object(key)) {
        if (shape == picker::Shape::Circle)
            circleRawImage = hit->raw;
        return hit->converted;
    }
    QImage raw;
    switch (shape) {
    case picker::Shape::Square:
        raw = picker::squareImage(hue);
        break;
    case picker::Shape::Triangle:
        raw = picker::triangleImage(hue);
        break;
    case picker::Shape::Circle:
        raw = picker::circleImage(hue);
        circleRawImage = raw;
        break;
    }
    QImage converted = raw;
    applyColorSpaceToImage(converted);
    auto* entry = new CachedPickerImage{converted, shape == picker::Shape::Circle ? raw : QImage()};
    imageCache.insert(key, entry, 1);
    return converted;
}

void DrawColorViewImpl::checkColorSpaceRevision()
{
    OrvColorSpaceManager* manager = colorSpaces();
    const quint64 revision = manager ? manager->getRevision() : 0;
    if (revision == lastRevision)
        return;
    lastRevision = revision;
    imageCache.clear();
}

void DrawColorViewImpl::applyColorSpaceToImage(QImage& image)
{
    OrvColorSpaceManager* manager = colorSpaces();
    if (!manager || !manager->isSupportColorSpace() || image.isNull())
        return;
    const QImage::Format previous = image.format();
    QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    const int rowBytes = rgba.width() * 4;
    QByteArray bytes;
    bytes.reserve(qsizetype(rowBytes) * rgba.height());
    for (int y = 0; y < rgba.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(rgba.constScanLine(y)), rowBytes);
    const QByteArray answer = manager->toSurfacePixels(bytes);
    if (answer.size() != bytes.size()) {
        qWarning().noquote() << QStringLiteral("[ColorSurface] color picker batch transform failed width=%1 "
                                               "height=%2 inputBytes=%3 outputBytes=%4 revision=%5")
                                    .arg(image.width())
                                    .arg(image.height())
                                    .arg(bytes.size())
                                    .arg(answer.size())
                                    .arg(manager->getRevision());
        return;
    }
    for (int y = 0; y < rgba.height(); ++y)
        std::copy_n(answer.constData() + qsizetype(y) * rowBytes, rowBytes, reinterpret_cast<char*>(rgba.scanLine(y)));
    image = rgba.convertToFormat(previous);
}

QColor DrawColorViewImpl::applyColorSpaceToColor(QColor color)
{
    checkColorSpaceRevision();
    OrvColorSpaceManager* manager = colorSpaces();
    if (!manager || !manager->isSupportColorSpace())
        return color;
    const quint32 answer = manager->toSurfaceColor(argbToRgba(color.rgba()));
    return QColor::fromRgba(rgbaToArgb(answer));
}

QList<QColor> DrawColorViewImpl::getHueRingColors(int count)
{
    QList<QColor> colors;
    if (count <= 0)
        return colors;
    colors.reserve(count);
    const double twoPi = 2.0 * 3.141592653589793;
    for (int i = 0; i < count; ++i) {
        const float a = float(double(i) * (twoPi / count));
        const float degrees = float(double(a) / twoPi * 360.0);
        // The ring starts at the right with cyan, so red sits on the left.
        const float hue = std::fmod(degrees + 180.0f, 360.0f) / 360.0f;
        colors.append(applyColorSpaceToColor(QColor::fromHsvF(hue, 1.0f, 1.0f, 1.0f)));
    }
    return colors;
}

QPointF DrawColorViewImpl::getPoint(float s, float v, float d)
{
    // The square-to-disc mapping of the circle picker, run forwards.
    const float half = d * 0.5f;
    const float u = (s * d - half) / half;
    const float w = ((1.0f - v) * d - half) / half;
    const float x = (float(std::sqrt(1.0 - double(w * w) * 0.5) * u) + 1.0f) * half;
    const float y = (float(std::sqrt(1.0 - double(u * u) * 0.5) * w) + 1.0f) * half;
    return QPointF(x, y);
}

namespace {

// The raw circle image's pixel under a fractional position; an invalid
// colour (saturation and value 0) outside the image.
QColor circlePixel(const QImage& image, float x, float y)
{
    const float column = std::roundf(float(image.width()) * x);
    const float row = std::roundf(float(image.height()) * y);
    if (image.isNull() || !(column >= 0.0f && column < float(image.width())) ||
        !(row >= 0.0f && row < float(image.height())))
        return QColor();
    return image.pixelColor(int(column), int(row));
}

} // namespace

float DrawColorViewImpl::getS(float x, float y) { return circlePixel(circleRawImage, x, y).hsvSaturationF(); }

float DrawColorViewImpl::getV(float x, float y) { return circlePixel(circleRawImage, x, y).valueF(); }

bool DrawColorViewImpl::beginWindowSampling(QQuickItem* source)
{
    endWindowSampling();
    if (!source || !source->isVisible() || !source->window())
        return false;
    QQuickWindow* window = source->window();
    windowLogicalSize = window->size();
    windowSnapshot = window->grabWindow();
    return !windowSnapshot.isNull() && !windowLogicalSize.isEmpty();
}

void DrawColorViewImpl::endWindowSampling()
{
    windowSnapshot = QImage();
    windowLogicalSize = QSize();
}

QVariantMap DrawColorViewImpl::sampleWindowColor(QQuickItem* source, QPointF position)
{
    if (!source || !source->isVisible() || !source->window() || !source->contains(position))
        return {};
    QQuickWindow* window = source->window();
    if (windowSnapshot.isNull() || windowLogicalSize.isEmpty() || window->size() != windowLogicalSize)
        return {};

    const QPointF scene = source->mapToScene(position);
    const double column = std::floor(double(windowSnapshot.width()) * scene.x() / windowLogicalSize.width());
    const double row = std::floor(double(windowSnapshot.height()) * scene.y() / windowLogicalSize.height());
    if (!(column >= 0 && column < windowSnapshot.width() && row >= 0 && row < windowSnapshot.height()))
        return {};
    const int px = int(column);
    const int py = int(row);

    const QColor surfaceColor = windowSnapshot.pixelColor(px, py);
    QColor color = surfaceColor;
    if (OrvColorSpaceManager* manager = colorSpaces()) {
        const quint32 in = quint32(surfaceColor.red()) << 24 | quint32(surfaceColor.green()) << 16 |
                           quint32(surfaceColor.blue()) << 8 | 0xFFu;
        const quint32 out = manager->fromSurfaceColor(in);
        color.setRgb(int(out >> 24 & 0xFF), int(out >> 16 & 0xFF), int(out >> 8 & 0xFF));
    }
    color.setAlpha(255);

    // The magnified patch around the pixel: 2r + 1 snapshot pixels across,
    // shown D device pixels wide.
    const double t = double(OrvEngine::dp2px(120));
    const int r = std::max(1, int(std::lround(t / 3.0)));
    QImage patch = windowSnapshot.copy(px - r, py - r, 2 * r + 1, 2 * r + 1);
    patch.setDevicePixelRatio(1.0);
    const int d = std::max(1, int(std::lround(2.0 * t)));
    const QImage magnified = patch.scaled(d, d, Qt::IgnoreAspectRatio, Qt::FastTransformation);

    const double ratio = window->devicePixelRatio();
    QVariantMap result;
    result.insert(QStringLiteral("color"), color);
    result.insert(QStringLiteral("surfaceColor"), surfaceColor);
    result.insert(QStringLiteral("image"), magnified);
    result.insert(QStringLiteral("previewSize"), double(d) / ratio);
    result.insert(QStringLiteral("ringWidth"), 15.0 / ratio);
    result.insert(QStringLiteral("crossSize"), 20.0 / ratio);
    result.insert(QStringLiteral("crossGapRadius"), 3.0 / ratio);
    result.insert(QStringLiteral("crossWidth"), 2.0 / ratio);
    result.insert(QStringLiteral("outlineWidth"), 1.0 / ratio);
    return result;
}

} // namespace orv::app

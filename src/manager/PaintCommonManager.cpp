#include "manager/PaintCommonManager.h"
#include "manager/BrushStoreManager.h"
#include "manager/GuiThreadObject.h"

#include "IOrvBrushManager.h"

#include <QColor>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace orv::app {

namespace {

// Looked up at each call: the brush library may come later than the screens,
// and the GUI thread does not wait for its first load.
IOrvBrushManager* brushes() { return BrushManager::engineLibrary(); }

QRgb hsv(float h, float s, float v) { return QColor::fromHsvF(h, s, v, 1.0f).rgb(); }

} // namespace

PaintCommonManager::PaintCommonManager() : m_crashUploader(ossCrashUploader()) {}

PaintCommonManager* PaintCommonManager::instance()
{
    // The engine may ask first, from one of its own threads; the object
    // still belongs to the GUI thread.
    static PaintCommonManager* const manager = onGuiThread(new PaintCommonManager());
    return manager;
}

// --- The engine view ---

OrvPaint* PaintCommonManager::getPaint() { return OrvPaint::create(nullptr, nullptr); }

void PaintCommonManager::viewCreated(OrvPaint* view)
{
    if (view)
        m_viewGeneration.fetch_add(1, std::memory_order_acq_rel);
}

void PaintCommonManager::viewDestroyed(OrvPaint* view)
{
    if (view)
        m_viewGeneration.fetch_add(1, std::memory_order_acq_rel);
}

bool PaintCommonManager::waitForEngine(const std::function<bool()>& done, int timeoutMs)
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (done())
        return true;
    const quint64 generation = viewGeneration();
    const QDeadlineTimer deadline(timeoutMs);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired() || viewGeneration() != generation)
            loop.quit();
    });
    poll.start();
    loop.exec();
    const bool ok = done();
    if (!ok)
        qWarning() << "PaintCommonManager: gave up waiting for the engine"
                   << (viewGeneration() != generation ? "(the view changed)" : "(time-out)");
    return ok;
}

// --- Colour picker images ---

QImage PaintCommonManager::getSVImage(float hue)
{
    QImage image(100, 100, QImage::Format_RGB32);
    for (int i = 0; i < 100; ++i)
        for (int j = 0; j < 100; ++j)
            image.setPixel(j, i, hsv(hue, float(j) / 100.0f, 1.0f - float(i) / 100.0f));
    return image;
}

QImage PaintCommonManager::getCircleSVImage(float hue)
{
    QImage image(100, 100, QImage::Format_RGB32);
    // The corners outside the disc are never drawn.
    image.fill(Qt::black);
    auto put = [&image](int x, int y, QRgb c) {
        if (x >= 0 && x < 100 && y >= 0 && y < 100)
            image.setPixel(x, y, c);
    };
    for (int i = 0; i < 100; ++i) {
        const float s = float(i) / 99.0f;
        const float a = (s * 99.0f - 50.0f) / 50.0f;
        for (int j = 0; j < 100; ++j) {
            const float v = float(j) / 99.0f;
            const float b = ((1.0f - v) * 99.0f - 50.0f) / 50.0f;
            const float x = (a * std::sqrt(1.0f - b * b / 2.0f) + 1.0f) * 50.0f;
            const float y = (b * std::sqrt(1.0f - a * a / 2.0f) + 1.0f) * 50.0f;
            const QRgb c = hsv(hue, s, v);
            const int cx = int(std::ceil(x)), fx = int(std::floor(x));
            const int cy = int(std::ceil(y)), fy = int(std::floor(y));
            put(cx, cy, c);
            put(fx, fy, c);
            put(cx, fy, c);
            put(fx, cy, c);
        }
    }
    m_lastCircleImage = image.copy();
    return image;
}

QImage PaintCommonManager::getTriangleSVImage(float hue)
{
    constexpr int kSize = 150;
    QImage image(kSize, kSize, QImage::Format_RGB32);
    const float radius = float(kSize) * 0.5f;
    const double k = std::sqrt(3.0) * 0.5;
    const double pi = M_PI;
    const double p1x = radius * std::cos(2 * pi / 3), p1y = radius * std::sin(2 * pi / 3);
    const double p2x = radius * std::cos(4 * pi / 3), p2y = radius * std::sin(4 * pi / 3);
    auto snap = [](double& value) {
        if (value > -0.0001 && value < 0.0001)
            value = 0;
    };
    for (int i = 0; i < kSize; ++i) {
        for (int j = 0; j < kSize; ++j) {
            double u = p2x - p1x, w = p2y - p1y;
            double px = (j - 75) - p1x, py = (i - 75) - p1y;
            snap(u);
            snap(w);
            snap(px);
            snap(py);
            float delta = float(std::atan2(u, w) - std::atan2(px, py));
            if (delta > pi)
                delta = 0.00001f;
            else if (delta > pi / 3)
                delta = float(pi / 3);
            const double saturation = std::max(0.00001, delta / (pi / 3));
            const float length = float((k / std::cos(std::abs(delta - pi / 6))) * float(std::sqrt(u * u + w * w)));
            const float distance = float(std::sqrt(std::pow(std::min(py, 0.0), 2) + px * px));
            const double value = std::min(distance, length) / length;
            image.setPixel(j, i, hsv(hue, float(saturation), float(value)));
        }
    }
    return image;
}

QImage PaintCommonManager::getHImage()
{
    QImage image(360, 20, QImage::Format_RGB32);
    for (int x = 0; x < 360; ++x) {
        const QRgb c = hsv(float(x) / 360.0f, 1.0f, 1.0f);
        for (int y = 0; y < 20; ++y)
            image.setPixel(x, y, c);
    }
    return image;
}

QPointF PaintCommonManager::getPoint(float s, float v, float d)
{
    const double r = d / 2.0;
    const double a = (s * d - r) / r;
    const double b = ((1.0 - v) * d - r) / r;
    return QPointF((a * std::sqrt(1.0 - b * b / 2.0) + 1.0) * r, (b * std::sqrt(1.0 - a * a / 2.0) + 1.0) * r);
}

float PaintCommonManager::getS(float x, float y)
{
    const QImage& image = m_lastCircleImage;
    const int col = int(std::lround(double(image.width()) * x));
    const int row = int(std::lround(double(image.height()) * y));
    if (image.isNull() || !image.valid(col, row))
        return 0;
    return QColor(image.pixel(col, row)).hsvSaturationF();
}

float PaintCommonManager::getV(float x, float y)
{
    const QImage& image = m_lastCircleImage;
    const int col = int(std::lround(double(image.width()) * x));
    const int row = int(std::lround(double(image.height()) * y));
    if (image.isNull() || !image.valid(col, row))
        return 0;
    return QColor(image.pixel(col, row)).valueF();
}

// --- Brush colour state ---

int PaintCommonManager::getColor(bool fore)
{
    IOrvBrushManager* m = brushes();
    return m ? int(m->getColor(fore)) : 0;
}

void PaintCommonManager::setColor(bool fore, int rgba)
{
    IOrvBrushManager* m = brushes();
    if (!m)
        return;
    m->setColor(fore, uint32_t(rgba));
    if (fore == m_useForeColor) {
        m_lastColor = int(m->getColor(fore));
        m_colorChosen = true;
    }
    emit colorChanged();
}

bool PaintCommonManager::getUseForeColor()
{
    IOrvBrushManager* m = brushes();
    return m ? m->getUseForeColor() : true;
}

void PaintCommonManager::setUseForeColor(bool useFore)
{
    IOrvBrushManager* m = brushes();
    if (!m)
        return;
    m->setUseForeColor(useFore);
    m_useForeColor = useFore;
    m_lastColor = int(m->getColor(useFore));
    m_colorChosen = true;
    emit colorChanged();
}

void PaintCommonManager::setBrushColor(QColor color)
{
    IOrvBrushManager* m = brushes();
    if (!m)
        return;
    m->setColor(m_useForeColor, uint32_t(color.rgba()));
    m_lastColor = int(m->getColor(m_useForeColor));
    m_colorChosen = true;
    emit colorChanged();
}

void PaintCommonManager::checkBrushColor()
{
    IOrvBrushManager* m = brushes();
    if (!m)
        return;
    const uint32_t current = m->getColor(m_useForeColor);
    qDebug().nospace() << "checkBrushColor: fore=" << m_useForeColor << " curColor=" << Qt::hex << current
                       << " lastColor=" << uint32_t(m_lastColor);
    // Before the screens chose a colour the engine's own is the right one;
    // writing the initial 0 back would paint transparent black.
    if (!m_colorChosen)
        return;
    if (current != uint32_t(m_lastColor))
        m->setColor(m_useForeColor, uint32_t(m_lastColor));
}

} // namespace orv::app

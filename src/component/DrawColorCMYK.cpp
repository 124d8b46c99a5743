#include "component/DrawColorCMYK.h"

#include "OrvColorSpaceManager.h"

#include <algorithm>
#include <cmath>

namespace orv::app {

namespace {

// The CMYK-mode manager, or null when the plain formula applies.
OrvColorSpaceManager* cmykManager()
{
    OrvColorSpaceManager* manager = OrvColorSpaceManager::get();
    return manager && manager->isCurrentCmyk() ? manager : nullptr;
}

// One component in percent from the engine, or the fallback when the engine
// gives no usable answer.
float component(const QColor& color, int index, float fallback)
{
    OrvColorSpaceManager* manager = cmykManager();
    if (!manager)
        return fallback;
    const QByteArray percent = manager->rgbaToCmykPercent(color.red(), color.green(), color.blue(), color.alpha());
    if (percent.size() != 4 || uchar(percent[index]) > 100)
        return fallback;
    return float(uchar(percent[index])) / 100.0f;
}

int toPercent(float fraction)
{
    if (!std::isfinite(fraction))
        return 0;
    return int(std::clamp(std::lroundf(fraction * 100.0f), 0L, 100L));
}

} // namespace

DrawColorCMYK::DrawColorCMYK(QObject* parent) : QObject(parent) {}

float DrawColorCMYK::getC(QColor color) { return component(color, 0, color.cyanF()); }

float DrawColorCMYK::getM(QColor color) { return component(color, 1, color.magentaF()); }

float DrawColorCMYK::getY(QColor color) { return component(color, 2, color.yellowF()); }

float DrawColorCMYK::getK(QColor color) { return component(color, 3, color.blackF()); }

QColor DrawColorCMYK::cmykColor(float c, float m, float y, float k)
{
    if (OrvColorSpaceManager* manager = cmykManager()) {
        const QByteArray rgb = manager->cmykPercentToRgba(toPercent(c), toPercent(m), toPercent(y), toPercent(k));
        if (rgb.size() == 4)
            return QColor::fromRgb(uchar(rgb[0]), uchar(rgb[1]), uchar(rgb[2]), 255);
    }
    return QColor::fromCmykF(c, m, y, k, 1.0f);
}

} // namespace orv::app

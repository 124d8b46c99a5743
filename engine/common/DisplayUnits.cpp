#include "DisplayUnits.h"

#include <QGuiApplication>
#include <QScreen>

#include <atomic>

namespace {
bool primaryScreenDpi(double* dpi)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    *dpi = screen->physicalDotsPerInch();
    return true;
}

std::atomic<ScreenDpiQuery> g_dpiQuery{&primaryScreenDpi};

// The screen's density when it is usable for conversion.
bool usableDpi(float* dpi)
{
    double d = 0.0;
    if (!g_dpiQuery.load()(&d))
        return false;
    if (!(d > 0.0 && d < 1600.0))
        return false;
    *dpi = float(d);
    return true;
}
} // namespace

float dp2px(int dp)
{
    float dpi = 0.0f;
    if (!usableDpi(&dpi))
        return float(dp);
    return dpi / 160.0f * float(dp);
}

float px2dp(int px)
{
    float dpi = 0.0f;
    if (!usableDpi(&dpi))
        return float(px);
    return float(px) * 160.0f / dpi;
}

QString unitName(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("cm");
    case 2:
        return QStringLiteral("mm");
    default:
        return QStringLiteral("px");
    }
}

int unitCode(QStringView name)
{
    if (name == u"cm")
        return 1;
    if (name == u"mm")
        return 2;
    return 0;
}

void setScreenDpiQuery(ScreenDpiQuery query)
{
    g_dpiQuery.store(query ? query : &primaryScreenDpi);
}

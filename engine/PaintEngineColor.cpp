// The monitor's ICC profile and the display surface profile.
#include "PaintEngine.h"

#include "EngineLogging.h"
#include "EngineServices.h"
#include "platform/monitor_profile.h"

#include <QFile>

#include <lcms2.h>

#include <cmath>
#include <memory>

QString PaintEngine::getCurrentMonitorIccProfile(QWindow* window)
{
    const orv::platform::MonitorProfileLookup r = orv::platform::lookupMonitorIccProfile(window);
    if (r.failedStage.isEmpty())
        return r.path;
    QString line = QStringLiteral("[ColorSurface] ICC lookup failed stage=%1").arg(r.failedStage);
    if (r.hasDevice)
        line += QStringLiteral(" device=%1").arg(r.device);
    if (r.hasError)
        line += QStringLiteral(" winError=%1").arg(r.error);
    qCWarning(lcOrvEngine).noquote() << line;
    return {};
}

bool PaintEngine::isWideGamutIcc(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    if (data.isEmpty())
        return false;
    cmsHPROFILE profile = cmsOpenProfileFromMem(data.constData(), cmsUInt32Number(data.size()));
    if (!profile)
        return false;
    std::unique_ptr<void, decltype(&cmsCloseProfile)> guard(profile, &cmsCloseProfile);
    if (cmsGetColorSpace(profile) != cmsSigRgbData)
        return false;
    const cmsTagSignature tags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
    double x[3];
    double y[3];
    for (int i = 0; i < 3; ++i) {
        const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, tags[i]));
        if (!xyz)
            return false;
        const double sum = xyz->X + xyz->Y + xyz->Z;
        x[i] = sum > 0 ? xyz->X / sum : 0.0;
        y[i] = sum > 0 ? xyz->Y / sum : 0.0;
    }
    const double area = std::abs(x[0] * (y[1] - y[2]) + x[1] * (y[2] - y[0]) + x[2] * (y[0] - y[1])) / 2.0;
    constexpr double kSrgbArea = 0.2241 / 2.0;
    return area >= 1.15 * kSrgbArea;
}

OrvSurfaceProfileUpdateResult PaintEngine::refreshSurfaceProfile(QWindow* window)
{
    const QString path = getCurrentMonitorIccProfile(window);
    const bool wide = isWideGamutIcc(path);
    const EngineServices& services = engineServices();
    OrvSurfaceProfileUpdateResult result;
    if (!services.updateSurfaceProfile)
        return result;
    result = services.updateSurfaceProfile(path, wide);
    if (result.changed && services.rebuildColorTransforms)
        services.rebuildColorTransforms(0);
    return result;
}


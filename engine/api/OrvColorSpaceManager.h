#pragma once

#include "OrvEngineGlobal.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Colour spaces and profiles as the host sees them. The operations come
// first, in their fixed order, before the accessor.
class ORV_ENGINE_EXPORT OrvColorSpaceManager {
public:
    virtual ~OrvColorSpaceManager();

    // Colours are packed 0xRRGGBBAA; pixel buffers hold 4-byte R, G, B, A
    // pixels. Any thread.
    virtual bool isSupportWideGamut() = 0;
    virtual bool isWideGamutSurface() = 0;
    virtual bool isSupportColorSpace() = 0;
    virtual bool isSupportCmykColorModel() = 0;
    virtual bool isCurrentCmyk() = 0;
    virtual bool isCurrentDisplayP3() = 0;
    virtual bool isCurrentSrgb() = 0;
    virtual bool needColorTransform() = 0;
    virtual QStringList getIccNames(int colorModel) = 0;
    virtual bool setColorSpace(const QString& name) = 0;
    virtual QString getDefaultIccName() = 0;
    virtual QString getColorSpaceDisplayName(const QString& fallback) = 0;
    virtual QString getColorSpaceShort(const QString& name) = 0;
    virtual uint toSurfaceColor(uint rgba) = 0;
    virtual uint toSurfaceColorForCanvas(uint rgba) = 0;
    virtual uint fromDisplayP3Color(uint rgba) = 0;
    virtual QList<float> rgbaToCmyk(uint rgba) = 0;
    virtual QByteArray rgbaPixelsToCmyk(const QByteArray& rgba) = 0;
    virtual QList<float> cmykToRgba(const QList<float>& cmyk) = 0;
    virtual QByteArray rgbaToCmykPercent(int r, int g, int b, int a) = 0;
    virtual QByteArray cmykPercentToRgba(int c, int m, int y, int k) = 0;
    virtual uint fromSurfaceColor(uint rgba) = 0;
    virtual quint64 getRevision() = 0;
    virtual uint toSurfaceColorForUi(uint rgba) = 0;
    virtual uint fromSurfaceColorAlias(uint rgba) = 0;
    virtual QByteArray toSurfacePixels(const QByteArray& rgba) = 0;

    // The engine's colour-space manager, built on first use; the same object
    // for the life of the process. GUI thread.
    static OrvColorSpaceManager* get();
};

#pragma once

#include "OrvEngineGlobal.h"

#include <QImage>
#include <QString>

// A background paper as the host sees it; the host calls the operations by
// slot, so their order is fixed. A value of -1 means the paper does not use
// it; setters change a value only when both the current and the new value
// are above 0.
class ORV_ENGINE_EXPORT BackGroundParams {
public:
    virtual int index() const = 0;
    virtual QImage icon(int width, int height) const = 0;
    virtual QString name() const = 0;
    virtual float alphaPercent() const = 0;
    virtual void setAlphaPercent(float value) = 0;
    virtual float lightPercent() const = 0;
    virtual void setLightPercent(float value) = 0;
    virtual float shadowPercent() const = 0;
    virtual void setShadowPercent(float value) = 0;
    virtual float depositionPercent() const = 0;
    virtual void setDepositionPercent(float value) = 0;
    virtual float scalePercent() const = 0;
    virtual void setScalePercent(float value) = 0;

protected:
    ~BackGroundParams() = default; // the engine owns every paper for the process
};

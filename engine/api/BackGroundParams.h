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
    virtual int getIndex() const = 0;                               // 0
    // At most width x height; a null image for a paper without an icon.
    virtual QImage getIconImage(int width, int height) const = 0;   // 1
    virtual QString getName() const = 0;                            // 2
    virtual float getAlphaPercent() const = 0;                      // 3
    virtual void setAlphaPercent(float value) = 0;                  // 4
    virtual float getLightPercent() const = 0;                      // 5
    virtual void setLightPercent(float value) = 0;                  // 6
    virtual float getShadowPercent() const = 0;                     // 7
    virtual void setShadowPercent(float value) = 0;                 // 8
    virtual float getDepositionPercent() const = 0;                 // 9
    virtual void setDepositionPercent(float value) = 0;             // 10
    virtual float getScalePercent() const = 0;                      // 11
    virtual void setScalePercent(float value) = 0;                  // 12

protected:
    ~BackGroundParams() = default; // the engine owns every paper for the process
};

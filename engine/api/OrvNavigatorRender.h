#pragma once

#include "OrvRender.h"

#include <cstdint>

class OrvEvent;

// The navigator node as the host drives it: the slots after OrvRender's, in
// this order.
class OrvNavigatorRender : public OrvRender {
public:
    virtual void setBgColor(unsigned int argb) = 0;
    virtual void setScale(float scale) = 0;
    virtual void setRotate(int degrees) = 0;
    // The host keeps the record.
    virtual void handleEvent(OrvEvent* event) = 0;
    virtual void setOperationFrameColor(unsigned int argb) = 0;
};

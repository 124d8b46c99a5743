#pragma once

#include <QImage>
#include <QList>

class FrameDrawable;
class LayerOrGroupItem;

// The frame renderer as the drawables see it: it composes a layer group into
// an image and draws source drawables into a target. Render thread.
class FrameRender {
public:
    virtual ~FrameRender() = default;
    // The group composed at width x height; a null image when it cannot.
    virtual QImage itemImage(LayerOrGroupItem* group, int width, int height) = 0;
    virtual void renderDrawables(FrameDrawable* target, QList<FrameDrawable*>& sources) = 0;
};

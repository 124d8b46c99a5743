#pragma once

#include <QList>
#include <QString>

class LayerOrGroupItem;

// What the layer manager asks of the animation controller in frame mode.
// The animation controller implements it.
class AnimFrameLink {
public:
    virtual ~AnimFrameLink() = default;

    // Active node id stored in the frame-content list whose root has that id.
    virtual QString getFrameActiveItemId(const QString& rootId) = 0;
    // Root group of every live layer frame-content list of every track.
    virtual QList<LayerOrGroupItem*> getLayerFrameRoots() = 0;
    virtual void setFrameActiveItem(const QString& id) = 0;
    virtual void setItemContainer(const QString& id, const QString& containerId) = 0;
};

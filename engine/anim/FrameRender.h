#pragma once

#include <QImage>
#include <QList>

class FrameContentList;
class FrameDrawable;
class LayerOrGroupItem;
class Track;

// The frame renderer as the drawables see it: it composes a layer group into
// an image and draws source drawables into a target. Render thread.
class FrameRender {
public:
    virtual ~FrameRender() = default;
    // The group composed at width x height; a null image when it cannot.
    virtual QImage itemImage(LayerOrGroupItem* group, int width, int height) = 0;
    virtual void renderDrawables(FrameDrawable* target, QList<FrameDrawable*>& sources) = 0;

    // --- What the timeline controller asks; a renderer without a canvas
    // answers nothing ---
    // Composes the tracks' content at the frame for the canvas.
    virtual void renderFrame(QList<Track*>& tracks, int frameIndex, bool withOnion) {}
    // Asks each track for its content at the frame (sound lists report their
    // slices).
    virtual void evaluateFrame(QList<Track*>& tracks, int frameIndex) {}
    // The list whose group drawing and layer edits go into; null for none.
    virtual void setActiveContentList(FrameContentList* list) {}
    virtual void updateOnion(bool full) {}
    virtual QImage trackFrameImage(Track* track, int frameIndex, int width, int height) { return {}; }
    // The top-level items the layer manager composes the canvas key from.
    virtual QList<LayerOrGroupItem*>* frameItemList() { return nullptr; }
};

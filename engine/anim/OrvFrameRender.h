#pragma once

#include "FrameRender.h"

#include <QHash>
#include <QList>
#include <QString>

#include <atomic>
#include <memory>

class AnimController;
class LayerOrGroupItem;
class LayersFrameContentList;
class OrvGLView;
class PaintContext;

// The controller's frame renderer: fills the list of items the layer
// manager composes the canvas key from, builds the onion skin of the
// active track into a layer of its own, and renders frame images.
//
// The onion objects are made on the render thread at the first onion
// build, not in the constructor: the controller of a draft being opened is
// made on the IO thread, before there is a layer manager to make them with.
// For the same reason the layer manager is pointed at frameItems by the
// view as it takes the controller; the destructor takes that pointer back.
class OrvFrameRender : public FrameRender {
public:
    OrvFrameRender(PaintContext* context, AnimController* controller);
    ~OrvFrameRender() override;

    qint64 renderFrame(QList<Track*>& tracks, int frame, bool withOnion) override;
    void collectFrameAux(QList<Track*>& tracks, int frame) override;
    void setActiveFrameContentList(FrameContentList* list) override;
    void updateOnion(bool resetCache) override;
    QImage getTrackFrameBitmap(Track* track, int frame, int width, int height) override;
    void getTrackFrameBitmapAsync(Track* track, int frame, int width, int height,
                                  FrameRenderCallback callback) override;
    void getFrameContentBitmapAsync(FrameContentList* list, int index, int width, int height,
                                    FrameRenderCallback callback) override;
    void renderDrawables(FrameDrawable* target, QList<FrameDrawable*>& drawables) override;
    void clearOnionCache() override;

    // The item composed alone, at the size of its content (or the canvas);
    // width and height are not used. Render thread.
    QImage renderItemImage(LayerOrGroupItem* item, int width, int height);
    QList<LayerOrGroupItem*>* frameItemList() { return &frameItems; }

    struct Entry {
        FrameDrawable* drawable = nullptr;
        float opacity = 1.0f;
    };

    PaintContext* const context;
    AnimController* const controller;
    // The top-level items of the displayed frame, in composition order; the
    // layer manager composes the canvas key from them. Not owned.
    QList<LayerOrGroupItem*> frameItems;
    LayersFrameContentList* onionList = nullptr; // owned; holds onionLayer
    LayerOrGroupItem* onionLayer = nullptr;      // owned; in no layer tree
    QList<Entry> entries;
    QList<FrameContentList*> onionCache;
    int onionCacheBefore = 0;
    QHash<QString, qint64> onionStamps;
    // How many times the onion frames were composited into the onion layer
    // (an emptied layer counts too).
    std::atomic<int> onionCompositions{0};

private:
    OrvGLView* glView() const;
    int canvasKey() const;
    bool onionObjectsReady();
    void buildOnion(int frame);
    void resetOnionCache();
    // Posts a job to the render thread; false when there is no view to run it.
    bool post(const std::function<void()>& job, const QString& name);

    QList<float> frameOpacities; // of frameItems, as last composed
    bool onionRebuilt = false;    // since the last repaint request
    // Jobs hold a weak reference: one that runs after the renderer ended
    // does nothing.
    std::shared_ptr<int> aliveToken = std::make_shared<int>(0);
};

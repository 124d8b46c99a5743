#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <functional>

class FrameContentList;
class FrameDrawable;
class Track;

// The answer to an asynchronous frame image request: exactly one of the two
// is called, once. Both must be set.
struct FrameRenderCallback {
    std::function<void(const QImage&)> onBitmap;
    std::function<void(QString)> onError;
};

// Turns a track timeline into what the canvas shows and into frame images.
// Render thread, except updateOnion, the two asynchronous bitmap requests
// and renderDrawables, which may be called from any thread and do their
// work in jobs on the render thread.
class FrameRender {
public:
    virtual ~FrameRender() = default;
    // Composes the tracks' content at the frame for the canvas, with the
    // active track's onion frames directly before its own; returns the
    // view's repaint answer.
    virtual qint64 renderFrame(QList<Track*>& tracks, int frame, bool withOnion) = 0;
    // Asks each track for its auxiliary content at the frame.
    virtual void collectFrameAux(QList<Track*>& tracks, int frame) = 0;
    // The list whose group drawing and layer edits go into.
    virtual void setActiveFrameContentList(FrameContentList* list) = 0;
    // resetCache: the next onion build composites again.
    virtual void updateOnion(bool resetCache) = 0;
    virtual QImage getTrackFrameBitmap(Track* track, int frame, int width, int height) = 0;
    virtual void getTrackFrameBitmapAsync(Track* track, int frame, int width, int height,
                                          FrameRenderCallback callback) = 0;
    virtual void getFrameContentBitmapAsync(FrameContentList* list, int index, int width, int height,
                                            FrameRenderCallback callback) = 0;
    virtual void renderDrawables(FrameDrawable* target, QList<FrameDrawable*>& drawables) = 0;
    virtual void clearOnionCache() = 0;
};

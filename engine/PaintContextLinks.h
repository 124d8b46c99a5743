#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class LayerOrGroupItem;

// What a paint context asks of its canvas view. The canvas view implements
// it; it owns the view's paint parameters and layer manager, so it answers
// for the current canvas key.
class PaintViewLink {
public:
    virtual ~PaintViewLink() = default;

    // Id of the render thread, recorded when the view was constructed.
    virtual uint32_t renderThreadId() const = 0;
    // Queues a named job for the render thread. The view may drop it (closing,
    // no longer the current view); a dropped job is destroyed unrun.
    virtual void queueEvent(const std::function<void()>& job, const QString& name, bool trace) = 0;
    // The layer manager's active item of the current canvas key.
    virtual LayerOrGroupItem* activeItem() = 0;
    // Makes item the active one when it is registered and a proper ancestor of
    // the current active item; tells the host the layer list changed.
    virtual void activateAncestor(LayerOrGroupItem* item) = 0;
};

// What a paint context asks of the host's callback object; the host's
// callback proxy implements it and outlives every view.
class PaintHostLink {
public:
    virtual ~PaintHostLink() = default;

    // Runs fn on the host's GUI thread.
    virtual void postEvent(const std::function<void()>& fn) = 0;
    virtual void onDraftProgress(const QString& text, int percent) = 0;
};

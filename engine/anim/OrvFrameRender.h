#pragma once

#include "FrameRender.h"

#include <QList>

class AnimController;
class PaintContext;

// The controller's frame renderer. For now it only makes the active list's
// group the layer manager's frame root for the canvas key, and the item the
// canvas key is composed from, so that drawing and layer edits go into the
// active frame and the canvas shows it. Render thread.
class OrvFrameRender : public FrameRender {
public:
    OrvFrameRender(PaintContext* context, AnimController* controller);
    ~OrvFrameRender() override;

    QImage itemImage(LayerOrGroupItem* group, int width, int height) override;
    void renderDrawables(FrameDrawable* target, QList<FrameDrawable*>& sources) override;
    void setActiveContentList(FrameContentList* list) override;
    QList<LayerOrGroupItem*>* frameItemList() override { return &frameItems; }

    PaintContext* const context;
    AnimController* const controller;
    // Composed for the canvas key in frame mode; items not owned.
    QList<LayerOrGroupItem*> frameItems;

private:
    int canvasKey() const;
};

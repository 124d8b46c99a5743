#pragma once

#include "OrvEvent.h"
#include "PaintContextLinks.h"

#include <QList>
#include <QString>

#include <cstdint>

class IOrvLayerOrGroup;
class Brush;
class QCursor;

// The host's callback object for one canvas view: the main program's canvas
// item implements it and hands it to the view, which only borrows it. The
// engine calls it from its own threads; the host runs posted functions
// (PaintHostLink::postEvent) on its user-interface thread.
class OrvPaintCallback : public PaintHostLink {
public:
    // False with a message ends the start-up of the view; true reports a
    // successful start-up, with a warning text for slow drivers.
    virtual void showRenderError(bool ok, const QString& text) = 0;
    virtual void showInfo(const QString& text) = 0;
    virtual void showAlert(const QString& text) = 0;
    // An empty text hides the waiting indicator.
    virtual void showWaiting(const QString& text) = 0;

    // Settings read once by the view's constructor.
    virtual bool canUndoRedoWhenReopen() = 0;
    virtual bool canDiscardWhenExit() = 0;

    // Input records come back to their allocator, which deletes them.
    virtual void releaseEvents(const QList<OrvEvent*>& events) { qDeleteAll(events); }
    // Null unsets the cursor.
    virtual void setCursor(QCursor* cursor) { (void)cursor; }
    virtual bool canvasCanRotate() { return false; }
    // 256 pressure values 0..1, or null.
    virtual const float* pressValues() { return nullptr; }
    // Angle in degrees within +-180.
    virtual void onScrollChanged(float scale, float angle, float hratio, float x, float vratio, float y,
                                 float scaleMin, float scaleMax)
    {
        (void)scale, (void)angle, (void)hratio, (void)x, (void)vratio, (void)y, (void)scaleMin, (void)scaleMax;
    }
    // Layer panel: the background, the tree (active item, selection) or one
    // item changed; the host rereads the items through IOrvLayerOrGroup.
    virtual void onUpdateCanvasBg() {}
    virtual void onUpdateLayerList(IOrvLayerOrGroup* root, IOrvLayerOrGroup* active, bool canDeleteActiveItem,
                                   bool scrollToActiveItem)
    {
        (void)root, (void)active, (void)canDeleteActiveItem, (void)scrollToActiveItem;
    }
    virtual void onUpdateLayerOrGroup(IOrvLayerOrGroup* item) { (void)item; }
    // Brush cursor settings: mouse style 0 (the brush decides) or 1..3;
    // brush and eraser types 1 pressed, 2 hovering, 3 both, else never.
    virtual int mouseCusorType() { return 0; }
    virtual int brushCusorType() { return 3; }
    virtual int eraserCusorType() { return 3; }
    virtual bool cursorFollowsPressure() { return false; }
    // False: a finger on the canvas does not paint.
    virtual bool singleFingerPaint() { return true; }
    // A stroke of a drawing tool ended: the library brush (null when none),
    // the kind (1 brush, 2 eraser, 3 smudge, 4 leaf, 5 leaf eraser) and the
    // current colour. Posted to the user-interface thread.
    virtual void onDrawLineEnd(const Brush* brush, int kind, uint32_t color) { (void)brush, (void)kind, (void)color; }
    virtual void onLayoutEnableChanged(bool brushEnable, bool brushSizeEnable, bool brushOpacityEnable,
                                       bool brushFlowEnable, bool layerEnable, bool animEnable)
    {
        (void)brushEnable, (void)brushSizeEnable, (void)brushOpacityEnable, (void)brushFlowEnable,
            (void)layerEnable, (void)animEnable;
    }
    // Whether undo and redo are possible now; called on the host's thread.
    virtual void onUndoRedoStateChanged(bool canUndo, bool canRedo) { (void)canUndo, (void)canRedo; }
    // The user's switch for the notices of undone and redone steps.
    virtual bool isUndoRedoNoticeEnabled() { return true; }
};

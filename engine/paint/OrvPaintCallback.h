#pragma once

#include "OrvEvent.h"
#include "PaintContextLinks.h"

#include <QList>
#include <QString>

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
    virtual void onLayoutEnableChanged(bool brushEnable, bool brushSizeEnable, bool brushOpacityEnable,
                                       bool brushFlowEnable, bool layerEnable, bool animEnable)
    {
        (void)brushEnable, (void)brushSizeEnable, (void)brushOpacityEnable, (void)brushFlowEnable,
            (void)layerEnable, (void)animEnable;
    }
};
